// The third stage of a move's score in the second scoring loop: in a locked position the White
// king's walk to the undefended black pawns, otherwise the dangerous black pawn's ways and stop
// field, the king's approach to the second pawn set, checks near the pawn, and the race rating.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "candidates/second_loop_features.h"
#include "candidates/second_rules_common.h"
#include "candidates/second_scoring.h"

#include <algorithm>

namespace {

// Shared state for scoring one move: node is the board before the move, After() the board behind
// it. bk is read once from node and serves both boards, since a White move leaves the black king
// where it stands.
struct TPawnRuleContext {
    TChessboard& node;
    const TCandidateNodeFeatures& nf;
    const TSecondLoopFeatures& lf;
    TSecondScoringMove& move;
    int bk;

    // Reads m_pAfter on each call, because ScoreDangerousPawn can replace that pointer. A
    // reference taken before the replacement must not be used after it.
    TChessboard& After() { return *move.m_pAfter; }
};

// Steps 1-4: the king's walk to the undefended black pawns of a locked position.
void ScoreLockedKingMove(TPawnRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const TSecondLoopFeatures& lf = c.lf;
    const bool bTwoPawns = lf.m_StoppedBlackPawns.m_cCount + lf.m_RunningBlackPawns.m_cCount >= 2;
    int dm = 0, df = 0;
    // A capture gets one flat term and skips the walk, so dm and df stay 0 and the take-back at
    // the end has nothing to undo.
    if (m.IsCapture()) {
        AddMain(m, lf.m_GuardedColumnPawns.Contains(m.m_cTo) && bTwoPawns ? -1 : -6);
    } else {
        auto walk = [&](const TSmallFieldSet& pawns) {
            bool bFound = false;
            for (int i = 0; i < pawns.m_cCount; ++i) {
                const uint8_t x = pawns.m_cFields[i];
                const bool bStrong = lf.m_GuardedColumnPawns.Contains(x) && bTwoPawns;
                // n is the distance after the step, o the one before it, so coming nearer gives a
                // negative n - o. Going from 3 to 2 adds -2 for an ordinary pawn and -1 for a
                // strong one. Only a distance of exactly 2 is corrected for a blocked way.
                int n = KingDistance(m.m_cTo, x);
                if (n == 2)
                    AdjustKingDistanceForBlockedWay(c.After(), n, m.m_cToFile, m.m_cToRank, FileOf(x), RankOf(x));
                const int o = KingDistance(m.m_cFrom, x);
                if (lf.m_cFirstKingRoute[x] != NO_FIELD) {
                    bFound = true;
                    const int v = lf.m_cFirstKingRoute[x] == m.m_cTo ? (bStrong ? -2 : -4) : (bStrong ? n - o : 2 * (n - o));
                    AddMain(m, v);
                    dm += v;
                }
                // Tested independently of the first route, so a pawn with both routes scores
                // twice. For a strong pawn off the route the change goes into the fine score,
                // which is why df is kept beside dm.
                if (lf.m_cSecondKingRoute[x] != NO_FIELD) {
                    bFound = true;
                    if (lf.m_cSecondKingRoute[x] == m.m_cTo) {
                        const int v = bStrong ? -1 : -2;
                        AddMain(m, v);
                        dm += v;
                    } else if (bStrong) {
                        AddFine(m, 2 * (n - o));
                        df += 2 * (n - o);
                    } else {
                        AddMain(m, n - o);
                        dm += n - o;
                    }
                }
            }
            return bFound;
        };
        // The stopped pawns are tried only when no running pawn has a route in either map. What
        // counts is that a route exists, not that this move follows it.
        if (!walk(lf.m_RunningBlackPawns))
            walk(lf.m_StoppedBlackPawns);
    }
    if (c.After().IsBlackOfficerNextTo(m.m_cToFile, m.m_cToRank) == 1 &&
        c.node.IsBlackOfficerNextTo(m.m_cFromFile, m.m_cFromRank) != 1) {
        AddMain(m, -1);
        // The map terms are taken back when the walk gained by them (as a signed 11-bit sum).
        int sum = (4 * dm + df) & 0x7FF;
        // Bit 0x400 is the sign of the 11-bit sum, in which a main point weighs four fine ones.
        // With dm = -2 and df = 0 the mask leaves 2040, and subtracting 2048 restores -8, so the
        // terms stay.
        if (sum & 0x400)
            sum -= 0x800;
        if (sum > 0) {
            AddMain(m, -dm);
            AddFine(m, -df);
        }
    }
}

// The dangerous pawn's way toward `target` is barred by a pin to the black king.
bool IsWayPinned(const TChessboard& board, int pawn, int target) { return IsBlackFigureHeldByPin(board, pawn, target); }

// Step 5a: the open ways of the dangerous pawn on the board after the move.
int OpenPawnWays(TChessboard& a, int T)
{
    // The ways are tried in a fixed order and the first open one decides: capture toward the lower
    // file, capture toward the higher file, straight step. For T = 12 the targets are 3, 5 and 4
    // and the results 4, 3 and 3; from rank 2 upward each result is one less.
    const int tf = FileOf(T), tr = RankOf(T), stopRank = tr - 1, S = T - 8;
    // Pinned for its straight step along a rank or diagonal: no way at all.
    if (a.m_cBlackKingFile != tf && IsWayPinned(a, T, S))
        return 0;
    auto captureOpen = [&](int target, int file) {
        return IsWhiteFigure(a.m_cFields[target]) && !IsWayPinned(a, T, target) && a.IsBlackPawnPathFree(file, stopRank) &&
               !a.IsWhiteAttackInFileRange(static_cast<int8_t>(file), static_cast<int8_t>(file),
                                           static_cast<int8_t>(stopRank), static_cast<uint8_t>(T));
    };
    // The file test keeps the target on the neighbouring file: for T = 16 on file 0, T - 9 would
    // be 7, at the other edge of the board.
    if (tf != 0 && captureOpen(T - 9, tf - 1))
        return tr <= 1 ? 4 : 3;
    if (tf != 7 && captureOpen(T - 7, tf + 1))
        return tr <= 1 ? 3 : 2;
    if (a.m_cFields[S] == 0 && !IsWayPinned(a, T, S)) {
        // The pawn is lifted so that it does not hide a white line figure behind it from the stop
        // field. It has to be put back before the path test and any return, as the later steps
        // read the same board.
        const uint8_t pawn = a.m_cFields[T];
        a.LiftFigure(static_cast<uint8_t>(T));
        const bool bAttacked = a.IsWhiteAttackInFileRange(static_cast<int8_t>(tf), static_cast<int8_t>(tf),
                                                          static_cast<int8_t>(stopRank), static_cast<uint8_t>(T));
        a.PlaceFigure(static_cast<uint8_t>(T), pawn);
        if (!bAttacked && a.IsBlackPawnPathFree(tf, stopRank))
            return tr <= 1 ? 3 : 2;
    }
    return 0;
}

// Steps 5a-5f; true asks for the loop restart.
bool ScoreDangerousPawn(TPawnRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const TSecondLoopFeatures& lf = c.lf;
    const int T = lf.m_cDangerousPawn, tf = FileOf(T), tr = RankOf(T), S = T - 8;
    const int sf = FileOf(S), sr = RankOf(S);
    bool bRestart = false;
    // A move onto the pawn's own field leaves nothing to rate, and a pawn on rank 0 has no stop
    // field; neither asks for a restart.
    if (m.m_cTo == T || S < 0)
        return false;

    int w = OpenPawnWays(c.After(), T);
    const bool bBlackInCheck = c.After().m_cBlackKingCheck != -1;
    // Here w is 3 or 4, and the edge test can raise it to 6 or 7. The fine term of 2 is added
    // whether or not the move promotes.
    if (w >= 3 && !bBlackInCheck && tr == 1) {
        if (m.IsQueenPromotion() && c.node.HasSafeWhitePromotion()) {
            if (c.node.TestKeepKingOnTheEdgeAtFile(static_cast<uint8_t>(tf), static_cast<uint8_t>(tr)) >= 1)
                w += 3;
            // The test may have used the stack slot of the board after the move: make it again.
            TChessboard* again = c.node.CopyToNextSlot();
            TMove redo = m.m_Move;
            again->MakeWhiteMove(redo);
            m.m_pAfter = again;
        }
        AddFine(m, 2);
    }
    // Bound only now, because the block above may have replaced the board after the move.
    TChessboard& a = c.After();

    if (w != 0) {
        // The open ways do not count while Black has a check to answer and the pawn is attacked by
        // White with no black cover and no black figure able to move to its field.
        const bool bQuiet = bBlackInCheck && !a.IsFieldAttackedByBlack(tf, tr) && a.IsFieldAttackedByWhite(tf, tr) &&
                            !a.CanBlackFigureMoveToField(tf, tr);
        if (!bQuiet) {
            // A far pawn weighs less: a straight way from rank 4 gives w = 2 and a fine 4, while
            // one from rank 1 gives w = 3 and a main 3.
            if (tr >= 3)
                AddFine(m, 2 * w);
            else
                AddMain(m, w);
        }
    }

    if (lf.m_bLineFigureFlag && KingDistance(a.WhiteKingField(), S) <= 1 && !a.IsFieldAttackedByBlack(sf, sr)) {
        const bool bLeft = tf > 0 && IsWhiteFigure(c.node.m_cFields[S - 1]);
        const bool bRight = tf < 7 && IsWhiteFigure(c.node.m_cFields[S + 1]);
        if (!bLeft && !bRight)
            AddMain(m, -3);
    }

    // With S < 0 already excluded, T is 8 to 15 here and S lies on rank 0.
    if (T < 16) {
        uint8_t attackers[32];
        const bool bPinned = IsWayPinned(a, T, S);
        const uint8_t pawn = a.m_cFields[T];
        const bool bLift = pawn != 0;
        if (bLift)
            a.LiftFigure(static_cast<uint8_t>(T));
        const uint8_t nAttackers = a.ListWhiteAttackersOfFieldInclKing(sf, sr, attackers);
        if (bLift)
            a.PlaceFigure(static_cast<uint8_t>(T), pawn);
        for (uint8_t i = 0; i < nAttackers; ++i)
            attackers[i] &= 0x3F;
        // c1 is 1 when the stop field is held: occupied, barred to the pawn by a pin, or attacked
        // by White. It is 0 without an attacker, when the king is the only one and Black covers
        // the field once the pawn has left it, or when the blockade would stalemate Black. That
        // last case alone asks for a restart, and only if the loop has not been restarted yet.
        int c1;
        if (a.m_cFields[S] != 0 || bPinned)
            c1 = 1;
        else if (nAttackers == 0 ||
                 (nAttackers == 1 && attackers[0] == a.WhiteKingField() &&
                  a.IsFieldAttackedByBlackWithFieldEmptied(sf, sr, static_cast<uint8_t>(T))))
            c1 = 0;
        else if (a.WouldBlockadeStalemateBlack(tf, tr, attackers, nAttackers)) {
            c1 = 0;
            bRestart = !c.lf.m_bLoopRestarted;
        } else
            c1 = 1;

        // d compares the hold with the loop's value: 1 is won, -1 lost, 0 adds nothing. A loss
        // adds 1 to the main score and, against a black side without officers, 6 to the fine score
        // if White has two officers or a leading pawn. bHeld waives a loss, never a gain.
        const int d = c1 - (lf.m_bStopCount ? 1 : 0);
        const bool bHeld = d < 0 && !bBlackInCheck && !a.IsFieldAttackedByBlack(sf, sr) && a.IsFieldAttackedByWhite(sf, sr) &&
                           !a.CanBlackFigureMoveToField(sf, sr);
        if (!bHeld) {
            AddMain(m, -d);
            if (BlackOfficerCount(a) == 0 && (c.nf.m_cWhiteOfficers >= 2 || lf.m_cLeadingWhitePawn != NO_FIELD))
                AddFine(m, -6 * d);
        }

        if (lf.m_bStopCount && !lf.m_bStopAttack) {
            // Finds the next black pawn in field order on the board before the move. One below
            // field 24, so on rank 1 or 2, rules out the bonus; -1 means there is none and does
            // not.
            int above = -1;
            for (int s = T + 1; s < 64 && above < 0; ++s)
                if (IsBlackPawnFigure(c.node.m_cFields[s]))
                    above = s;
            const bool bLowPawnAbove = above >= 0 && above < 24;
            if (!bLowPawnAbove && a.IsFieldAttackedByWhite(tf, tr) && KingDistance(T, c.bk) > 2 &&
                !a.IsFieldAttackedByBlackExceptKing(tf, tr) && !a.CanBlackFigureMoveToField(tf, tr))
                AddMain(m, -2);
        }
    }

    const int wk0 = c.node.WhiteKingField(), wk1 = a.WhiteKingField();
    for (int i = 0; i < lf.m_SecondBlackPawns.m_cCount; ++i) {
        const int x = lf.m_SecondBlackPawns.m_cFields[i];
        const int d0 = FileRankDistance(wk0, x), d1 = FileRankDistance(wk1, x);
        // The approach to a covered pawn counts half, rounded toward zero: distances 5 and then 4
        // add 0 instead of -1. The rank limit is there because a covering pawn would stand one
        // rank higher, and rank 7 holds no pawns.
        const bool bCovered = RankOf(x) < 6 && a.m_cFigureCounts[COUNT_BLACK_PAWNS] != 0 &&
                              (CanBlackPawnTakeDiagonallyDown(a, x, -1) || CanBlackPawnTakeDiagonallyDown(a, x, 1));
        if (bCovered)
            AddFine(m, -((d0 - d1) / 2));
        else
            AddFine(m, d1 - d0);
    }
    return bRestart;
}

// Step 6: a check near the dangerous pawn on the 2nd rank.
void ScoreCheckNearPawn(TPawnRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    TChessboard& a = c.After();
    const int T = c.lf.m_cDangerousPawn, tf = FileOf(T), F = T - 8;
    const int q = a.FindCheckingWhiteFigure();
    // Without a single valid checker field there is nothing to rate. The check also earns nothing
    // if the black king can take an adjacent unprotected checker or another black figure attacks
    // it.
    if (q < 0 || q >= 64)
        return;
    uint8_t attacker;
    const bool bKingTakes = KingDistance(c.bk, q) == 1 && !a.IsFieldAttackedByWhite(FileOf(q), RankOf(q));
    if (bKingTakes || a.FindBlackAttackerOfField(FileOf(q), RankOf(q), &attacker))
        return;
    AddFine(m, -1);
    const uint8_t code = a.m_cFields[q];
    const bool bKnight = (code & FIGURE_TYPE_MASK) == FIGURE_KNIGHT;
    bool bCovers;
    if (bKnight) {
        const int df = std::abs(FileOf(q) - FileOf(F)), dr = std::abs(RankOf(q) - RankOf(F));
        bCovers = df * dr == 2;
    } else {
        // F is on rank 0 because the caller admits only a pawn on rank 1, so sharing the pawn's
        // file or rank 0 means sharing a line with F.
        const bool bLine = (code & FIGURE_ROOK) && (FileOf(q) == tf || RankOf(q) == 0);
        // A checker standing on the promotion field covers it whatever its kind.
        const bool bDiagonal = (code & FIGURE_BISHOP) && (q == F || OnDiagonal(q, F));
        bCovers = bLine || bDiagonal;
        if (bCovers && q != F) {
            // Pawn and king are removed on a scratch copy, since the pawn leaves its field when it
            // advances and the king may step out of the line. A rook on 36 thus covers field 4
            // past a pawn on 12 if 28 and 20 are empty.
            uint8_t fields[64];
            std::copy(a.m_cFields, a.m_cFields + 64, fields);
            fields[T] = 0;
            fields[c.bk] = 0;
            bCovers = IsLineEmptyBetween(fields, q, F);
        }
    }
    if (bCovers) {
        AddMain(m, -2);
        if (BlackOfficerCount(a) == 0)
            AddMain(m, -2);
    }
}

// The distance measure of the race rating: twice the larger plus the smaller axis distance.
int RaceDistance(int a, int b)
{
    // From field 0 to 19 the axes differ by 3 and 2, giving 2 * 3 + 2 = 8; three straight steps
    // give 6, three diagonal ones 9.
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return 2 * std::max(df, dr) + std::min(df, dr);
}

// Step 7: the black king's distance to the black pawns, before and after the move.
void ScoreRaceRating(TPawnRuleContext& c)
{
    TSecondScoringMove& m = c.move;
    const TSecondLoopFeatures& lf = c.lf;
    TChessboard& a = c.After();
    if (c.nf.m_bFirstRankRook) {
        const uint8_t leading = a.FindLeadingWhitePawn();
        // With no leading pawn the left side below is 9, which the king's rank can never exceed,
        // so the rating goes on. With a pawn on rank 6 it is 2, and a black king on rank 4 or
        // higher ends the step.
        const int wr = leading == NO_FIELD ? -1 : RankOf(leading);
        if (8 - wr < a.m_cBlackKingRank - 1)
            return;
    }
    const TSmallFieldSet& U = lf.m_ClassifiedBlackPawns;
    bool r1 = a.RateBlackKingDistanceToPawns(U) != 0;
    const bool r0 = lf.m_bRating;
    // A capture that seems to lose the rating is looked at again. Setting r1 makes d zero, so the
    // move then gets no race term; a king capture has to pass further tests for that.
    if (!r1 && r0 && m.IsCapture()) {
        if (m.m_cMovedFigure == WHITE_KING) {
            const uint8_t pair[2] = {m.m_cFrom, m.m_cTo};
            r1 = a.CanBlackKingReachFieldInTwo(m.m_cFrom) && KingDistance(a.WhiteKingField(), c.bk) >= 3 &&
                 a.RateBlackKingDistanceToPawnsAfterKingStep(U, pair);
        } else {
            r1 = true;
        }
    }
    const int d = (r1 ? 1 : 0) - (r0 ? 1 : 0);
    if (d == 0)
        return;
    // Without a dangerous pawn the lowest-ranked pawn of the set is used, the first one on a tie.
    // Testing the board after the move leaves out a pawn just captured.
    int u = lf.m_cDangerousPawn;
    if (u == NO_FIELD) {
        for (int i = 0; i < U.m_cCount; ++i) {
            const int s = U.m_cFields[i];
            if (IsBlackPawnFigure(a.m_cFields[s]) && (u == NO_FIELD || RankOf(s) < RankOf(u)))
                u = s;
        }
        if (u == NO_FIELD)
            return;
    }
    // As d is not 0 here, this picks the board on which the rating does not hold: the one before
    // the move for a gain, the one after it for a loss.
    const TChessboard& measured = r1 ? c.node : a;
    const int wa = RaceDistance(measured.WhiteKingField(), u), wb = RaceDistance(measured.BlackKingField(), u);
    // The order of the cases matters, as each assumes the earlier ones failed. With wb = 10, a wa
    // of 10 gives a main -8 * d, 7 a fine -20 * d and 6 a fine -4 * d, unless the rook-target or
    // capture case applies. A gain lowers the score by what a loss would add.
    if (wa >= wb)
        AddMain(m, -8 * d);
    else if (lf.m_cRookTargetFile != 0 && c.node.m_cWhiteKingRank < c.node.m_cBlackKingRank)
        AddFine(m, -d);
    else if (wa >= wb - 3)
        AddFine(m, -20 * d);
    else if (m.IsCapture() && KingDistance(m.m_cTo, c.bk) == 2)
        AddFine(m, -20 * d);
    else
        AddFine(m, -4 * d);
}

} // namespace

// Returns true when the caller should restart its scoring loop; the terms added to this move so
// far are not taken back here.
bool ScoreKingRuleAndBlackPawnRules(TSecondScoringNode& node, TSecondScoringMove& move)
{
    TPawnRuleContext c{*node.m_pBoard, *node.m_pFeatures, *node.m_pLoop, move, node.m_pBoard->BlackKingField()};
    // A locked position uses the king walk alone: other figures' moves get no term and no restart
    // is asked for.
    if (c.nf.m_cLockedPosition == 1) {
        if (move.m_cMovedFigure == WHITE_KING)
            ScoreLockedKingMove(c);
        return false;
    }
    bool bRestart = false;
    const int T = c.lf.m_cDangerousPawn;
    if (T != NO_FIELD && (c.After().m_cBlackKingCheck == -1 || c.nf.m_cPawnRaceClass != 0))
        bRestart = ScoreDangerousPawn(c);
    // The check and race-class conditions exclude those of the call above, so a move never passes
    // through both steps.
    if (T != NO_FIELD && c.After().m_cBlackKingCheck != -1 && c.nf.m_cPawnRaceClass == 0 && c.lf.m_bLineFigureFlag &&
        RankOf(T) == 1)
        ScoreCheckNearPawn(c);
    ScoreRaceRating(c);
    return bRestart;
}
