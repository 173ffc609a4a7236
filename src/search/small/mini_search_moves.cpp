// Move routines of the per-field mini searches of the position analysis: a Black escape other
// than a given move, and White's mate in one or two or a queen promotion Black cannot take.
#include "analysis/analysis_guards.h"
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "search/node/search_internal.h"

#include <algorithm>

namespace {

// After a White move (after, Black to move) that promoted to a queen on t: the queen stays.
bool IsQueenPromotionSafe(TChessboard& after, uint8_t t)
{
    const int king = after.BlackKingField();
    const int check = after.m_cBlackKingCheck;
    const bool bNextToKing = KingDistance(t, king) <= 1;
    if (check == -1 || check == t) {
        uint8_t attacker = 0;
        if (after.FindBlackAttackerOfField(FileOf(t), RankOf(t), &attacker))
            return false;
        return !bNextToKing || after.IsFieldAttackedByWhite(FileOf(t), RankOf(t));
    }
    // A discovered check: only the king could take, on a field White still covers.
    if (!bNextToKing)
        return true;
    const uint8_t code = after.m_cFields[king];
    after.m_cFields[king] = 0;
    const bool bGuarded = after.IsFieldAttackedByWhiteByScan(FileOf(t), RankOf(t));
    after.m_cFields[king] = code;
    return bGuarded;
}

bool IsQueenPromotion(const TMove& move) { return (move.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN; }

} // namespace

bool TChessboard::HasWhiteMateInOneOrSafeQueenPromotion()
{
    if (!HasTrialSlot(*this) || !IsWhiteToMove())
        return false;
    if (HasWhiteMateInOne())
        return true;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateWhiteTrialMoves(*this, moves);
    for (uint8_t i = 0; i < count; ++i) {
        if (!IsQueenPromotion(moves[i]))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (after->MakeWhiteMove(move) && IsQueenPromotionSafe(*after, moves[i].m_cTo))
            return true;
    }
    return false;
}

bool TChessboard::HasWhiteMateInTwoOrSafeQueenPromotion()
{
    if (!HasTrialSlot(*this) || !IsWhiteToMove())
        return false;
    if (HasWhiteMateInOne())
        return true;
    return AnyWhiteTrialMove(*this, [this](TChessboard& after, const TMove& move, uint8_t) {
        if (IsQueenPromotion(move) && IsQueenPromotionSafe(after, move.m_cTo))
            return true;
        // The reply and White's answer need plies of their own.
        if (m_shPliesLeft < 3)
            return false;
        TMove replies[MAX_MOVES];
        const uint8_t n = GenerateBlackTrialMoves(after, replies);
        const int made = TestBlackReplies(after, replies, n, [](TChessboard& answered, const TMove&) {
            return answered.HasWhiteMateInOneOrSafeQueenPromotion();
        });
        return made > 0 || (made == 0 && after.m_cBlackKingCheck != -1);
    });
}

bool TChessboard::HasBlackEscapeOtherThanMove(int excluded)
{
    if (!HasTrialSlot(*this) || IsWhiteToMove())
        return false;
    const uint8_t xFrom = static_cast<uint8_t>(excluded >> 8);
    const uint8_t xTo = static_cast<uint8_t>(excluded & 0xFF);
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    for (uint8_t i = 0; i < count; ++i) {
        if (moves[i].m_cFrom == xFrom && moves[i].m_cTo == xTo)
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        const int8_t made = after->MakeBlackMove<false>(move);
        if (made == 0)
            continue;
        if (made < 0)
            return true;
        if (after->HasWhiteMateInOne() || sea_snake::MateInTwoCapped(*after))
            continue;
        if (moves[i].m_cTo != xTo || after->m_shPliesLeft <= 1)
            return true;
        // Onto the excluded move's field: an escape only while some black figure keeps one.
        if (after->m_shPliesLeft == 3 ? after->HasBlackFigureMoveAvoidingMateInOne() != 0
                                      : after->HasBlackFigureMoveAvoidingQuickMate() != 0)
            return true;
    }
    return false;
}

void SortMovesInSetFirst(TMove* moves, uint8_t count, const std::set<TMove, MoveIdentityLess>& set)
{
    // "In the set" against "not in it" is the whole order: a partition, with no pair of moves
    // from one group ever compared.
    std::partition(moves, moves + count, [&set](const TMove& move) { return set.count(move) != 0; });
}
