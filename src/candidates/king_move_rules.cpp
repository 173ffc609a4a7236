// White king moves in the second scoring loop (rook ending, rook checks, loose pawns, the king's
// approach and walk), then the closing rules every move passes.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "candidates/second_loop_features.h"
#include "candidates/second_rules_common.h"
#include "candidates/second_scoring.h"

#include <algorithm>

namespace {

// Each move is scored by adding small signed amounts to two totals, a main and a fine one, and a
// move that brings the king nearer its goal gets negative amounts. The entry point at the end
// bundles the node's board, the board after the move and the precomputed features into one rule
// context that every scorer shares. King moves are first sent to one or more of the king groups,
// then all moves run through the closing rules, some of which apply only in lone-queen mode. The
// after board is shared and not constant, so a rule that lifts a figure from it must put it back
// before the next test reads it.
bool HasEnoughPlies(const TRuleContext& c, int plies) { return c.node.m_shPliesLeft >= plies; }

// Reads a four-bit value as two's complement: 0 to 7 stay, 8 to 15 become -8 to -1. A code of 0xF2
// therefore has the high half -1 and the low half 2.
int SignedNibble(int v) { return v >= 8 ? v - 16 : v; }
int HighHalf(uint8_t code) { return SignedNibble(code >> 4); }
int LowHalf(uint8_t code) { return SignedNibble(code & 0xF); }

// Group 15: the rook ending.
void ScoreRookEndingKingMove(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    // The group applies only while the black king stands on a higher rank than the white king.
    if (c.node.m_cBlackKingRank <= c.node.m_cWhiteKingRank)
        return;
    const int a = c.lf.m_cRookEndingFiles[0], b = c.lf.m_cRookEndingFiles[1];
    // A capture on one of the two files also lies inside the range tested next, so it collects -4
    // and -2, together -6.
    if (m.IsCapture() && (m.m_cToFile == a || m.m_cToFile == b))
        AddMain(m, -4);
    // Outside the range the amount depends on how far the king stays below the black king: with
    // that king on rank 5, a move to rank 2 adds 1 (2 + 2 < 5), a move to rank 3 adds 3.
    if (m.m_cToFile >= std::min(a, b) && m.m_cToFile <= std::max(a, b))
        AddMain(m, -2);
    else
        AddMain(m, m.m_cToRank + 2 < c.node.m_cBlackKingRank ? 1 : 3);
    if (std::abs(c.node.m_cBlackKingFile - m.m_cToFile) < 2)
        AddMain(m, -2);
}

// A corner from which the black rook would check the king again counts when White cannot hold it.
bool CountsAsRookCheckCorner(TRuleContext& c, int corner)
{
    TChessboard& a = c.after;
    // The rook cannot land on a field held by its own side, so such a corner never counts.
    if (IsBlackFigure(a.m_cFields[corner]))
        return false;
    const int file = FileOf(corner), rank = RankOf(corner);
    uint8_t white[32], black[32];
    const int nWhite = a.ListWhiteAttackersWithPinFlags(file, rank, white);
    const int nBlack = a.ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(file, rank, black);
    // White may be outnumbered by one and still hold the corner here: one attacker against two
    // passes on to the next tests, one against three counts at once.
    if (nWhite == 0 || nWhite < nBlack - 1)
        return true;
    // The low six bits of an entry are the attacker's field. If the king is White's only attacker
    // and Black has a second one, the king could not take back on the corner.
    if (nWhite == 1 && (white[0] & 0x3F) == a.WhiteKingField() && nBlack > 1)
        return true;
    if (c.lf.m_cEdgeDistance > 1 && nWhite == 1 && KingDistance(white[0] & 0x3F, corner) == 1 &&
        !a.HasBlackKingFlightFieldFrom(file, rank))
        return true;
    return false;
}

// Group 16: the king answers a rook check.
void ScoreRookCheckKingMove(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const int rook = c.node.m_cWhiteKingCheck;
    // Taking the checking rook settles the matter, so the corner count is skipped.
    if (m.m_cTo == rook) {
        AddFine(m, -1);
        return;
    }
    if (c.after.m_cBlackKingCheck != -1) {
        AddMain(m, -1);
        return;
    }
    const uint8_t* fields = c.after.m_cFields;
    // The rook's field and the king's new field span a rectangle, and these are its other two
    // corners. With the rook on file 0, rank 3 and the king going to file 5, rank 2, they are
    // (file 0, rank 2) and (file 5, rank 3).
    const int corners[2] = {FieldOf(FileOf(rook), m.m_cToRank), FieldOf(m.m_cToFile, RankOf(rook))};
    int counted = 0;
    for (const int corner : corners) {
        // When king and rook share a line, the corners fall together with their own fields and are
        // no new checking places.
        if (corner == rook || corner == m.m_cTo)
            continue;
        // Both legs must be open: the rook has to reach the corner and then see the king from it.
        // The fields are those after the move, so the king's old field no longer blocks.
        if (!IsLineEmptyBetween(fields, rook, corner) || !IsLineEmptyBetween(fields, corner, m.m_cTo))
            continue;
        counted += CountsAsRookCheckCorner(c, corner) ? 1 : 0;
    }
    // No usable corner gives -3 fine, exactly one leaves the score alone, two give +1.
    if (counted == 0)
        AddFine(m, -3);
    else if (counted == 2)
        AddFine(m, 1);
}

// Group 17: bare kings against loose pawns.
void ScoreLoosePawnKingMove(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    // The code packs two signed halves: the high one feeds the main score, the low one the fine
    // score, each as the change against the node's key. Code 0x21 against key 0x32 adds -1 to
    // both.
    const uint8_t code = MinDistanceCodeToFields(m.m_cToFile, m.m_cToRank, c.lf.m_LooseBlackPawns);
    const uint8_t c0 = c.lf.m_cLooseBlackPawnKey;
    AddMain(m, HighHalf(code) - HighHalf(c0));
    AddFine(m, LowHalf(code) - LowHalf(c0));
    // The white pawns are left out only when the high half improves on the key and the key itself
    // was exactly one below the king key. In all other cases they add at most one fine point
    // either way.
    if (HighHalf(code) >= HighHalf(c0) || HighHalf(c0) != HighHalf(c.lf.m_cLooseBlackPawnKingKey) - 1) {
        const int white = MaxDistanceCodeToFields(m.m_cToFile, m.m_cToRank, c.lf.m_LooseWhitePawns);
        AddFine(m, Sign(white - c.lf.m_cLooseWhitePawnKey));
    }
}

// Group 18: the king's approach to the black king and its walk.
void ScoreKingApproach(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const TSecondLoopFeatures& lf = c.lf;
    const bool bLongLine = HasEnoughPlies(c, 17);
    // The change in walk distance counts only with at least 17 plies left and is zero otherwise.
    // The casts keep it in a signed byte, so 3 after 5 gives -2.
    const int w = bLongLine ? static_cast<int8_t>(static_cast<uint8_t>(m.m_cKingWalkDistanceAfter - lf.m_cKingWalkDistance)) : 0;
    const int p = lf.m_cDangerousPawn;

    // With the walk flag set, the walk alone decides and the distance rules below are never
    // reached. The fine score always takes twice the change; the main score is held back when a
    // pawn race with a dangerous pawn and two or more listed pawns is on and the king does not
    // step onto one of them.
    if (lf.m_bWalkFlag) {
        const bool bKeepMain = c.nf.m_cPawnRaceClass != 0 && p != NO_FIELD && lf.m_SecondBlackPawns.m_cCount >= 2 &&
                               !lf.m_SecondBlackPawns.Contains(m.m_cTo);
        if (!bKeepMain)
            AddMain(m, w);
        AddFine(m, 2 * w);
        return;
    }

    int k = KingDistance(c.bk, m.m_cTo), s = FileRankDistance(c.bk, m.m_cTo);
    const int K0 = lf.m_cKingDistance, S0 = lf.m_cKingFileRankDistance;
    // A riskless capture by the king may count as an approach even if it leads away from the black
    // king.
    if (m.IsCapture() && m.m_cCapturedValue != 0 && m.m_cMovedFigureRisk == 0 && !m.m_bPawnCapture) {
        uint8_t attacker;
        const bool bCover = c.node.m_cWhiteKingCheck != -1 ||
                            !c.node.FindWhiteAttackerOfField(m.m_cToFile, m.m_cToRank, &attacker);
        // A cheap capture qualifies only if it is no higher than the lowest classified pawn still
        // standing after the move. If none is left, the start value 8 lets every rank pass.
        bool bLow = m.m_cCapturedValue >= 3 || lf.m_ClassifiedBlackPawns.m_cCount == 0;
        if (!bLow) {
            int lowest = 8;
            for (int i = 0; i < lf.m_ClassifiedBlackPawns.m_cCount; ++i) {
                const uint8_t s2 = lf.m_ClassifiedBlackPawns.m_cFields[i];
                if (IsBlackPawnFigure(c.after.m_cFields[s2]))
                    lowest = std::min(lowest, RankOf(s2));
            }
            bLow = m.m_cToRank <= lowest;
        }
        // These substitutes make q below exactly -2: one step nearer, plus half of the two-point
        // gain in file and rank distance.
        if (bCover && bLow) {
            k = K0 - 1;
            s = S0 - 2;
        }
    }

    // The integer division drops a single point of file and rank distance: one king step nearer
    // with s down by 1 gives -1, with s down by 2 gives -2.
    const int q = k - (S0 - s) / 2 - K0;
    // From here a is the fine amount and b the main amount; both stay zero if no branch claims the
    // move.
    int a = 0, b = 0;
    // The test for NO_FIELD must come first, since p indexes the catch map.
    const bool bNoCatch = p == NO_FIELD || lf.m_cCatchMap[p] == 0;
    if (lf.m_cWhiteCheckerCode >= 0x88) {
        a = q;
    } else if (bNoCatch) {
        // Without a pawn to catch, the approach is worth only fine points, and only if the king
        // neighbourhood, a pawn race or one of the material cases below asks for it.
        if (lf.m_bKingNeighbourhood || c.nf.m_cPawnRaceClass != 0)
            a = q;
        const int officers = WhiteOfficerCount(c.node);
        const bool bOne = officers == 1;
        const bool bTwoMinor = officers == 2 && !HasWhiteRookOrQueen(c.node);
        const bool bEdgePawns = (c.node.m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && BlackOfficerCount(c.node) != 0 &&
                                c.node.CountLowBlackPawns(true) >= 3;
        if (lf.m_SecondBlackPawns.m_cCount != 0 && (bOne || bTwoMinor || bEdgePawns))
            a = q;
    } else if (lf.m_bFirstPromotionInTime ||
               (BlackOfficerCount(c.node) >= 2 && c.node.m_cFigureCounts[COUNT_WHITE_QUEENS] != 0 &&
                c.node.m_cFigureCounts[COUNT_WHITE_PAWNS] != 0)) {
        b = q;
    } else {
        // Here the distance is weighted more heavily than in q. For a step with D = -1 and s lower
        // by 2, small white material gives a = -5 - 5 = -10, other material gives b = -2 - 2 = -4.
        const int D = k - K0;
        if (c.node.m_shNodeFlags & NODE_FLAG_SMALL_WHITE_MATERIAL)
            a = 5 * D + (5 * s - 5 * S0) / 2;
        else
            b = s + 2 * D - S0;
    }

    // One main point is weighed as four fine ones, so that the approach can be compared with the
    // walk as a single signed byte.
    int g = static_cast<int8_t>(static_cast<uint8_t>(a + 4 * b));
    // If approach and walk pull in opposite directions, the walk replaces the approach completely
    // and moves into the main score.
    if (bLongLine && g != 0 && w != 0 && Sign(g) != Sign(w)) {
        a = 0;
        b = w;
        g = 4 * w;
    }
    bool bDrop = false;
    // A strong approach is discarded in long lines when the white king would stand among three or
    // more black pawns and the target value exceeds the king distance by more than one. The limit
    // is strict: b = -2 with a = 0 gives -8 and is kept, b = -3 gives -12 and is tested.
    if (HasEnoughPlies(c, 23) && g < -8) {
        const int wk = c.after.WhiteKingField();
        bDrop = c.after.CountBlackPawnsInBox5x5(static_cast<uint8_t>(wk)) >= 3 &&
                c.after.GetOneColourTargetValue() > KingDistance(wk, c.bk) + 1;
    }
    if (!bDrop) {
        AddMain(m, b);
        AddFine(m, a);
    }
    // The king moves from its own field: the count there is the node's, taken once per node.
    const int around = c.node.CountBlackFiguresAroundField(m.m_cToFile, m.m_cToRank);
    // Only the direction of the change counts: more black figures around the new field give -1,
    // fewer give +1. This is added even if the approach was dropped.
    AddFine(m, -Sign(around - lf.m_cBlackFiguresAroundWhiteKing));
}

// The rook ending and the loose-pawn group each end the scoring of the king move, while the
// rook-check group does not: an answer to a check can still gain points from the groups after it.
void ScoreKingMove(TRuleContext& c)
{
    const TSecondLoopFeatures& lf = c.lf;
    if (lf.m_bRookEnding) {
        ScoreRookEndingKingMove(c);
        return;
    }
    const int checker = c.node.m_cWhiteKingCheck;
    const uint8_t* counts = c.node.m_cFigureCounts;
    // The range test protects the board lookup, as the checker is -1 when there is no check. Black
    // may have no other officers than rooks.
    if (checker >= 0 && checker < 64 && c.node.m_cFields[checker] == BLACK_ROOK && counts[COUNT_BLACK_QUEENS] == 0 &&
        counts[COUNT_BLACK_BISHOPS] == 0 && counts[COUNT_BLACK_KNIGHTS] == 0)
        ScoreRookCheckKingMove(c);
    if (lf.m_bBareKings && lf.m_LooseBlackPawns.m_cCount != 0) {
        ScoreLoosePawnKingMove(c);
        return;
    }
    const int p = lf.m_cDangerousPawn;
    // The order of the tests matters: the catch map is read only once p is known to be a field. A
    // locked position of 1 or a first-rank rook switches the approach off altogether.
    if ((p == NO_FIELD || !lf.m_bLineFigureFlag || lf.m_cCatchMap[p] != 0) && c.nf.m_cLockedPosition != 1 &&
        !c.nf.m_bFirstRankRook)
        ScoreKingApproach(c);
}

// The field of the first White queen: the figure list when it is valid, else a scan.
int FindWhiteQueen(const TChessboard& board)
{
    // The listed field is checked against the board before it is used, so a stale entry leads to
    // the scan instead of a wrong field.
    if (board.m_bWhiteFigureListsValid && board.m_cFigureCounts[COUNT_WHITE_QUEENS] != 0 &&
        board.m_cWhiteQueen < 64 && board.m_cFields[board.m_cWhiteQueen] == WHITE_QUEEN)
        return board.m_cWhiteQueen;
    for (int s = 0; s < 64; ++s)
        if (board.m_cFields[s] == WHITE_QUEEN)
            return s;
    return NO_FIELD;
}

// Fewer than two rooks give false. The scan stops at the second rook, and figures standing between
// the two are not considered.
bool AreRooksAligned(const TChessboard& board)
{
    int rooks[2], n = 0;
    for (int s = 0; s < 64 && n < 2; ++s)
        if (board.m_cFields[s] == WHITE_ROOK)
            rooks[n++] = s;
    return n == 2 && OnFileOrRank(rooks[0], rooks[1]);
}

// Rules 19-23.
void ScorePawnAndLeadingPawnRules(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const TSecondLoopFeatures& lf = c.lf;
    const bool bPawnMove = IsWhitePawnFigure(m.m_cMovedFigure);
    const uint8_t* counts = c.node.m_cFigureCounts;

    // Applies to a pawn that moves into risk while White has another pawn and at most one minor
    // officer. The amount grows with the risk: a risk of 1 gives -3.
    if (bPawnMove && m.m_cMovedFigureRisk >= 1 && counts[COUNT_WHITE_PAWNS] >= 2 && !lf.m_bFirstPromotionInTime) {
        const int officers = WhiteOfficerCount(c.node);
        const bool bLight = officers == 0 ||
                            (officers == 1 && counts[COUNT_WHITE_BISHOPS] + counts[COUNT_WHITE_KNIGHTS] == 1);
        if (bLight && c.after.DoAllBlackMovesToFieldAllowPromotion(m.m_cTo))
            AddMain(m, -(m.m_cMovedFigureRisk + 2));
    }

    if (c.node.m_shNodeFlags & NODE_FLAG_OPPOSITE_BISHOPS) {
        // Only the colour of the bishop's field matters, so the search ends at the first black
        // bishop found.
        int bishop = -1;
        for (int s = 0; s < 64 && bishop < 0; ++s)
            if (c.node.m_cFields[s] == BLACK_BISHOP)
                bishop = s;
        if (bishop >= 0) {
            // Moves to fields the black bishop cannot reach get -2, unless the white bishop makes
            // them. Moves to its colour get +1, and a pawn that stops there without promoting,
            // right below an occupied field, gets +4 in all.
            if (FieldColour(m.m_cTo) != FieldColour(bishop)) {
                if (m.m_cMovedFigure != WHITE_BISHOP)
                    AddMain(m, -2);
            } else {
                AddMain(m, 1);
                if (bPawnMove && (m.m_Move.m_cPromotion & FIGURE_TYPE_MASK) == 0 && m.m_cTo + 8 < 64 &&
                    c.node.m_cFields[m.m_cTo + 8] != 0)
                    AddMain(m, 3);
            }
        }
    }

    if ((c.node.m_shNodeFlags & NODE_FLAG_BLACK_PAWN_PAIR) && c.node.m_pAnalysisContext) {
        // The selection value serves here as the left one of two neighbouring files, so the file
        // to its right must also exist.
        const int f = c.node.m_pAnalysisContext->m_Control.m_cMaterialSelectionValue;
        if ((m.m_cToFile == f || m.m_cToFile == f + 1) && m.m_cToRank < 7 && f + 1 < 8) {
            // The look upwards starts one rank above the target but no higher than rank 6: a move
            // to rank 3 searches from 4, a move to rank 6 from 6.
            const int r = std::min(m.m_cToRank + 1, 6);
            if (c.after.HasBlackPawnOnFileFrom(f, r) && c.after.HasBlackPawnOnFileFrom(f + 1, r)) {
                const int fromR = m.m_cFromRank == 7 ? 7 : m.m_cFromRank + 1;
                // Only entering the zone below the pawn pair is rewarded. A figure that already
                // stood on one of the two files with both pawns ahead of it gains nothing by
                // moving within it.
                const bool bAlreadyIn = (m.m_cFromFile == f || m.m_cFromFile == f + 1) &&
                                        c.after.HasBlackPawnOnFileFrom(f, fromR) &&
                                        c.after.HasBlackPawnOnFileFrom(f + 1, fromR);
                if (!bAlreadyIn)
                    AddFine(m, -22);
            }
        }
    }

    const int leading = lf.m_cLeadingWhitePawn;
    // On rank 6 the field eight higher is on the last rank, so the promotion index stays on the
    // board.
    if (leading != NO_FIELD && lf.m_cLeadingPawnRank == 6) {
        const int promotion = leading + 8;
        // What the moved figure risks beyond what it captures; 1 or more means the move may cost
        // material.
        const int t = m.m_cMovedFigureRisk - m.m_cCapturedValue;
        const bool bFigureInFront = IsWhiteFigure(c.node.m_cFields[promotion]);
        const bool bBlackInCheck = c.after.m_cBlackKingCheck != -1;
        const int pf = FileOf(promotion), pr = RankOf(promotion);
        if (lf.m_bPromotionAttack) {
            // The pawn lifted (when it still stands there) for the cover tests.
            TChessboard& a = c.after;
            // The pawn's code is kept before the lift, because it is needed to put the pawn back.
            // While it is away, a rook or queen behind it on the file reaches the promotion field.
            const bool bPawnThere = IsWhitePawnFigure(a.m_cFields[leading]);
            const uint8_t pawnCode = a.m_cFields[leading];
            if (bPawnThere)
                a.LiftFigure(static_cast<uint8_t>(leading));
            const int c1 = a.IsFieldAttackedByWhite(pf, pr) ? 1 : 0;
            // Compares the cover before and after: newly gained cover gives -1, lost cover +1, no
            // change 0.
            AddMain(m, (lf.m_bPromotionFieldGuarded ? 1 : 0) - c1);
            if (!lf.m_bLeadingPawnAttacked && m.m_cFrom != leading && !a.IsFieldAttackedByBlack(pf, pr) &&
                (m.m_cTo == lf.m_cFirstPromotionAttacker || a.IsFieldAttackedByWhite(m.m_cToFile, m.m_cToRank)))
                AddMain(m, -2);
            // The pawn must be back before the rules that follow read the same board.
            if (bPawnThere)
                a.PlaceFigure(static_cast<uint8_t>(leading), pawnCode);
            // A white figure that clears the promotion field with check gets -1. If it gives up
            // material, it gets at least 5 more: t = 2 makes -6 in all, t = 9 makes -10.
            if (bFigureInFront && bBlackInCheck && m.m_cFrom == promotion) {
                AddMain(m, -1);
                if (t >= 1)
                    AddMain(m, -std::max(5, t));
            }
        } else if (bFigureInFront && m.m_cFrom == promotion) {
            // Without a promotion attack, clearing the field counts even when it gives no check. A
            // check adds another -1 and opens the same material term, so t = 2 makes -7.
            AddMain(m, -1);
            if (bBlackInCheck) {
                AddMain(m, -1);
                if (t >= 1)
                    AddMain(m, -std::max(5, t));
            }
        }
    }

    // This is about saving White's last pawn while it is attacked and unguarded.
    if (leading != NO_FIELD && counts[COUNT_WHITE_PAWNS] == 1 && lf.m_bKingNeighbourhood && lf.m_bLeadingPawnAttacked &&
        !lf.m_bLeadingPawnGuarded) {
        TChessboard& a = c.after;
        // If the pawn itself moves, its new field is tested: guarded gives -3 and unattacked -4,
        // together up to -7. For any other move the pawn's own field is tested, with -3 and -1.
        if (m.m_cFrom == leading) {
            if (a.IsFieldAttackedByWhite(m.m_cToFile, m.m_cToRank))
                AddMain(m, -3);
            if (!a.IsFieldAttackedByBlack(m.m_cToFile, m.m_cToRank))
                AddMain(m, -4);
        } else {
            if (a.IsFieldAttackedByWhite(FileOf(leading), RankOf(leading)))
                AddMain(m, -3);
            if (!a.IsFieldAttackedByBlack(FileOf(leading), RankOf(leading)))
                AddMain(m, -1);
        }
    }
}

// Rule 24: the queen against the black runner.
void ScoreRunnerRules(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const TSecondLoopFeatures& lf = c.lf;
    const int K = lf.m_cRunnerStopField;
    // Besides a missing stop field, one on the last rank is ruled out, because the field directly
    // above it is needed as R.
    if (m.m_cMovedFigure != WHITE_QUEEN || K == NO_FIELD || K + 8 >= 64)
        return;
    const int R = K + 8;
    TChessboard& a = c.after;
    const int rf = FileOf(R), rr = RankOf(R);
    // The black king is no danger to R if it is not next to it or if White covers R.
    const bool bKingCannotTakeR = KingDistance(c.bk, R) != 1 || a.IsFieldAttackedByWhite(rf, rr);
    // Leaving the stop field costs a point, except when the queen steps straight up to R.
    if (m.m_cFrom == K && m.m_cTo != R)
        AddMain(m, 1);
    if (m.m_cTo == R) {
        if (lf.m_bRunnerUnguarded && bKingCannotTakeR && !a.IsFieldAttackedByBlackExceptKing(rf, rr))
            AddMain(m, -5);
    } else if (!lf.m_bRunnerCatch && lf.m_bRunnerUnguarded && bKingCannotTakeR) {
        // The queen does not reach R yet but checks from a field with an open line to it. That is
        // worth -4 only if neither R nor the queen can be taken and Black cannot save the figure
        // on R; three or more listed pawns make it -6.
        const int qf = m.m_cTo;
        const bool bLine = RankOf(qf) == rr || FileOf(qf) == FileOf(K) || OnDiagonal(qf, R);
        const bool bQueenSafe = KingDistance(c.bk, qf) != 1 || a.IsFieldAttackedByWhite(m.m_cToFile, m.m_cToRank);
        if (a.m_cBlackKingCheck == qf && bLine && IsLineEmptyBetween(a.m_cFields, qf, R) &&
            !a.IsFieldAttackedByBlackExceptKing(rf, rr) && !a.IsFieldAttackedByBlackExceptKing(m.m_cToFile, m.m_cToRank) &&
            bQueenSafe && !a.CanBlackSaveFigureOnField(rf, rr)) {
            AddMain(m, -4);
            if (lf.m_SecondBlackPawns.m_cCount >= 3)
                AddMain(m, -2);
        }
    }
    // Aiming at the stop field is scored on top of the check above, so one move can collect both
    // -4 and -2. Standing on the field gives -3 instead of -2.
    if (m.m_cFrom != K) {
        if (m.m_cTo == K) {
            AddMain(m, -3);
        } else if (m.m_cTo != R && (OnFileOrRank(m.m_cTo, K) || OnDiagonal(m.m_cTo, K)) &&
                   IsLineEmptyBetween(a.m_cFields, m.m_cTo, K) &&
                   !a.WouldBlockadeStalemateBlackWith(FileOf(K), RankOf(K) + 1, m.m_cTo)) {
            AddMain(m, -2);
        }
    }
}

// Rule 25: the queen against the black minor figure.
void ScoreBlackFigureRules(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const TSecondLoopFeatures& lf = c.lf;
    TChessboard& a = c.after;
    const int B = lf.m_cBlackMinorField;
    if (B != NO_FIELD && lf.m_bBlackMinorUnguarded) {
        if (m.m_cTo == B) {
            AddMain(m, -7);
        } else {
            // The queen is looked up after the move, since she may be the figure that moved.
            const int Q = FindWhiteQueen(a);
            if (Q != NO_FIELD) {
                const bool bChecksOnLine = a.m_cBlackKingCheck == Q && (OnFileOrRank(Q, B) || OnDiagonal(Q, B));
                const bool bCoveredInCheck = a.m_cBlackKingCheck != -1 && a.IsFieldAttackedByWhite(FileOf(B), RankOf(B));
                // The capture must be a real threat: the queen checks along a line that also holds
                // B, or White covers B while checking, or she is aimed at the king. Black must be
                // able neither to take her nor to save the figure.
                if ((bChecksOnLine || bCoveredInCheck || a.IsLineFigureAimedAtBlackKing(static_cast<uint8_t>(Q))) &&
                    !a.CanBlackCaptureOnField(FileOf(Q), RankOf(Q)) && !a.CanBlackSaveFigureOnField(FileOf(B), RankOf(B)))
                    AddMain(m, -5);
            }
        }
    }
    const bool bBishop = B != NO_FIELD && c.node.m_cFields[B] == BLACK_BISHOP;
    if (bBishop && KingDistance(a.WhiteKingField(), c.bk) < 4 && HasEnoughPlies(c, 19) && a.DoesCheckDriveBlackKingToEdge())
        AddFine(m, -2);
    // A large fine penalty for letting the bishop's return distance fall from 8 or more to below
    // 5. With the walk flag set it is waived if the move shortens the king's walk.
    if (HasEnoughPlies(c, 17) && bBishop && lf.m_cBishopReturnDistance >= 8 && m.m_cTo != B &&
        m.m_cBishopReturnDistanceAfter < 5 && (!lf.m_bWalkFlag || m.m_cKingWalkDistanceAfter >= lf.m_cKingWalkDistance))
        AddFine(m, 18);
}

// Rule 26: the black king's region and the walk.
void ScoreWalkAndEdge(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const TSecondLoopFeatures& lf = c.lf;
    const bool bQuietOrPawn = !m.IsCapture() || (m.m_cCapturedFigure & FIGURE_TYPE_MASK) == FIGURE_PAWN;
    if (!bQuietOrPawn || lf.m_cKingWalkDistance >= 32)
        return;
    // A pawn move at least three king steps from the black king is left out of the region score.
    if (IsWhitePawnFigure(m.m_cMovedFigure) && KingDistance(m.m_cTo, c.bk) >= 3)
        return;
    // A narrower region gives a negative amount, for example -3 when the width falls from 12 to 9.
    const int d = static_cast<int8_t>(static_cast<uint8_t>(c.after.GetBlackKingRegionWidth() - lf.m_cRegionWidth));
    // The change counts in the main score only when none of the flags is set and the move does not
    // narrow the region at the price of a shorter bishop return.
    if (lf.m_bWalkFlag || lf.m_bRegionFlag || lf.m_bWinsMaterialOutOfCheck ||
        (d < 0 && m.m_cBishopReturnDistanceAfter < lf.m_cBishopReturnDistance))
        AddFine(m, d);
    else
        AddMain(m, d);
}

// Rule 27: two rooks at the extended edge.
void ScoreRookPairAtEdge(TRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const uint8_t* counts = c.node.m_cFigureCounts;
    if (!(c.node.m_nSpecialHeuristics & SH_KEEPKINGWITHINEXTEDGE) || counts[COUNT_WHITE_ROOKS] != 2 ||
        counts[COUNT_WHITE_QUEENS] != 0 || m.m_cMovedFigure != WHITE_ROOK)
        return;
    const uint8_t l = c.node.IsFieldAwayFromBlackKingEdgeLine(m.m_cFrom);
    const uint8_t far = c.after.IsFieldFarFromBlackKingEdgeLine(m.m_cTo);
    // The value 255 from either call gives no usable distance, so the move is not scored.
    if (l == 255 || far == 255)
        return;
    const int p = AreRooksAligned(c.node) ? 1 : 0, q = AreRooksAligned(c.after) ? 1 : 0;
    const int lz = l == 0 ? 1 : 0, mz = far == 0 ? 1 : 0;
    // The two sides are equal when the changes cancel out, and then nothing is added. A rook that
    // goes from 0 to a non-zero value with the alignment unchanged gives 1 - 0 = 1 and so -4; the
    // reverse gives +4.
    if (mz + p != lz + q)
        AddMain(m, lz - mz + q - p >= 1 ? -4 : 4);
}

} // namespace

void ScoreKingMoveAndClosingRules(TSecondScoringNode& node, TSecondScoringMove& move)
{
    // The initialisers follow the member order of the rule context. The black king's field is
    // taken from the node, which stays valid because White's move does not shift that king.
    TRuleContext c{*node.m_pBoard, *move.m_pAfter, *node.m_pFeatures, *node.m_pLoop, move,
                   node.m_pBoard->BlackKingField()};
    if (move.m_cMovedFigure == WHITE_KING)
        ScoreKingMove(c);
    ScorePawnAndLeadingPawnRules(c);
    if (c.nf.m_cLoneQueenMode != 0) {
        ScoreRunnerRules(c);
        ScoreBlackFigureRules(c);
        ScoreWalkAndEdge(c);
    }
    ScoreRookPairAtEdge(c);
}
