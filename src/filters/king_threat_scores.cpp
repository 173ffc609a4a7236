// The first scores of a Black reply, far from the leaves only: a black figure closing in on a
// White king on the edge, the promotion candidate left open or blocked, and a black piece that
// steps out of an attack.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "filters/black_king_scores.h"
#include "filters/checking_replies.h"
#include "filters/defence_scoring.h"

namespace {

// A black figure comes near a White king on the edge that has at most one free field, and
// White can neither take it nor step aside to a field Black leaves alone.
bool ThreatensWhiteKingOnEdge(TChessboard& after, int to)
{
    // The cheap tests first: the probes make moves.
    return IsOnEdge(after.WhiteKingField()) && after.CanBlackFigureReachWhiteKingZone(FileOf(to), RankOf(to)) &&
           after.CountWhiteKingUnattackedNeighbourFields() <= 1 && !CanWhiteTakeOnField(after, to) &&
           (after.m_cWhiteKingCheck != -1 || after.HasBlackDisruptingReply(false)) &&
           !after.HasWhiteMoveToFieldNotAttackedByBlack();
}

void ScorePromotionCandidate(TDefenceScoring& s, uint8_t candidate)
{
    TFilterDefencesFrame& frame = *s.m_pFrame;
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const int file = FileOf(candidate), rank = RankOf(candidate);

    // The reply leaves the pawn to be taken.
    if (CanWhiteTakeOnField(after, candidate)) {
        if (after.m_cWhiteKingCheck == -1) {
            const bool bLost = after.CanWhitePawnCaptureOnField(static_cast<int8_t>(file), static_cast<int8_t>(rank)) ||
                               !after.IsFieldAttackedByBlack(file, rank);
            s.m_nMainScore += bLost ? 4 : 1;
        } else {
            // In check only the king takes, and only an unguarded pawn.
            const int king = after.WhiteKingField();
            if (KingDistance(king, candidate) == 1 &&
                !node.IsFieldAttackedByBlackWithFieldEmptied(file, rank, static_cast<uint8_t>(king)))
                s.m_nMainScore += 4;
        }
    }
    if (!frame.m_bReduced && NodeBlackKingFlights(node, frame) > 1 && !after.HasWhiteSafeMove()) {
        s.m_nMainScore -= 1;
        frame.m_bNoSafeMove = true;
    }
    // Blocking the pawn's own way is bad unless it can still capture past the blocker.
    if (candidate >= 8 && s.m_Reply.m_cTo == candidate - 8) {
        const bool bLeft = file > 0 && (node.m_cFields[candidate - 9] & FIGURE_WHITE);
        const bool bRight = file < 7 && (node.m_cFields[candidate - 7] & FIGURE_WHITE);
        if (!bLeft && !bRight)
            s.m_nMainScore += 1;
    }
}

void ScoreEscapingFigure(TDefenceScoring& s)
{
    TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    const TChessboard& after = *s.m_pAfter;

    // The replies of one figure follow each other: judge its from-field once. The figure
    // replies read the cache too, so it is kept for every piece reply.
    if (s.m_Reply.m_cFrom != frame.m_cEnPriseFromField) {
        frame.m_cEnPriseFromField = s.m_Reply.m_cFrom;
        frame.m_bEnPriseFrom = node.IsWinningWhiteCapture(s.m_Reply.m_cFrom);
    }
    if (!frame.m_bEnPriseFrom || frame.m_bRetry || (node.m_nSpecialHeuristics & SH_ASSERTBLACKKINGSURROUNDED))
        return;
    const int check = after.m_cWhiteKingCheck;
    if (check != -1 && check != s.m_Reply.m_cTo)
        return; // a discovered or double check speaks for itself
    if (!after.IsWinningWhiteCapture(s.m_Reply.m_cTo))
        s.m_nFineScore -= FigureWeight(s.m_cMover, HasNoQueenOrRook(node) && !frame.m_bPromotionCandidate);
}

} // namespace

void ScoreKingThreatReplies(TDefenceScoring& s)
{
    if (!MayScoreKingThreatReplies(s))
        return;
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    if (!frame.m_bReduced && ThreatensWhiteKingOnEdge(*s.m_pAfter, s.m_Reply.m_cTo))
        s.m_nFineScore -= 1;
    const uint8_t candidate = frame.m_cPromotionCandidate;
    if (candidate != NO_FIELD && s.m_Reply.m_cFrom != candidate)
        ScorePromotionCandidate(s, candidate);
    // Bishops, rooks, queens, knights (and a blocked pawn, which only captures).
    if (s.m_cMover > BLACK_PAWN)
        ScoreEscapingFigure(s);
}
