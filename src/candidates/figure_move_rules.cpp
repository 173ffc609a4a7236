// The second stage of a move's score in the second scoring loop: rook and queen moves first,
// then the rules every move passes (the leading pawn's safety, the one-colour king route),
// then bishop or queen, pawn and knight moves by their own rules.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "candidates/second_loop_features.h"
#include "candidates/second_rules_common.h"
#include "candidates/second_scoring.h"

#include <algorithm>

namespace {

// Rounds towards minus infinity, where plain division rounds towards zero: 3 gives 1, but -3 gives
// -2 and not -1.
int FloorDiv2(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

bool IsCaptureKnightNode(const TRuleContext& c)
{
    // The context pointer is tested before it is read, so a node without a context never counts as
    // a knight hunt.
    return (c.node.m_nSpecialHeuristics & SH_CAPTUREKNIGHT) && c.node.m_cFigureCounts[COUNT_BLACK_KNIGHTS] != 0 &&
           c.node.m_pAnalysisContext && c.node.m_pAnalysisContext->m_Heuristics.m_bCaptureKnightProbe == 0;
}

// The black king lifted: its flights.
uint8_t CountFlightsWithKingLifted(TChessboard& board)
{
    const int bk = board.BlackKingField();
    // The king leaves the field array only for the count, so that lines run on through his field.
    // He must be put back before returning, since the same board serves the later rules.
    board.m_cFields[bk] = 0;
    const uint8_t flights = board.CountBlackKingFlightFields();
    board.m_cFields[bk] = BLACK_KING;
    return flights;
}

// Rules 1-4: rook and queen moves.
void ScoreRookAndQueenMove(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const int checker = c.node.m_cWhiteKingCheck;
    // White is in check from a rook or queen beside the black king, and this move takes it. The
    // mask also matches a queen, which carries the rook bit.
    if (checker >= 0 && checker < 64 && (c.node.m_cFields[checker] & BLACK_ROOK) == BLACK_ROOK && m.m_cTo == checker &&
        KingDistance(checker, c.bk) == 1) {
        // Asked on the node with the from file and the to file as its coordinates.
        if (c.node.IsFieldAttackedByWhite(m.m_cFromFile, m.m_cToFile)) {
            const int eK = std::min(EDGE_DISTANCE[c.node.m_cBlackKingFile], EDGE_DISTANCE[c.node.m_cBlackKingRank]);
            const int eT = std::min(EDGE_DISTANCE[m.m_cToFile], EDGE_DISTANCE[m.m_cToRank]);
            AddFine(m, -(eK - eT));
            if ((m.m_cMovedFigure & FIGURE_TYPE_MASK) == FIGURE_QUEEN)
                AddMain(m, -(eK - eT));
        } else {
            AddMain(m, -FigureValue(c.node.m_cFields[checker]));
        }
    }

    // Negative amounts favour a move in these rules: captures and promotions lower the score,
    // endangering the leading pawn raises it. The approach bonus is off when a promotion comes in
    // time, and also once the knight hunt below has rated the move.
    bool bApproach = !c.lf.m_bFirstPromotionInTime;
    if (IsCaptureKnightNode(c) && !c.lf.m_bTargetKnightProtected && c.lf.m_cTargetKnightField != NO_FIELD) {
        const int knight = c.lf.m_cTargetKnightField;
        if (m.m_cTo == knight) {
            AddMain(m, -3);
            bApproach = false;
        } else if (OnFileOrRank(m.m_cTo, knight) && IsLineEmptyBetween(c.after.m_cFields, m.m_cTo, knight)) {
            AddMain(m, -1);
            bApproach = false;
            if (c.after.m_cBlackKingCheck != -1)
                AddMain(m, -1);
        }
        if (m.m_cTo == c.lf.m_cRookTargetField)
            AddMain(m, -1);
    }

    if (bApproach && c.nf.m_cPawnRaceClass == 0 && !c.nf.m_bFirstRankRook) {
        // Positive when the figure comes nearer to the black king. For a rook the change is raised
        // by up to 4 in its own direction: 3 becomes 6, 6 becomes 10 and -2 becomes -4. With a
        // dangerous pawn about, that needs a check by the rook itself that leaves at most one
        // flight.
        int d = FileRankDistance(c.bk, m.m_cFrom) - FileRankDistance(c.bk, m.m_cTo);
        if ((m.m_cMovedFigure & FIGURE_TYPE_MASK) == FIGURE_ROOK &&
            (c.lf.m_cDangerousPawn == NO_FIELD ||
             (c.after.m_cBlackKingCheck == m.m_cTo && CountFlightsWithKingLifted(c.after) <= 1)))
            d += Sign(d) * std::min(std::abs(d), 4);
        AddFine(m, -d);
    }

    if (c.lf.m_bFirstPromotionInTime && m.m_cCapturedValue == 0 && c.lf.m_cWhiteFigureEnPriseValue != 0) {
        const bool bExposedNearKing =
            KingDistance(m.m_cTo, c.bk) <= 2 && !c.after.IsFieldAttackedByWhite(m.m_cToFile, m.m_cToRank);
        if (bExposedNearKing || c.node.HasFreeWhitePawnBelowField(m.m_cToFile, m.m_cToRank))
            AddFine(m, 1);
    }
}

// Rules 5 and 6: every move.
void ScoreGeneralRules(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const int leading = c.lf.m_cLeadingWhitePawn;
    if ((c.node.m_shNodeFlags & NODE_FLAG_BLACK_NEAR_KING) && leading != NO_FIELD) {
        // The field where the leading pawn stands after the move: its target if the pawn itself
        // moves, else its old field.
        const int e = m.m_cFrom == leading ? m.m_cTo : leading;
        const uint8_t plies = c.after.m_shPliesLeft < 3 ? 1 : 3;
        if (!c.after.CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(e)), static_cast<int8_t>(RankOf(e))) &&
            c.after.CanBlackWinWhiteFigure(static_cast<uint8_t>(e), plies)) {
            if (c.lf.m_bSecondPawn) {
                AddMain(m, 1);
            } else {
                AddMain(m, 2);
                // Read by the pawn rules, which then give the leading pawn no advance bonus. This
                // is why the general rules must run before them.
                m.m_bEndangersLeadingPawn = true;
            }
        }
    }

    if ((c.node.m_nSpecialHeuristics & SH_AREKINGSNEAR) && (c.node.m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE)) {
        uint8_t target[2];
        c.after.GetOneColourTarget(target);
        // The byte is read as signed, so values from 128 up count as negative and mean no target
        // before the move.
        const int m0 = static_cast<int8_t>(c.lf.m_cOneColourTargetValue);
        if (static_cast<int8_t>(target[0]) < 0) {
            if (m0 >= 1)
                AddFine(m, 8 * (12 - m0));
        } else {
            // A missing earlier target counts as 12. From 5 to 3 gives -16, from none to 3 gives
            // -72. Losing a target of 4 costs 64 in the branch above.
            AddFine(m, 8 * (target[1] - (m0 < 0 ? 12 : m0)));
        }
    }
}

// Rules 7-9: bishop and queen moves.
void ScoreDiagonalMove(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    if (IsCaptureKnightNode(c) && c.lf.m_cEdgeDistance > 1) {
        // The hunt holds every diagonal move; with the knight's field not known it adds nothing.
        const int knight = c.lf.m_cTargetKnightField;
        if (knight == NO_FIELD)
            return;
        if (m.m_cTo == knight) {
            AddMain(m, -2);
            return;
        }
        // A bishop three fields from a knight on a rank or file covers its four jumps to that
        // side: on d4 against a4 it holds b2, b6, c3 and c5.
        if (OnFileOrRank(m.m_cTo, knight) && KingDistance(m.m_cTo, knight) == 3) {
            // Posts farther from the edge earn more: edge distances 3 and 3 give -4, 0 and 0 give
            // -1.
            AddFine(m, -((EDGE_DISTANCE[m.m_cToFile] + EDGE_DISTANCE[m.m_cToRank] + 2) / 2));
            if (m.m_cMovedFigureRisk > m.m_cCapturedValue) {
                // A black pawn takes downwards from the rank above. On target rank 6 it would have
                // to stand on rank 7, where no pawn can be, so the test is left out there.
                const bool bPawnTakes = m.m_cToRank < 6 && c.after.m_cFigureCounts[COUNT_BLACK_PAWNS] != 0 &&
                                        (CanBlackPawnTakeDiagonallyDown(c.after, m.m_cTo, -1) ||
                                         CanBlackPawnTakeDiagonallyDown(c.after, m.m_cTo, 1));
                if (!bPawnTakes)
                    AddMain(m, m.m_cCapturedValue - m.m_cMovedFigureRisk);
            }
        }
        // Leaving such a post costs what reaching it earned, so a move from one post to another
        // counts only the difference.
        if (OnFileOrRank(m.m_cFrom, knight) && KingDistance(m.m_cFrom, knight) == 3)
            AddFine(m, (EDGE_DISTANCE[m.m_cFromFile] + EDGE_DISTANCE[m.m_cFromRank] + 2) / 2);
        return;
    }

    // With the king on the edge or in the corner, a figure already on his diagonal should stay
    // there. Keeping it costs 1, leaving it 3, or 5 in the corner, and the mobility rule is
    // skipped.
    if ((c.lf.m_bCorner || c.lf.m_cEdgeDistance == 0) && OnDiagonal(m.m_cFrom, c.bk)) {
        AddMain(m, OnDiagonal(m.m_cTo, c.bk) ? 1 : c.lf.m_bCorner ? 5 : 3);
        return;
    }

    const int t = CentreDistance(m.m_cTo) - CentreDistance(m.m_cFrom);
    // Shared by all moves of the node that start from this field. 255 means not yet counted, so
    // the mobility before the move is counted once and not per move.
    uint8_t& cached = c.lf.m_cWhiteFigureMobility[m.m_cFrom];
    if (cached == 255)
        cached = c.node.CountWhiteBishopMobility(m.m_cFrom);
    const int before = cached;
    const int after = c.after.CountWhiteBishopMobility(m.m_cTo);
    // Steps to the centre and gained mobility both lower the score. Rounding down makes losses
    // weigh more: one field gained counts 0, one lost counts 1. With t = -1 and mobility from 7 to
    // 10 the result is -2.
    int o = t - FloorDiv2(after - before);
    if (c.nf.m_cLockedPosition == 1)
        o /= 2;
    if ((m.m_cMovedFigure & FIGURE_TYPE_MASK) == FIGURE_QUEEN) {
        AddFine(m, o / 2);
        return;
    }
    AddFine(m, o);
    const uint8_t bk = static_cast<uint8_t>(c.bk);
    const bool bWasNear = IsFieldWithinBox3OrNext(c.node.m_cFields, m.m_cFrom, bk) || c.node.CanBishopStepInward(m.m_cFrom);
    const bool bIsNear = IsFieldWithinBox3OrNext(c.after.m_cFields, m.m_cTo, bk) || c.after.CanBishopStepInward(m.m_cTo);
    // Only arriving near the king is rewarded; a bishop that was already near gets nothing for
    // staying there.
    if (!bWasNear && bIsNear && !c.after.CanBlackCaptureOnField(m.m_cToFile, m.m_cToRank))
        AddMain(m, -1);
}

// Rules 10-12: pawn moves.
void ScorePawnMove(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    if ((m.m_cFrom == c.lf.m_cLeadingWhitePawn && m.m_bEndangersLeadingPawn) || m.m_cMovedFigureRisk != 0)
        return;
    const int plies = c.node.m_shPliesLeft;
    // From rank 6 every pawn move promotes. An underpromotion gets -3, a queen -8 in all, and -9
    // if it also wins against every reply within five plies.
    if (m.m_cFromRank == 6) {
        AddMain(m, -3);
        if (m.IsQueenPromotion()) {
            AddMain(m, -5);
            if (plies > 5 && c.after.WinsAgainstEveryBlackReply(5))
                AddMain(m, -1);
        }
        return;
    }
    // White has (plies + 1) / 2 moves left and the pawn needs 7 minus its rank. With 7 plies that
    // is 4 moves: a pawn on rank 3 goes on, one on rank 2 gets no bonus.
    if ((plies + 1) / 2 < 7 - m.m_cFromRank)
        return;
    const bool r = c.after.IsUnstoppableWhitePawnRun(m.m_cFromFile, m.m_cFromRank, m.m_cToFile, m.m_cToRank);
    const bool bOppositeBishops = (c.node.m_shNodeFlags & NODE_FLAG_OPPOSITE_BISHOPS) != 0;
    if (r) {
        int u = bOppositeBishops || c.lf.m_bKingTooFar ? -2 : -5;
        const int v = 7 - m.m_cFromRank;
        const int k = KingDistance(c.bk, FieldOf(m.m_cToFile, 7));
        int a = 6 - m.m_cToRank;
        // The black king is farther from the promotion field than the pawn. For a step from rank 3
        // to 4, v is 4 and a starts at 2; a king 5 away makes it 1, one 6 away makes it 0.
        if (v < k) {
            a -= k == v + 1 ? 1 : 2;
            if (k == v + 1 && m.m_cFrom == c.lf.m_cLeadingWhitePawn && !c.node.HasFarFreeWhitePawnOnRank(m.m_cFrom))
                u -= 1;
        }
        if (!c.lf.m_bKingTooFar && !c.node.HasFreeWhitePawnAboveRank(m.m_cFrom) &&
            c.after.IsBlackPasserOnPawnPath(m.m_cFrom, m.m_cTo))
            u -= 1;
        if (c.lf.m_bWinsMaterialOutOfCheck && m.m_cToRank <= 4) {
            // When leaving check already wins material, a pawn still low on the board must not
            // move the main score, so both parts go into the fine score: u = -5 and a = 2 give -18
            // / 4 = -4.
            AddFine(m, (4 * u + a) / 4);
        } else {
            AddMain(m, u);
            AddFine(m, a);
        }
    } else {
        AddMain(m, bOppositeBishops || m.m_cToRank <= 3 ? -1 : -2);
    }
    // A single step from the start rank costs 1, or 2 for an unstoppable pawn, which puts it
    // behind the double step.
    if (m.m_cFromRank == 1 && m.m_cToRank == 2 && m.m_cFromFile == m.m_cToFile)
        AddFine(m, 1 + (r ? 1 : 0));
    if (c.nf.m_cPawnRaceClass != 0) {
        const int white = KingDistance(c.after.WhiteKingField(), m.m_cTo), black = KingDistance(c.bk, m.m_cTo);
        // In a pawn race the white king must be strictly nearer to the pawn than the black one;
        // equal distances count only when both stand beside it.
        if (white < black || (white == 1 && black == 1))
            AddFine(m, -6);
    }
}

// Rules 13 and 14: knight moves.
void ScoreKnightMove(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const bool bWhiteHeavy = HasWhiteRookOrQueen(c.node);
    const bool bBlackPawnSets = c.lf.m_FirstBlackPawns.m_cCount != 0 || c.lf.m_SecondBlackPawns.m_cCount != 0;
    int d = KingDistance(c.bk, m.m_cFrom) - KingDistance(c.bk, m.m_cTo);
    // Taking a pawn of the first set leaves the distance change unweighted, so the approach
    // matters little there.
    if (!(m.m_cCapturedValue != 0 && c.lf.m_FirstBlackPawns.Contains(m.m_cTo)))
        d *= bWhiteHeavy ? 8 : 7;
    // Asked on the board after the move, so a knight that takes Black's last rook or queen gets
    // the full weight. Nearing by two fields gives -16 with a white heavy figure, but only -1 in
    // this branch.
    if (HasBlackRookOrQueen(c.after) || (bBlackPawnSets && !bWhiteHeavy))
        AddFine(m, -Sign(d));
    else
        AddFine(m, -d);

    if (bWhiteHeavy)
        return;
    const int p = c.lf.m_cDangerousPawn;
    if (p != NO_FIELD || bBlackPawnSets) {
        const int k = c.after.GetKnightPawnMeasure(m.m_cTo, static_cast<uint8_t>(p), c.lf.m_FirstBlackPawns,
                                                   c.lf.m_SecondBlackPawns);
        // A measure that grows lowers the score: from 2 to 5 gives -9.
        AddFine(m, 3 * (c.lf.m_cKnightMeasure[m.m_cFrom] - k));
    }
    if (c.lf.m_bKingTooFar && p != NO_FIELD) {
        // Only a knight at least 4 fields from the pawn is drawn towards it, by the plain change
        // in distance: from 5 to 4 gives -1.
        const int far = KingDistance(m.m_cFrom, p);
        if (far >= 4)
            AddMain(m, KingDistance(m.m_cTo, p) - far);
    }
}

} // namespace

void ScoreFigureMoveRules(TSecondScoringNode& node, TSecondScoringMove& move)
{
    // The context refers to the boards and features without copying them, so changes to the score,
    // the mobility cache and the move's marks reach the caller's data. The board after the move
    // must already exist.
    TRuleContext c{*node.m_pBoard, *move.m_pAfter, *node.m_pFeatures, *node.m_pLoop, move,
                   node.m_pBoard->BlackKingField()};
    const uint8_t figure = move.m_cMovedFigure;
    if (figure & FIGURE_ROOK)
        ScoreRookAndQueenMove(c);
    ScoreGeneralRules(c);
    // A queen has both the rook and the bishop bit and so passes the first stage and this one. A
    // king matches no branch and is scored by the general rules alone.
    if (figure & FIGURE_BISHOP)
        ScoreDiagonalMove(c);
    else if (figure == WHITE_PAWN)
        ScorePawnMove(c);
    else if (figure == WHITE_KNIGHT)
        ScoreKnightMove(c);
}
