// A screened forcing line of up to seven plies: only White moves that uncover a safe check or
// land on a field Black cannot take go on, and only while Black keeps a single saving reply.
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/board_guards.h"
#include "board/geometry.h"
#include "board/move_direction.h"

#include <algorithm>

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

int Sign(int n) { return (n > 0) - (n < 0); }

// Steps the White king to the first neighbour field (in table order) that `allowed` accepts, that
// is empty and that Black does not attack once the king has left; false when there is none.
template <class TAllowed>
bool StepWhiteKingToSafeNeighbour(TChessboard& board, TAllowed&& allowed)
{
    const int king = board.WhiteKingField();
    for (const uint8_t n : KING_NEIGHBOURS[king]) {
        if (!allowed(n) || board.m_cFields[n] != 0 ||
            board.IsFieldAttackedByBlackWithFieldEmptied(FileOf(n), RankOf(n), static_cast<uint8_t>(king)))
            continue;
        board.m_cFields[king] = 0;
        board.m_cFields[n] = WHITE_KING;
        board.m_cWhiteKingFile = static_cast<int8_t>(FileOf(n));
        board.m_cWhiteKingRank = static_cast<int8_t>(RankOf(n));
        return true;
    }
    return false;
}

// 1: the move uncovers a check by a White line figure that Black cannot take; 0: it uncovers
// one that Black can take (skip the move); -1: it uncovers nothing.
int TestDiscoveredCheck(TChessboard& board, const TMove& move)
{
    const int from = move.m_cFrom, king = board.BlackKingField();
    const int df = FileOf(from) - FileOf(king), dr = RankOf(from) - RankOf(king);
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && df != dr && df != -dr))
        return -1;
    if (!IsLineEmptyBetween(board.m_cFields, king, from))
        return -1;
    const int sf = Sign(df), sr = Sign(dr);
    if (IsMoveAlongDirection(move, static_cast<int8_t>(sf), static_cast<int8_t>(sr)))
        return -1;
    const bool diagonal = sf != 0 && sr != 0;
    for (int f = FileOf(from) + sf, r = RankOf(from) + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
        const uint8_t code = board.m_cFields[FieldOf(f, r)];
        if (code == 0)
            continue;
        if (!(code & FIGURE_WHITE) || !(code & (diagonal ? FIGURE_BISHOP : FIGURE_ROOK)))
            return -1;
        TTemporaryMove played(board, move.m_cFrom, move.m_cTo, 0);
        return board.IsFieldAttackedByBlackExceptKing(f, r) ? 0 : 1;
    }
    return -1;
}

// The move lands on a field no black figure can take and, next to the black king, White guards.
bool IsTargetSafe(TChessboard& board, const TMove& move)
{
    const uint8_t to = move.m_cTo;
    uint8_t attacker;
    {
        TFieldRestore emptied(board, move.m_cFrom, 0);
        if (board.FindBlackAttackerOfField(FileOf(to), RankOf(to), &attacker))
            return false;
    }
    if (KingDistance(to, board.BlackKingField()) > 1)
        return true;
    const uint8_t mover = board.m_cFields[move.m_cFrom];
    const uint8_t king = static_cast<uint8_t>(board.BlackKingField());
    board.LiftFigure(move.m_cFrom);
    board.m_cFields[king] = 0;
    const bool bGuarded = board.FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(to), RankOf(to), &attacker);
    board.m_cFields[king] = BLACK_KING;
    board.PlaceFigure(move.m_cFrom, mover);
    return bGuarded;
}

// The screened White moves within the budget: a line goes on while Black has a single reply
// that avoids a quick mate (other than taking the moved figure).
bool SearchScreenedForcingLine(TChessboard& board, uint16_t budget)
{
    TMove moves[LIST_SIZE];
    const uint8_t count = board.GenerateAllWhiteMoves(moves);
    for (uint8_t i = 0; i < count; ++i) {
        TMove move = moves[i];
        const int discovered = TestDiscoveredCheck(board, move);
        if (discovered == 0)
            continue;
        if (discovered < 0 && !IsTargetSafe(board, move))
            continue;
        TChessboard* after = board.CopyToNextSlot();
        if (!after->MakeWhiteMove(move))
            continue;
        TMove reply{};
        if (after->m_cBlackKingCheck == -1) {
            if (!after->FindBlackSingleReply(&reply))
                continue;
        } else {
            const uint8_t replies = after->TestBlackRepliesExceptToField(&reply, -1);
            if (replies == 0)
                continue;
            if (replies == 2)
                return true;
        }
        if (reply.m_cTo == move.m_cTo)
            continue;
        TChessboard* afterReply = after->CopyToNextSlot();
        if (afterReply->MakeBlackMove<false>(reply) != 1)
            continue;
        if (afterReply->ContinueForcedMateProbe(static_cast<uint16_t>(budget - 2)))
            return true;
    }
    return false;
}

} // namespace

bool TChessboard::ProbeForcedMateUpTo7Plies()
{
    if (m_shPliesLeft <= 1)
        return false;
    return SearchScreenedForcingLine(*this, std::min<uint16_t>(m_shPliesLeft, 7));
}

bool TChessboard::ContinueForcedMateProbe(uint16_t budget)
{
    if (m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS || !IsWhiteToMove())
        return false;
    if (HasWhiteMateInOne())
        return true;
    budget = std::min(m_shPliesLeft, budget);
    if (budget <= 1)
        return false;
    return SearchScreenedForcingLine(*this, budget);
}

bool TChessboard::StepWhiteKingAwayFromField(int8_t file, int8_t rank)
{
    const int field = FieldOf(file, rank), king = WhiteKingField();
    if (KingDistance(king, field) > 1)
        return true;
    return StepWhiteKingToSafeNeighbour(*this, [&](int n) { return n != field && KingDistance(n, field) > 1; });
}

bool TChessboard::StepWhiteKingOffField(int8_t file, int8_t rank)
{
    const int field = FieldOf(file, rank), king = WhiteKingField();
    if (king != field)
        return true;
    return StepWhiteKingToSafeNeighbour(*this, [](int) { return true; });
}

bool TChessboard::FindMatingWhiteCapture()
{
    TMove captures[LIST_SIZE];
    int count = 0;
    for (int s = 0; s < 64 && count < MAX_MOVES; ++s)
        if (m_cFields[s] & FIGURE_WHITE)
            count += GenerateWhiteFigureCaptures(static_cast<uint8_t>(s), captures + count);
    for (int c = 0; c < count; ++c) {
        TMove capture = captures[c];
        TChessboard* after = CopyToNextSlot();
        if (!after->MakeWhiteMove(capture))
            continue;
        const uint8_t to = capture.m_cTo;
        const int8_t check = after->m_cBlackKingCheck;
        if (check == -1 || check == static_cast<int8_t>(to)) {
            if (!sea_snake::CannotBlackRetake(*after, to))
                continue;
        } else if (KingDistance(to, after->BlackKingField()) <= 1) {
            TFieldRestore lifted(*after, static_cast<uint8_t>(after->BlackKingField()), 0);
            if (!after->IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to)))
                continue;
        }
        TMove replies[LIST_SIZE];
        const uint8_t replyCount = GenerateBlackTrialMoves(*after, replies);
        const int made = TestBlackReplies(*after, replies, replyCount,
                                          [](TChessboard& afterReply, const TMove&) { return FindMateNearLeavesDefence(&afterReply) > 0; });
        if (made < 0 || (made == 0 && check == -1))
            continue;
        m_pAnalysisContext->m_Analysis.m_MatingMove = captures[c];
        return true;
    }
    return false;
}
