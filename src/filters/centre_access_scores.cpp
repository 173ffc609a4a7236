// Reply scores for the black king's way to the centre, for the sweeping White rook and for the
// black figure that must keep the main diagonal: a reply that opens the centre to the king or
// leaves the diagonal is a defence to try early; pawn steps in front of the rook come late.
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "filters/defence_scoring.h"

#include <cstdlib>

namespace {

// A White capture of the figure that opened the way takes the king back to its old count.
bool IsCentreAccessTakenBack(TDefenceScoring& s, int stepsBefore)
{
    TChessboard& after = *s.m_pAfter;
    const int file = FileOf(s.m_Reply.m_cTo), rank = RankOf(s.m_Reply.m_cTo);
    uint8_t white[32];
    const uint8_t whiteCount = after.ListWhiteAttackersWithPinFlags(file, rank, white);
    bool bUnpinned = false;
    for (int i = 0; i < whiteCount && !bUnpinned; ++i)
        bUnpinned = white[i] < 64;
    if (!bUnpinned)
        return false;

    uint8_t black[32];
    const uint8_t blackCount = after.ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(file, rank, black);
    int defenders = 0;
    uint8_t defender = NO_FIELD;
    for (int i = 0; i < blackCount; ++i)
        if (black[i] < 64) {
            ++defenders;
            defender = black[i];
        }
    if (defenders >= 2)
        return false;
    // A king alone guards it: only a second attacker makes the capture stick.
    if (defenders == 1 && (defender != s.m_pNode->BlackKingField() || whiteCount < 2))
        return false;

    for (int i = 0; i < whiteCount; ++i) {
        if (white[i] >= 64)
            continue;
        TChessboard* trial = after.CopyToNextSlot();
        const bool bPawnPromotes = IsWhitePawnFigure(after.m_cFields[white[i]]) && rank == 7;
        TMove capture{white[i], s.m_Reply.m_cTo, static_cast<uint8_t>(bPawnPromotes ? FIGURE_QUEEN : 0), 0};
        if (trial->MakeWhiteMove(capture) && trial->CountBlackKingStepsToCentre() >= stepsBefore)
            return true;
    }
    return false;
}

// Under SH_KEEPKINGWITHINEXTEDGE without White's heavy figures: the steps the reply saves the
// black king on its way to the centre block.
[[gnu::noinline]] void ScoreCentreAccess(TDefenceScoring& s)
{
    TChessboard& after = *s.m_pAfter;
    const int a0 = s.m_pFrame->m_cBlackKingStepsToCentre;
    const int a1 = after.CountBlackKingStepsToCentreOverEmptyFields();
    int d = a0 - a1;
    if (d > 0 && s.m_cMover != BLACK_KING && IsCentreAccessTakenBack(s, a0))
        d = 0;
    s.m_nMainScore -= (s.m_pNode->m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) ? 2 * d : d;
    if (d != 0 || a0 != 6 || a1 != 6)
        s.m_bCentreAccess = true;
}

// On a sweeping-rook node (IsSweepingRookNode): pawn steps only feed the rook; a figure in its way
// next to the king defends.
[[gnu::noinline]] void ScoreSweepingRook(TDefenceScoring& s)
{
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    if (IsScoredBlackPawn(s, s.m_cMover)) {
        const bool bCapture = FileOf(s.m_Reply.m_cFrom) != FileOf(s.m_Reply.m_cTo);
        if (after.m_cWhiteKingCheck != -1 || bCapture)
            return;
        if (s.m_Reply.m_cFrom - s.m_Reply.m_cTo == 16) {
            s.m_nMainScore += 7;
        } else if (RankOf(s.m_Reply.m_cTo) != 0) {
            s.m_nMainScore += 5;
        } else {
            const int file = FileOf(s.m_Reply.m_cTo), rank = RankOf(s.m_Reply.m_cTo);
            uint8_t attackers[32];
            const uint8_t count = after.ListWhiteAttackersOfFieldLegal(file, rank, attackers);
            bool bRook = false;
            for (int i = 0; i < count && !bRook; ++i)
                bRook = after.m_cFields[attackers[i]] == WHITE_ROOK;
            uint8_t guard;
            if (bRook && !after.FindBlackAttackerOfFieldWithPinFlag(file, rank, &guard))
                s.m_nMainScore += 5;
            else
                s.m_nMainScore -= (after.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN ? 2 : 1;
        }
        return;
    }
    if (s.m_cMover == BLACK_KING)
        return;
    const int king = node.BlackKingField();
    if ((FileOf(s.m_Reply.m_cTo) == FileOf(king) || RankOf(s.m_Reply.m_cTo) == RankOf(king)) && IsLineEmptyBetween(node.m_cFields, s.m_Reply.m_cTo, king))
        s.m_nMainScore += 3;
}

// The watched figure of SH_DONTLEAVEMAINDIAGONAL moves.
[[gnu::noinline]] void ScoreMainDiagonalFigure(TDefenceScoring& s)
{
    TChessboard& node = *s.m_pNode;
    if (s.m_cCapturedType != 0)
        s.m_nMainScore -= FigureWeight(s.m_cCapturedType, HasNoQueenOrRook(node));
    const int king = node.BlackKingField();
    if (std::abs(FileOf(s.m_Reply.m_cTo) - FileOf(king)) != std::abs(RankOf(s.m_Reply.m_cTo) - RankOf(king)))
        s.m_nMainScore -= 20;
}

} // namespace

// The parts stay out of line: the group runs for nearly every reply, and the call saves no
// registers when the heuristics ask for none of them.
void ScoreCentreAccessReplies(TDefenceScoring& s)
{
    TChessboard& node = *s.m_pNode;
    const uint32_t heuristics = node.m_nSpecialHeuristics;
    if (heuristics != 0) {
        const uint8_t* n = s.m_pAfter->m_cFigureCounts;
        if ((heuristics & SH_KEEPKINGWITHINEXTEDGE) && !s.m_pFrame->m_bReduced && n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0 &&
            !(node.m_shState & STATE_WRONG_BISHOP))
            ScoreCentreAccess(s);
        if (IsSweepingRookNode(heuristics, node.m_shNodeFlags, s.m_bBasic))
            ScoreSweepingRook(s);
    }
    if (s.m_pFrame->m_cMainDiagonalFigure != NO_FIELD && s.m_pFrame->m_cMainDiagonalFigure == s.m_Reply.m_cFrom)
        ScoreMainDiagonalFigure(s);
}
