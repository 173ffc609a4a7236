// Reply scores of attacks on White's single queen: a reply that attacks it, or uncovers a line
// figure that does, is tried earlier, and much earlier when the queen looks lost.
#include "board/geometry.h"
#include "board/ray_fields.h"
#include "board/tables.h"
#include "filters/defence_scoring.h"
#include "filters/line_mobility.h"

#include <bit>

bool HasWhiteQueenSafeLineMoveByFields(TChessboard& after, uint8_t queen)
{
    const uint8_t* n = after.m_cFigureCounts;
    const int king = after.BlackKingField();
    if (n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_PAWNS] != 0 ||
        static_cast<unsigned>(king) >= 64 || queen >= 64)
        return after.HasWhiteQueenSafeLineMove(queen);
    // Black has only its king and knights: no black slider pins the queen, and only a knight
    // takes on a field the king does not stand beside. A field the queen reaches (a black man
    // taken on it included) that no knight attacks, away from the king, is a safe move; the
    // walk answers the rest (beside the king White's cover counts).
    const TFieldBits bits = FieldBitsOf(after.m_cFields);
    const uint64_t kingBit = uint64_t(1) << king;
    uint64_t guarded = KING_STEP_FIELDS[king] | kingBit;
    for (uint64_t knights = bits.m_nBlack & ~kingBit; knights != 0; knights &= knights - 1)
        guarded |= KNIGHT_JUMP_FIELDS[std::countr_zero(knights)];
    const uint64_t white = bits.m_nOccupied & ~bits.m_nBlack;
    for (int d = 0; d < 8; ++d) {
        uint64_t reach = RAY_FIELDS[queen][d];
        if (const uint64_t blockers = reach & bits.m_nOccupied) {
            const int nearest = NearestOnRay(blockers, d);
            reach &= ~RAY_FIELDS[nearest][d];
        }
        if ((reach & ~white & ~guarded) != 0)
            return true;
    }
    return after.HasWhiteQueenSafeLineMove(queen);
}

namespace {

[[gnu::noinline]] void ScoreQueenAttack(TDefenceScoring& s)
{
    if (s.m_pNode->m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED)
        s.m_nMainScore -= 1;
    else
        s.m_nFineScore -= 2;
}

// White has almost nothing besides the queen, the queen no safe line move and no pawn a safe
// promotion instead. The tests run from cheap to costly. The reduced filter lets a 6th-rank
// pawn count only beside the black king on its last rank.
[[gnu::noinline]] void ScoreTrappedQueen(TDefenceScoring& s, int queen)
{
    TChessboard& after = *s.m_pAfter;
    if (HasLittleBesidesQueen(after) && !HasWhiteQueenSafeLineMoveByFields(after, static_cast<uint8_t>(queen)) &&
        !(s.m_bBasic ? after.CanWhitePromoteSafelyBesideBlackKing() : after.CanWhitePromoteSafely()))
        s.m_nMainScore -= 7;
}

[[gnu::noinline]] void ScoreCheck(TDefenceScoring& s, int weight)
{
    const TChessboard& after = *s.m_pAfter;
    if (after.m_cWhiteKingCheck == -1)
        return;
    s.m_nMainScore -= weight;
    if (PieceCount(after, 0) <= 2)
        s.m_nMainScore -= 1;
}

} // namespace

// The scores above stay out of line: most replies attack nothing, and their call then saves no
// registers.
void ScoreQueenAttackReplies(TDefenceScoring& s)
{
    // The gate's figure test is left to the cases below, so that the gate test sees them agree.
    TChessboard& after = *s.m_pAfter;
    if (!s.m_pNode->m_bWhiteFigureListsValid || after.m_cFigureCounts[COUNT_WHITE_QUEENS] != 1)
        return;
    const int queen = after.m_cWhiteQueen;
    if (queen >= 64 || after.m_cFields[queen] != WHITE_QUEEN)
        return;
    const int to = s.m_Reply.m_cTo, from = s.m_Reply.m_cFrom;
    // Near the leaves and in the reduced filter the attacking figure need not be held.
    const bool bShallow = s.m_pFrame->m_bShallow;
    auto isHeld = [&] { return bShallow || after.IsFieldAttackedByBlack(FileOf(to), RankOf(to)); };

    switch (s.m_cMover & FIGURE_TYPE_MASK) {
    case FIGURE_ROOK:
        if (IsQueenAttackStep<FIGURE_ROOK>(to, queen)) {
            if (IsLineEmptyBetween(after.m_cFields, to, queen) && isHeld()) {
                ScoreQueenAttack(s);
                ScoreTrappedQueen(s, queen);
            }
            ScoreCheck(s, 2);
        } else if (s.m_bBasic) {
            // The reduced filter puts every checking rook early while the queen stands.
            ScoreCheck(s, 2);
        }
        break;
    case FIGURE_BISHOP:
        if (IsQueenAttackStep<FIGURE_BISHOP>(to, queen) && IsLineEmptyBetween(after.m_cFields, to, queen) && isHeld()) {
            ScoreQueenAttack(s);
            ScoreTrappedQueen(s, queen);
        }
        break;
    case FIGURE_KNIGHT:
        if (IsQueenAttackStep<FIGURE_KNIGHT>(to, queen) && (bShallow || !after.IsFieldAttackedByWhite(FileOf(to), RankOf(to)))) {
            ScoreQueenAttack(s);
            ScoreTrappedQueen(s, queen);
            ScoreCheck(s, 3);
        }
        break;
    case FIGURE_PAWN:
        // The full filter counts a blocked pawn's capture as no pawn reply here, as in the pawn
        // scores.
        if (IsScoredBlackPawn(s, s.m_cMover) && IsQueenAttackStep<FIGURE_PAWN>(to, queen) && isHeld()) {
            ScoreQueenAttack(s);
            ScoreTrappedQueen(s, queen);
        }
        break;
    default: break;
    }

    // The reply uncovers a black line figure that now bears on the queen; the line test only
    // matters where the queen can be trapped.
    if (HasLittleBesidesQueen(after) && HasBlackLineFigure(after) && IsLineEmptyBetween(after.m_cFields, queen, from) &&
        after.TestLineFromLastMoveFromField(FileOf(queen), RankOf(queen)) != NO_FIELD)
        ScoreTrappedQueen(s, queen);
}
