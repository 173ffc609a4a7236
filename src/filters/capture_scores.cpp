// Reply scores for captures: a capture is tried the earlier the more it takes, the more danger
// it removes and the less White has left to mate with; taking a pawn far from promotion is
// tried a little later.
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "filters/checking_replies.h"
#include "filters/defence_scoring.h"

#include <cstdlib>

namespace {

// White to move: a 7th-rank pawn promotes to a queen that checks the black king along an open
// line and cannot be taken at once.
bool CanWhitePromoteWithCheckNow(TChessboard& board)
{
    const int king = board.BlackKingField();
    const int checker = board.m_cWhiteKingCheck;
    for (uint8_t pawn = A7; pawn <= H7; ++pawn) {
        // A blocked pawn promotes only by a capture.
        if (!IsWhitePawnFigure(board.m_cFields[pawn]))
            continue;
        const int file = FileOf(pawn);
        uint8_t targets[3];
        int count = 0;
        if (checker >= 0) {
            // In check only taking a single checker on the 8th rank answers it.
            if (checker >= A8 && checker <= H8 && std::abs(FileOf(checker) - file) == 1)
                targets[count++] = static_cast<uint8_t>(checker);
        } else {
            if (board.m_cFields[pawn + 8] == 0 && board.m_cFields[pawn] == WHITE_PAWN)
                targets[count++] = static_cast<uint8_t>(pawn + 8);
            if (file > 0 && (board.m_cFields[pawn + 7] & FIGURE_BLACK))
                targets[count++] = static_cast<uint8_t>(pawn + 7);
            if (file < 7 && (board.m_cFields[pawn + 9] & FIGURE_BLACK))
                targets[count++] = static_cast<uint8_t>(pawn + 9);
        }
        for (int i = 0; i < count; ++i) {
            const uint8_t target = targets[i];
            if (!IsLineEmptyBetween(board.m_cFields, target, king, pawn))
                continue;
            const int f = FileOf(target), r = RankOf(target);
            bool bLost;
            {
                const uint8_t code = board.m_cFields[pawn];
                board.m_cFields[pawn] = 0;
                uint8_t taker;
                bLost = (KingDistance(king, target) <= 1 && !board.IsFieldAttackedByWhite(f, r)) ||
                        board.FindBlackAttackerOfField(f, r, &taker);
                board.m_cFields[pawn] = code;
            }
            if (!bLost && board.IsWhiteMoveAllowedByPin(pawn, target))
                return true;
        }
    }
    return false;
}

// The white figure taken was about to win a black piece.
[[gnu::noinline]] void ScoreRemovedThreat(TDefenceScoring& s)
{
    TChessboard& node = *s.m_pNode;
    const TAnalysisContext& context = *node.m_pAnalysisContext;
    if (node.m_nSpecialHeuristics & SH_FINDFORCEDMATE) {
        if (context.m_Heuristics.m_bFFMPreliminaryEdgePass || context.m_Heuristics.m_bFFMCustom)
            return;
        // Below kind 5 the forced-mate searches look at threats near the black king only, and
        // those are not scored here.
        if (context.m_Control.m_cFindForcedMateKind < 5)
            return;
    }
    const uint8_t threatened = node.FindMostValuableWinningCapture(s.m_Reply.m_cTo);
    if (threatened >= 64 || threatened == s.m_Reply.m_cFrom)
        return;
    const uint8_t code = node.m_cFields[threatened];
    if ((code & FIGURE_BLACK) && IsOfficerType(code))
        s.m_nMainScore -= FigureWeight(code, HasNoQueenOrRook(node) && !s.m_pFrame->m_bPromotionCandidate);
}

// A queen or rook (or a minor piece worth as much) taken: White's last heavy figures.
void ScoreMajorCapture(TDefenceScoring& s)
{
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const uint8_t* n = node.m_cFigureCounts;
    const int whiteHeavy = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS];
    const bool bBareWhite = n[COUNT_WHITE_PAWNS] == 0 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 1;
    const bool bForcedMate = (node.m_nSpecialHeuristics & SH_FINDFORCEDMATE) != 0;
    if (bForcedMate) {
        if (s.m_cCapturedType == FIGURE_QUEEN) {
            // The full filter asks for a promotion with check, the reduced one for any safe
            // promotion, as after a rook.
            if (!(s.m_bBasic ? after.CanSeventhRankPawnPromoteSafely() : CanWhitePromoteWithCheckNow(after))) {
                s.m_nMainScore -= 11;
                return;
            }
        } else if (s.m_cCapturedType == FIGURE_ROOK && whiteHeavy == 1) {
            if (!after.CanSeventhRankPawnPromoteSafely()) {
                s.m_nMainScore -= bBareWhite ? 11 : 7;
                return;
            }
        }
    }
    if (whiteHeavy == 1) {
        s.m_nFineScore -= bForcedMate ? 6 : 2;
        if (bBareWhite)
            s.m_nMainScore -= 11;
    } else if (n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] != 0) {
        s.m_nFineScore -= 2;
    }
}

// A white pawn taken on its 7th rank that would have promoted safely.
[[gnu::noinline]] void ScoreSeventhRankPawnCapture(TDefenceScoring& s)
{
    TChessboard& node = *s.m_pNode;
    if (node.CanWhitePawnOnFieldPromoteSafely(s.m_Reply.m_cTo)) {
        const uint8_t* a = s.m_pAfter->m_cFigureCounts;
        if (a[COUNT_WHITE_QUEENS] + a[COUNT_WHITE_ROOKS] == 0)
            s.m_nFineScore -= 10;
        else if (node.m_cFigureCounts[COUNT_WHITE_QUEENS] == 0)
            s.m_nFineScore -= 6;
    }
}

// A white pawn taken: one about to promote is worth much, one far back little.
void ScorePawnCapture(TDefenceScoring& s)
{
    const TChessboard& node = *s.m_pNode;
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    if (RankOf(s.m_Reply.m_cTo) == 6)
        ScoreSeventhRankPawnCapture(s);
    else if (!(node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED))
        s.m_nFineScore += 3;
    if (frame.m_cWhitePieces == 0) {
        // Against king and pawns, a pawn White cannot take back counts, most on the leading
        // pawn's rank.
        if (!frame.m_bShallow && node.m_cFigureCounts[COUNT_WHITE_PAWNS] != 1 && CanWhiteTakeOnField(*s.m_pAfter, s.m_Reply.m_cTo))
            return;
        if (RankOf(s.m_Reply.m_cTo) == frame.m_cLeadingWhitePawnRank)
            s.m_nMainScore -= 1;
        else
            s.m_nFineScore -= 1;
    }
}

// A figure taken: White's heavy figures, and a capture that leaves White no safe promotion.
[[gnu::noinline]] void ScoreFigureCapture(TDefenceScoring& s, int weight)
{
    TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const uint32_t heuristics = node.m_nSpecialHeuristics;
    if (weight >= 3)
        ScoreMajorCapture(s);

    // Black is ahead, or its king is hemmed in: a capture that leaves White no safe
    // promotion counts twice.
    int promotes = -1; // not asked yet
    if ((node.m_shNodeFlags & NODE_FLAG_SMALL_WHITE_MATERIAL) ||
        ((heuristics & (SH_ASSERTBLACKKINGSURROUNDED | SH_FINDFORCEDMATE)) && frame.m_cBlackPieces > 3 &&
         node.GetBlackMaterial() > node.GetWhiteMaterial())) {
        promotes = after.CanSeventhRankPawnPromoteSafely() ? 1 : 0;
        if (!promotes)
            s.m_nMainScore -= weight;
    }
    // The reduced filter takes the hemmed-in king's score only where the count above was not
    // asked: the two together put a near capture too far ahead of its other replies.
    if ((!s.m_bBasic || promotes < 0) && (heuristics & SH_ASSERTBLACKKINGSURROUNDED) && frame.m_cWhitePieces <= 3 &&
        KingDistance(s.m_Reply.m_cTo, node.BlackKingField()) <= 2) {
        if (promotes < 0)
            promotes = after.CanSeventhRankPawnPromoteSafely() ? 1 : 0;
        if (!promotes)
            s.m_nMainScore -= 5;
    }
}

// A capture beside the black king on the edge that leaves it room and that White cannot win
// back: asked only where the nodes allow it (MayScoreEdgeKingCapture).
inline bool MayScoreEdgeKingCapture(const TDefenceScoring& s)
{
    return !s.m_pFrame->m_bReduced && (s.m_pNode->m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) &&
           !(s.m_pNode->m_shState & STATE_EDGE_DISTANCE) && !(s.m_pAfter->m_shState & STATE_EDGE_DISTANCE);
}

[[gnu::noinline]] void ScoreEdgeKingCapture(TDefenceScoring& s, int weight)
{
    TChessboard& after = *s.m_pAfter;
    const uint8_t* a = after.m_cFigureCounts;
    if (a[COUNT_WHITE_QUEENS] + a[COUNT_WHITE_ROOKS] != 0 && weight < 3)
        return;
    const uint8_t king = static_cast<uint8_t>(after.BlackKingField());
    after.m_cFields[king] = 0;
    const int flights = after.CountBlackKingFlightFields();
    after.m_cFields[king] = BLACK_KING;
    if (flights >= 3 && !after.CanWhiteCaptureOnFieldSafely(FileOf(s.m_Reply.m_cTo), RankOf(s.m_Reply.m_cTo)))
        s.m_nMainScore -= 3;
}

} // namespace

// Each part beyond a pawn capture's common path is a call of its own: near the leaves most
// captures take a pawn and make no call, and the common path keeps few registers and no arrays.
void ScoreCaptureReplies(TDefenceScoring& s)
{
    if (!MayScoreCaptureReplies(s))
        return;
    // Most captures take a pawn, whose weight the node's heavy figures do not change.
    const int weight = s.m_cCapturedType == FIGURE_PAWN ? 1 : FigureWeight(s.m_cCapturedType, HasNoQueenOrRook(*s.m_pNode));
    s.m_nCapturedWeight = weight;
    s.m_nMainScore -= weight;

    if (!s.m_pFrame->m_bShallow)
        ScoreRemovedThreat(s);
    if (weight == 1)
        ScorePawnCapture(s);
    else
        ScoreFigureCapture(s, weight);
    if (MayScoreEdgeKingCapture(s))
        ScoreEdgeKingCapture(s, weight);
}
