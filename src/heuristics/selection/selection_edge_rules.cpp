// How the selection holds the black king of a many-men position: on its edge (possibly not
// moving at all), within the extended edge, or surrounded; many choices are confirmed by trials.
#include "heuristics/selection/selection_rules.h"

#include <algorithm>
#include <cstdlib>

namespace selection {

namespace {

// The three ways of holding the king are bits of one set, so a single Off call can clear several
// joined with |, as section 3 does with EXTEDGE and SURROUNDED.
constexpr uint32_t EDGE = SH_KEEPKINGONTHEEDGE;
constexpr uint32_t EXTEDGE = SH_KEEPKINGWITHINEXTEDGE;
constexpr uint32_t SURROUNDED = SH_ASSERTBLACKKINGSURROUNDED;

// Gives -1, 0 or 1, which turns a file or rank difference into one step of a walk: 5 becomes 1, -3
// becomes -1.
int Sign(int n) { return (n > 0) - (n < 0); }

// Black men in the 5 x 5 box around the black king, the king left out.
int CountBlackMenInWideBox(const TChessboard& b)
{
    int n = 0;
    const int king = b.BlackKingField();
    // The clamps cut the box at the rim: a king on file 0 gets files 0 to 2, one on file 4 gets
    // files 2 to 6.
    for (int f = std::max(0, FileOf(king) - 2); f <= std::min(7, FileOf(king) + 2); ++f)
        for (int r = std::max(0, RankOf(king) - 2); r <= std::min(7, RankOf(king) + 2); ++r)
            n += FieldOf(f, r) != king && (b.m_cFields[FieldOf(f, r)] & FIGURE_BLACK) != 0;
    return n;
}

int CountBlackMenNextToBlackKing(const TChessboard& b)
{
    int n = 0;
    for (const uint8_t s : KING_NEIGHBOURS[b.BlackKingField()])
        n += (b.m_cFields[s] & FIGURE_BLACK) != 0;
    return n;
}

// A free line leads from the white queen to a field next to the black king.
bool HasQueenFreeLineToBlackKing(const TChessboard& b, int queen)
{
    const int king = b.BlackKingField();
    const int df = FileOf(king) - FileOf(queen), dr = RankOf(king) - RankOf(queen);
    // Steps away from the queen until it meets the king, a field next to him, an occupied field or
    // the rim.
    auto walk = [&](int sf, int sr) {
        // With dr equal to 0, Sign gives the step 0, 0, which would test the queen's own field
        // instead of a line.
        if (!sf && !sr)
            return false;
        for (int f = FileOf(queen) + sf, r = RankOf(queen) + sr; IsOnBoard(f, r); f += sf, r += sr) {
            const int s = FieldOf(f, r);
            // The king comes first on the line only when the queen already stands next to him;
            // from farther off a neighbour field is met before.
            if (s == king)
                return false;
            // Tested before the occupied check, so a man standing on the field next to the king
            // does not close the line.
            if (KingDistance(s, king) == 1)
                return true;
            if (b.m_cFields[s])
                return false;
        }
        return false;
    };
    // One file of difference is enough, since the line then passes beside the king: a queen on
    // file 3, rank 0 and a king on file 4, rank 7 meet the condition at rank 6.
    if (std::abs(df) <= 1 && walk(0, Sign(dr)))
        return true;
    if (std::abs(dr) <= 1 && walk(Sign(df), 0))
        return true;
    // A diagonal passes next to the king if the differences are at most 2 apart: with 5 and 3 the
    // fourth step lands one field from him, with 5 and 2 no step does.
    return std::abs(std::abs(df) - std::abs(dr)) < 3 && df && dr && walk(Sign(df), Sign(dr));
}

} // namespace

// The sections build on each other: each sees the bits and flags left by the ones before. The
// strict edge has two parts, the EDGE bit and m_bDontLetBlackKingMove, and several rules clear the
// flag but keep the bit.
void TSelection::EdgeRules()
{
    // Read once and used down to section 4, so the black king must be back on this field after
    // every trial.
    const int king = BlackKingField();
    const uint16_t plies = b.m_shPliesLeft;
    // 1. King off the edge with little room.
    if (e >= 1 && !(trialMark && bQ > 0) && (f <= 1 || (f == 2 && b.CountUnattackedSecondRingFields() <= 3))) {
        TSmallFieldSet guard;
        b.FindVulnerableSoleGuardOfBlackKingZone(guard);
        if (guard.m_cCount == 0) {
            // The trial stands last in the condition, so it runs only from 9 plies on and after
            // the safe-move test.
            if (plies >= 9 && b.HasBlackFigureSafeMove() == 0 && b.RunStrictEdgeTrial(&cache)) {
                On(EDGE);
                c.m_Heuristics.m_bDontLetBlackKingMove = 1;
                c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 1;
                // E at 0 protects the chosen edge: the swaps to SURROUNDED in 4.1, in 4.5 and
                // after the loop leave an EDGE alone unless E is 1.
                E = 0;
                // The entry condition lets f be 2 at most. With 0 neither line applies, with 1
                // only the later swap is allowed, with 2 SURROUNDED is dropped as well.
                if (f > 0)
                    c.m_Control.m_bEdgeSwapToSurroundedAllowed = 1;
                if (f >= 2)
                    Off(SURROUNDED);
            } else if (f == 0) {
                const int nb = b.CountBlackFiguresNextToBlackKing();
                const int na = b.CountWhiteAttackedNeighbourFields(b.m_cBlackKingFile, b.m_cBlackKingRank);
                if (nb <= 2 || na >= 7) {
                    TSmallFieldSet guards, heavy, reaching;
                    b.CollectWhiteGuardsOfBlackKingZone(guards);
                    TChessboard::FilterRookAndQueenFields(b, heavy, guards);
                    int reach = 0;
                    // With fewer than two heavy fields reach stays 0, and since the test below
                    // asks for 2, the filter call is made only where it can matter.
                    if (heavy.m_cCount >= 2) {
                        b.FilterFieldsReachingBlackKingZone(reaching, heavy);
                        reach = reaching.m_cCount;
                    }
                    const int m = b.IsBlackKingCagedByPawns() ? 1 : 0;
                    // The pawn cage counts as one in the first sum and as two in the second. With
                    // m 1 and wN 1 alone the sums are 2 and 3, so a safe white move is still
                    // needed.
                    if (m + wN >= 2 &&
                        (wN + wR + wQ + wB + 2 * m >= 4 || wR + wQ > 0 || b.HasWhiteSafeMove() || b.HasWhiteSafeFigureMove())) {
                        // With nb at most 2 and no more than eight neighbour fields the sum ends
                        // at 10, so without the cage 11 needs the other way in, for example nb 4
                        // and na 7.
                        bool bStrong = m > 0 || nb + na >= 11;
                        if (!bStrong && guards.m_cCount >= 5 && reach >= 2) {
                            TSmallFieldSet lines;
                            b.CollectWhiteLineGuardsOfBlackKingZone(lines);
                            bStrong = lines.m_cCount >= 4;
                        }
                        // Without trialMark the switch is made on the counts alone; with it the
                        // trial has to confirm.
                        if (bStrong && (!trialMark || TrialEdgePromo(true, false, false)))
                            SwitchEdgeStrict();
                        const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
                        // The pawn pair below the king: a blocked pawn is one of the pair too.
                        if (guards.m_cCount >= 2 && kr >= 4 && IsWhitePawnFigure(b.m_cFields[FieldOf(kf, kr - 2)])) {
                            // The lower file is tried first. A missing or attacked pawn moves on
                            // to the other side, while the first pair that Black does not attack
                            // ends the search, whether or not the edge is switched.
                            for (int side = -1; side <= 1; side += 2) {
                                const int sf = kf + side;
                                if (!IsOnBoard(sf, kr - 2) || !IsWhitePawnFigure(b.m_cFields[FieldOf(sf, kr - 2)]))
                                    continue;
                                uint8_t attacker[2];
                                if (b.FindBlackAttackerOfFieldInclKing(kf, kr - 2, attacker) ||
                                    b.FindBlackAttackerOfFieldInclKing(sf, kr - 2, attacker))
                                    continue;
                                if (!b.CanBlackTakeAnyField(guards) && (!trialMark || TrialEdgePromo(true, false, false)))
                                    SwitchEdgeStrict();
                                break;
                            }
                        }
                    }
                }
            }
        }
    }

    // 2. Few flights.
    if (!Has(EDGE) && f <= 1) {
        if (wQ >= 2)
            SwitchEdgeStrict();
        // The tests of this section repeat !Has(EDGE), so once a rule has set the bit the later
        // ones, with their costlier board questions, are skipped.
        if (!Has(EDGE) && AllBlackFiguresBlocked() && c.m_Control.m_cRootMovableBlackFigures >= 2 && !problem.HasMoveMapEntries()) {
            On(EDGE);
            c.m_Heuristics.m_bDontLetBlackKingMove = 1;
            if (TrialEdge(true, c.m_Heuristics.m_bDontLetBlackKingMoveExceptions != 0)) {
                E = 0;
                Off(SURROUNDED);
            } else {
                Off(EDGE);
            }
        }
        if (!Has(EDGE) && f == 0 && Mb >= Mw && b.SumBlockedFiguresAttackingField(static_cast<uint8_t>(king)) >= 5 &&
            b.CountBlackMenWithSafeNonMatingMoves() <= 2)
            SwitchEdgeStrict();
        // The division drops the fraction: Mw 21 gives 63 / 2 = 31, so Mb must be at least 32. The
        // next rule asks for 43 at the same Mw.
        if (!Has(EDGE) && Mw >= 21 && (3 * Mw) / 2 < Mb && f == 0 && b.HasQuietMateThreatMove())
            SwitchEdgeStrict();
        if (!Has(EDGE) && 2 * Mw < Mb && f == 0 && b.HasBlackDisruptingReply(false))
            SwitchEdgeStrict();
    }

    // 3. Edge or virtual edge.
    const bool R = b.IsBlackKingOnVirtualEdge();
    if ((e == 0 || R) && (Qs + wR < 3 || !b.CanWhiteHeavyFigureReachBlackKingZone() || b.IsBlackKingNearOwnLowPawn())) {
        On(EDGE);
        // A black figure en prise raises the limit from 2 to 3, so a count of two is then already
        // low enough to bring the strict trial.
        const int h = 2 + (b.IsBlackFigureEnPrise(false) ? 1 : 0);
        // Stays false also when no strict trial is run, so a strict flag left by sections 1 and 2
        // is cleared below unless a trial confirms it here.
        bool bStrictKept = false;
        if (BlackKingInCorner() || (T ? 1 : 0) + QRs > 0 || b.CountUnblockableBlackFigures() < h ||
            b.CountBlackMenWithMovesAvoidingMateInOne() < h || problem.HasMoveMapEntries()) {
            c.m_Heuristics.m_bDontLetBlackKingMove = 1;
            if (TrialEdge(true, c.m_Heuristics.m_bDontLetBlackKingMoveExceptions != 0)) {
                bStrictKept = true;
            } else if (plies >= 9 && b.HasBlackFigureSafeMove() == 0 && b.RunStrictEdgeTrial(&cache)) {
                c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 1;
                bStrictKept = true;
            }
        }
        if (!bStrictKept)
            c.m_Heuristics.m_bDontLetBlackKingMove = 0;
        // With e >= 1 this point is reached through the virtual edge only, and there EDGE is kept
        // in its strict form or not at all.
        if (e >= 1 && !c.m_Heuristics.m_bDontLetBlackKingMove) {
            Off(EDGE);
        } else {
            Off(EXTEDGE | SURROUNDED);
            if (!c.m_Heuristics.m_bDontLetBlackKingMove && plies >= 9 && Flights() < 2 && b.HasBlackFigureSafeMove() == 0) {
                c.m_Heuristics.m_bDontLetBlackKingMove = 1;
                c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 1;
            }
        }
    }

    // 4, 5. The edge loop: a second turn when the key white figure spoils the strict edge.
    for (int turn = 1; turn <= 2; ++turn) {
        // Asked again in each turn. The second turn comes only after the strict edge failed its
        // trial with the key white figure, and the rules below then judge with the flag cleared.
        const int walled = b.IsBlackKingWalledByOwnMen() ? 1 : 0;
        bool bBlackKingNear = false;
        // 4.1
        if (e >= 1 && !b.HasWhitePassedPawn(&bBlackKingNear)) {
            // walled widens the rook allowance by one: with Qs 0 and wN + wB at most 2, wR 2
            // passes when walled is 1 and fails when it is 0.
            if ((Qs + wR == 0 && wN + wB <= 3) || (Qs == 0 && wR <= walled + 1 && wN + wB <= 2)) {
                // GO_V leaves EDGE and SURROUNDED as they are. GO_IV goes straight to the swap,
                // past SH_DONTLOSEANYFIGURES. GO_III only skips the wide-box pawn test and then
                // rejoins GO_ON.
                enum { GO_III, GO_IV, GO_V, GO_ON } go = GO_ON;
                if (QRs <= 1) {
                    if (bR + bQ < 2) {
                        // The pawns asked for fall as Ws grows: 3 for Ws 2, 2 for Ws 3, none from
                        // Ws 5 on.
                        if (Ws == 1)
                            go = GO_III;
                        else if (f == 0 && b.CountWhitePawnsInBlackKingBox() >= 3 - std::max(Ws - 2, 0))
                            go = GO_IV;
                    }
                    if (go == GO_ON && Ws >= 3 && Dkk <= 3 && b.CountWhitePawnsInWideBlackKingBox() >= 4 &&
                        b.HasProtectedWhitePawnNextToBlackKing())
                        go = f >= 3 ? GO_V : GO_IV;
                    if (go == GO_ON || go == GO_III) {
                        if (A == 0)
                            On(SH_DONTLOSEANYFIGURES);
                        go = GO_ON;
                    }
                }
                if (go == GO_ON && f >= 3)
                    go = GO_V;
                if (go != GO_V && (!Has(EDGE) || E == 1)) {
                    Off(EDGE);
                    On(SURROUNDED);
                }
                if (bP > 0)
                    On(SH_DONTLETPROMOTEDQUEENMOVE);
            } else if (!Has(EDGE) || E == 1) {
                // Both must hold to spare the edge when f is below 3. With wN + wB 5, no queens,
                // rooks or wall and three black figures, 0 + 3 - 0 + 1 = 4 is below 5 and the edge
                // stays; a fourth black figure makes it 5 and the swap follows.
                const bool bHeavy = Qs + wR > 0 || wN + wB >= 5;
                const bool bStrong = Qs > 0 || wR > walled + 1 ||
                                     (wN + wB >= 4 && walled + BlackFigures() - wR + 1 < wN + wB);
                if (!(bHeavy && bStrong) && f < 3) {
                    Off(EDGE);
                    On(SURROUNDED);
                }
            }
        }
        // 4.2 Distant kings.
        if (e >= 1 && Dkk >= 5 && Ws == 2 && wP == 0 && A == 0 && wN == 1 && wQ == 1 && CountBlackMenNextToBlackKing(b) < 2 &&
            walled == 0 && (3 * Mw) / 2 < Mb)
            On(SH_DONTLOSEANYFIGURES);
        // 4.3 A heavy figure and a pawn about to promote.
        trialMark = false;
        if (Dkk <= 3 && WhiteFigures() == 1 && wQ + wR == 1) {
            bool bAdvanced = false;
            // A blocked pawn there still promotes by taking.
            for (int s = 48; s < 64 && !bAdvanced; ++s)
                bAdvanced = IsWhitePawnFigure(b.m_cFields[s]);
            if (bAdvanced && !(wP >= 3 || Mw >= Mb)) {
                // Not final for SURROUNDED: 4.5 and 4.6 can set it again in the same turn.
                Off(EDGE | EXTEDGE | SH_SAVEQUEENROOK | SH_DONTLETBLACKQUEENCHECKTWICE | SURROUNDED);
                On(SH_DONTLOSEANYFIGURES);
                c.m_Heuristics.m_cDontLoseAnyFiguresPawns = 2;
                // The late rules read this mark too: it keeps out their extended-edge trial one
                // line from the edge and their fallback to the surrounded king.
                trialMark = true;
                problem.m_bSafeMode = 1;
            }
        }
        // 4.4 Re-judging E.
        if (E == 1) {
            const int figuresOnBoard = Fw + Fb;
            const int promotes = wP > 0 && b.CanWhitePromoteSafely() ? 1 : 0;
            // One reason is enough. No line of this method sets E back to 1, so the protection
            // lasts through the second turn and the rules after the loop.
            if ((f == 0 && b.m_cBlackKingRank == 0 && b.CountBlackPawnsNearBlackKing(1) >= 3) || R || figuresOnBoard < 7 ||
                (Mb >= 2 * Mw && wQ + wR > 0 && b.CountBlockedBlackQueens() == bQ) ||
                (BlackKingInCorner() && WhiteFigures() >= 4 && b.DoesWhiteLineFigureCutOffBlackKing() &&
                 b.CountWhiteFiguresNearBlackKing(4) < 2) ||
                b.GetFlightsAfterExchange() == 0 ||
                (Mw < Mb && promotes + wQ + wR + wB < 2 && WhiteFigures() < 4 && b.CountWhitePiecesControllingBlackKingZone() < 3))
                E = 0;
        }
        // 4.5 Surrounded king.
        if (Mb + 1 >= Mw && f < 5 && c.m_Control.m_cRootMovableBlackFigures >= 2 && b.CountBlackRooksGuardingWhiteKingZone() < 2) {
            if (e >= 1) {
                if (!Has(SH_SINGLEQUEENMATE) && (!Has(EDGE) || E == 1) &&
                    !(WhiteFigures() <= 1 && WhiteFigures() + wP <= 4 && Flights() >= 3)) {
                    Off(EDGE);
                    On(SURROUNDED);
                }
            } else if (E == 1 && f < 4 && !b.IsBlackKingWalledIn()) {
                const int unblockedHeavy = bQ + bR - b.CountBlockedBlackQueens() - b.CountBlockedBlackRooks();
                // With Ws below 3 the edge is kept unless QRs is 2 and Black has either fewer than
                // two unblocked heavy figures or at least two figures with safe moves.
                const bool bKeep = (Ws < 3 && (QRs != 2 || (unblockedHeavy >= 2 && b.CountBlackFiguresWithSafeMoves() < 2))) ||
                                   (Ws >= 3 && QRs == 0 && b.CountFreeBlackKingSecondRingFields(2) != 0);
                if (!bKeep && !(CountBlackMenInWideBox(b) == 0 && b.CountWhiteFiguresControllingBlackKingZone() >= 3)) {
                    // S means surrounded, F means the edge without its strict flag. The first rule
                    // to decide wins, and NEXT left over at the end is treated like S.
                    enum { S, F, NEXT } outcome = NEXT;
                    if (wR >= 2 && wQ + wB + wN == 0 && Mw < Mb)
                        outcome = F;
                    if (outcome == NEXT && wQ >= 2)
                        outcome = S;
                    if (outcome == NEXT && wQ == 1) {
                        // The stored queen field is used only if the figure lists are valid and it
                        // lies on the board; otherwise the scan below puts the same question to
                        // the board itself.
                        if (b.m_bWhiteFigureListsValid && b.m_cWhiteQueen < 64) {
                            const int queen = b.m_cWhiteQueen;
                            if (KingDistance(queen, king) <= 2 || HasQueenFreeLineToBlackKing(b, queen))
                                outcome = S;
                        } else {
                            for (int s = 0; s < 64 && outcome == NEXT; ++s)
                                if (b.m_cFields[s] == WHITE_QUEEN && (KingDistance(s, king) <= 2 || HasQueenFreeLineToBlackKing(b, s)))
                                    outcome = S;
                        }
                    }
                    if (outcome == NEXT) {
                        // Remains NO_FIELD when White has no queen, and is passed on in that form.
                        uint8_t queen = NO_FIELD;
                        for (int s = 0; s < 64 && queen == NO_FIELD; ++s)
                            if (b.m_cFields[s] == WHITE_QUEEN)
                                queen = static_cast<uint8_t>(s);
                        if (b.CanWhiteReachBlackKingNeighbourhood(queen))
                            outcome = S;
                    }
                    if (outcome == NEXT && b.CountWhitePiecesControllingBlackKingZone() < 2 && Flights() >= 3 &&
                        CountBlackMenNextToBlackKing(b) >= 2) {
                        int inner = 0;
                        for (const uint8_t s : KING_NEIGHBOURS[king]) {
                            const int sf = FileOf(s), sr = RankOf(s);
                            if (sf == 0 || sf == 7 || sr == 0 || sr == 7 || (b.m_cFields[s] & FIGURE_BLACK))
                                continue;
                            // The king is lifted for the attack test because he would shield the
                            // field behind him: with a white rook on his file, the next field
                            // along it would look free although he could not step there.
                            TFieldRestore lifted(b, static_cast<uint8_t>(king), 0);
                            inner += !b.IsFieldAttackedByWhite(sf, sr);
                        }
                        if (inner >= 2)
                            outcome = S;
                    }
                    if (outcome == NEXT &&
                        ((b.CountFreeFieldsTwoFromBlackKing() >= 4 && !Has(SH_FINDFORCEDMATE)) || b.CountBlackPawnsNearBlackKing(1) >= 4))
                        outcome = F;
                    if (outcome == NEXT && Dkk >= 5) {
                        TSmallFieldSet attackers, defenders;
                        b.CollectWhiteFiguresAttackingBlackKingZone(attackers);
                        b.AddWhiteFiguresWithLegalMoves(attackers);
                        if (attackers.m_cCount >= 3 && b.ListBlackFiguresDefendingBlackKingZone(defenders) == 0)
                            outcome = F;
                    }
                    if (outcome != F) {
                        Off(EDGE | EXTEDGE);
                        On(SURROUNDED);
                    } else {
                        c.m_Heuristics.m_bDontLetBlackKingMove = 0;
                    }
                }
            }
        }
        // 4.6
        if (!Has(EDGE) && !Has(EXTEDGE) && f < 2)
            On(SURROUNDED);

        // 5. End of a turn.
        if (plies < 9)
            break;
        // Chosen only now, so that the trial below judges the edge together with the key figure.
        if (menB >= 3 || f > 0)
            b.SelectKeyWhiteFigure();
        if (!(Has(SH_KEYWHITEFIGURE) && Has(EDGE) && c.m_Heuristics.m_bDontLetBlackKingMove))
            break;
        if (TrialEdgePromo(true, c.m_Heuristics.m_bDontLetBlackKingMoveExceptions != 0, false))
            break;
        // The failed trial costs the strict flag, and with e >= 1 the edge itself, before the next
        // turn starts.
        c.m_Heuristics.m_bDontLetBlackKingMove = 0;
        if (e >= 1)
            Off(EDGE);
    }

    // 6. After the loop.
    if (Has(SH_KEYWHITEFIGURE) && Has(SURROUNDED)) {
        const uint8_t key = c.m_Heuristics.m_cKeyWhiteFigureField;
        // The limit of 64 guards the board access. A key rook on the same rim line as the king,
        // say both on file 0, brings the edge back.
        if (key < 64 && b.m_cFields[key] == WHITE_ROOK &&
            ((FileOf(key) == b.m_cBlackKingFile && (FileOf(key) == 0 || FileOf(key) == 7)) ||
             (RankOf(key) == b.m_cBlackKingRank && (RankOf(key) == 0 || RankOf(key) == 7)))) {
            Off(SURROUNDED);
            On(EDGE);
        }
    }
    // Stands after the rook rule, so a position just returned to the edge keeps
    // SH_DONTRECEDEBLACKKING.
    if (Has(SURROUNDED))
        Off(SH_DONTRECEDEBLACKKING);
    if (e == 0 && Has(EDGE) && !BlackKingInCorner()) {
        // A key figure is left out of the count when White has no queen or rook: Ws 4 becomes 3,
        // which is below 4 and keeps the edge.
        const int w = Ws - ((Has(SH_KEYWHITEFIGURE) && wQ + wR == 0) ? 1 : 0);
        if (!(w < 4 || f >= 3 || E == 0 || b.IsOnlyMovableBlackFigureHeavyWithKingBoxed())) {
            const int zone = b.CountWhiteFiguresControllingBlackKingZone();
            const bool bQuiet = bQ + bR == 0 && zone < 3 && 3 * Mb >= Mw && (!b.HasWhiteMoveWithForcedMateInOne() || wQ + wR < 2);
            if (!bQuiet) {
                // With no black man in the wide box and at least three white figures controlling
                // the zone, the edge stays but loses its strict flag.
                if (CountBlackMenInWideBox(b) > 0 || zone < 3) {
                    On(SURROUNDED);
                    Off(EDGE);
                } else {
                    c.m_Heuristics.m_bDontLetBlackKingMove = 0;
                }
            }
        }
    }
    if (f == 0 && QRs < 3 && !Has(EDGE) && !Has(EXTEDGE))
        On(SURROUNDED);
    // Comes after the last change of bits and flags, so a new rule for this method belongs above
    // it.
    Rekey();
}

} // namespace selection
