// Reply scores of attacks on White's single queen: a reply that attacks it, or uncovers a line
// figure that does, is tried earlier, and much earlier when the queen looks lost.
#include "board/geometry.h"
#include "filters/defence_scoring.h"

namespace {

[[gnu::noinline]] void ScoreQueenAttack(TDefenceScoring& s)
{
    if (s.m_pNode->m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED)
        s.m_nMainScore -= 1;
    else
        s.m_nFineScore -= 2;
}

// White has almost nothing besides the queen, the queen no safe line move and no pawn a safe
// promotion instead. The tests run from cheap to costly.
[[gnu::noinline]] void ScoreTrappedQueen(TDefenceScoring& s, int queen)
{
    TChessboard& after = *s.m_pAfter;
    if (HasLittleBesidesQueen(after) && !after.HasWhiteQueenSafeLineMove(static_cast<uint8_t>(queen)) && !after.CanWhitePromoteSafely())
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
        // A blocked pawn's capture counts as no pawn reply here, as in the pawn scores.
        if (s.m_cMover == BLACK_PAWN && IsQueenAttackStep<FIGURE_PAWN>(to, queen) && isHeld()) {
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
