// The edge rules of the cut-off test: the black king kept on the edge (in the strict form it may
// not move at all), and kept within the two outer lines. Both hand a line that leaves the edge
// on for a few plies with a deferred check when the relaxation allows it.
#include "heuristics/cut_off_rules.h"

#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/probes/probes_internal.h"
#include "problems/chess_problem.h"
#include "search/probe_searches.h"

#include <algorithm>

using namespace probes;

namespace {

// The board k plies back (0 the node itself), or null.
const TChessboard* Back(const TChessboard& b, int k)
{
    // Stops early with null when the line has fewer than k earlier boards, so callers must test
    // the result before they read it.
    const TChessboard* p = &b;
    while (p && k-- > 0)
        p = p->m_pPrevious;
    return p;
}

// The figure the move into Back(k) captured; 0 when it captured nothing or a board is missing.
uint8_t CapturedInto(const TChessboard& b, int k)
{
    // The captured figure is not stored with the move. It is read from the to-field on the board
    // before the move, so both boards are needed. The mask keeps the index within 0..63.
    const TChessboard* into = Back(b, k);
    const TChessboard* before = into ? into->m_pPrevious : nullptr;
    if (!before)
        return 0;
    return before->m_cFields[into->m_LastMove.m_cTo & 63];
}

// The four fields diagonally next to a corner: b2, g2, b7 and g7. Files and ranks count from 0, so
// b2 has file 1 and rank 1.
bool IsCornerAdjacent(int field)
{
    const int f = FileOf(field), r = RankOf(field);
    return (f == 1 || f == 6) && (r == 1 || r == 6);
}

bool IsInside(int field)
{
    const int f = FileOf(field), r = RankOf(field);
    return f >= 1 && f <= 6 && r >= 1 && r <= 6;
}

// A white pawn on the seventh rank steps or takes onto the eighth without the new figure being
// taken at once. A queen promoted earlier proves nothing about the pawns left.
bool PromotionScanFindsPawn(TChessboard& b) { return b.CanSeventhRankPawnPromoteSafely(); }

// The same idea one line further in: c3, f3, c6 and f6, the corners of the inner 4x4 block.
bool IsExtendedCorner(int field)
{
    const int f = FileOf(field), r = RankOf(field);
    return (f == 2 || f == 5) && (r == 2 || r == 5);
}

// White to move, not in check, no seventh-rank pawn promoting: a sixth-rank pawn runs through,
// either because its two fields ahead are White's and Black guards neither, or because one of
// its steps to the seventh rank cannot be stopped short of the eighth nor answered by a check.
bool CanSixthRankPawnRunThrough(TChessboard& b)
{
    // The run takes a white step, a black reply and the promotion, so it cannot fit into one ply.
    if (b.m_shPliesLeft == 1)
        return false;
    for (int p = 40; p < 64; ++p) {
        if (!IsWhitePawnFigure(b.m_cFields[p]))
            continue;
        // The scan goes upward, so every sixth-rank pawn (40 to 47) has been tried before a pawn
        // on 48 or above ends it. Seventh-rank pawns were already judged by the caller's promotion
        // scan.
        if (p >= 48)
            return false;
        const int f = FileOf(p);
        const int seventh = p + 8, eighth = p + 16;
        // A king on the eighth rank on a neighbouring file touches both fields ahead of the pawn.
        // White must therefore cover both, or the king could take the pawn on its way. A pawn
        // pinned to its own king is left out.
        if (b.m_cBlackKingRank == 7 && std::abs(b.m_cBlackKingFile - f) == 1 && !b.IsFieldPinnedToWhiteKing(f, RankOf(p))) {
            bool bHolds;
            {
                // The attacks are counted with the pawn off its field, so a rook or queen behind
                // it on the file also counts as cover for the two fields. The block ends the lift
                // before the pawn's steps are tried.
                TLiftedFigure lifted(b, static_cast<uint8_t>(p));
                uint8_t attacker;
                bHolds = b.IsFieldAttackedByWhite(f, 6) && b.IsFieldAttackedByWhite(f, 7) &&
                         !b.FindBlackAttackerOfFieldWithPinFlag(f, 6, &attacker) && !b.FindBlackAttackerOfFieldWithPinFlag(f, 7, &attacker);
            }
            if (bHolds)
                return true;
        }
        // At most three steps: two captures and the push. Each needs the field beyond it empty,
        // because the pawn has to go straight on from there.
        int targets[3];
        int count = 0;
        // The file test keeps seventh - 1 from wrapping round to the h-file of the rank below.
        if (f > 0 && IsBlackCode(b.m_cFields[seventh - 1]) && b.m_cFields[eighth - 1] == 0)
            targets[count++] = seventh - 1;
        if (f < 7 && IsBlackCode(b.m_cFields[seventh + 1]) && b.m_cFields[eighth + 1] == 0)
            targets[count++] = seventh + 1;
        // A blocked pawn keeps its captures only.
        if (b.m_cFields[p] == WHITE_PAWN && b.m_cFields[seventh] == 0 && b.m_cFields[eighth] == 0)
            targets[count++] = seventh;
        for (int i = 0; i < count; ++i) {
            const int to = targets[i];
            if (b.IsFieldAttackedByBlack(FileOf(to), RankOf(to)))
                continue;
            TChessboard* after = b.CopyToNextSlot();
            TMove move{static_cast<uint8_t>(p), static_cast<uint8_t>(to), 0, 0};
            if (!after->MakeWhiteMove(move))
                continue;
            // Tested on the board after the step: Black may neither guard the promotion field, nor
            // put a figure on it, nor win time with a check. A pawn going from 43 to 51 needs
            // field 59 free of all this.
            const int ahead = to + 8;
            if (!after->IsFieldAttackedByBlack(FileOf(ahead), RankOf(ahead)) && !after->CanBlackFigureMoveToField(FileOf(ahead), RankOf(ahead)) &&
                !after->CanBlackGiveCheck())
                return true;
        }
    }
    return false;
}

// Black to move: every legal Black move (and at least one) lets White promote safely.
bool DoAllBlackMovesAllowPromotion(TChessboard& b)
{
    if (b.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
        return false;
    TMove moves[LIST_SIZE];
    int count = 0;
    if (b.m_cBlackKingCheck != -1)
        count = b.GenerateBlackCheckReplies(moves);
    else
        for (int s = 0; s < 64 && count < MAX_MOVES; ++s)
            if (IsBlackCode(b.m_cFields[s]))
                count += b.GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves + count);
    return TestBlackReplies(b, moves, static_cast<uint8_t>(count),
                            [](TChessboard& after, const TMove&) { return after.CanWhitePromoteSafely(); }) > 0;
}

// White is about to promote: the balance of captured figures may count one more.
bool IsPromotionAboutToHappen(TChessboard& b)
{
    // With Black to move, each reply has to allow the promotion. With White to move, one way to
    // promote is enough.
    if (!b.IsWhiteToMove())
        return DoAllBlackMovesAllowPromotion(b);
    if (PromotionScanFindsPawn(b))
        return true;
    // The sixth-rank run assumes that White is free to push, so a white king in check gets the
    // plain pawn test instead and never reaches it.
    if (b.m_cWhiteKingCheck != -1)
        return b.HasPromotableWhitePawn();
    return CanSixthRankPawnRunThrough(b);
}

int WhiteMajorCount(const TChessboard& b)
{
    return b.m_cFigureCounts[COUNT_WHITE_QUEENS] + b.m_cFigureCounts[COUNT_WHITE_ROOKS];
}

uint8_t CountWhiteBishopsApproachingBlackKing(const TChessboard& b)
{
    // The comparison and the approach test together give 0 or 1, which is added to the count for
    // each field.
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s)
        n += b.m_cFields[s] == WHITE_BISHOP && b.CanWhiteFigureApproachBlackKing(static_cast<uint8_t>(s));
    return n;
}

// The queens approach the king in numbers (3, or 2 with two approaching bishops).
bool DoWhiteFiguresCloseIn(const TChessboard& b)
{
    const uint8_t queens = b.IsWhiteQueenNearBlackKing();
    return queens >= 3 || (queens == 2 && CountWhiteBishopsApproachingBlackKing(b) >= 2);
}

// The previous move captured a black figure that was not a pawn already standing there four
// plies back, and either the line is young or the move two back took nothing (or, under the sea
// snake, a pawn).
bool IsRecentExchange(const TChessboard& b, bool bSeaSnakePawn)
{
    const uint8_t captured = CapturedInto(b, 1);
    if (!(captured & FIGURE_BLACK))
        return false;
    if (IsBlackPawnFigure(captured)) {
        // b1 needs no null test: a captured figure can be reported only when Back(1) and the board
        // before it exist.
        const TChessboard* b1 = Back(b, 1);
        const TChessboard* b4 = Back(b, 4);
        if (b4 && Back(b, 3) && b4->m_cFields[b1->m_LastMove.m_cTo & 63] == captured)
            return false;
    }
    const uint8_t twoBack = CapturedInto(b, 2);
    // Young means fewer than three plies played. With 9 plies at the root and 7 left, 2 have been
    // played, and the exchange counts whatever was taken two back.
    return b.m_shPliesAtRoot - b.m_shPliesLeft < 3 || twoBack == 0 || (bSeaSnakePawn && (IsWhitePawnFigure(twoBack) || IsBlackPawnFigure(twoBack)));
}

// Back(1) checked the black king, the last move did not take the checker, and no black figure
// but the king covers its to-field: the move interposed. True when that interposition stands
// (the king not next to it, or no white figure takes on it once the checker is gone).
bool IsInterpositionAtCheck(TChessboard& b, const TChessboard* b1)
{
    // Callers use this only when the last move was not the king's. After a king move the to-field
    // is the king's own, the distance is 0, and stepping out of check would pass as an
    // interposition.
    const int to = b.m_LastMove.m_cTo & 63;
    if (!b1 || b1->m_cBlackKingCheck == -1 || b1->m_cBlackKingCheck == to)
        return false;
    if (b.IsFieldAttackedByBlackExceptKing(FileOf(to), RankOf(to)))
        return false;
    if (KingDistance(b.BlackKingField(), to) != 1)
        return true;
    bool bAttacker;
    {
        // The checker is lifted so that it does not count as the taker itself. What is asked is
        // whether another white figure, the king included, hits the interposed one through or
        // beside it.
        TLiftedFigure lifted(b, static_cast<uint8_t>(b1->m_cBlackKingCheck));
        uint8_t attacker;
        bAttacker = b.FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(to), RankOf(to), &attacker);
    }
    return !bAttacker;
}

bool MateInFiveCapped(TChessboard& b)
{
    // A mate in n moves takes 2n - 1 plies, which gives the caps in these four helpers: 9 for five
    // moves, 5 for three and 3 for two.
    return ProbeMateWithinPlies(b, 9, [](TChessboard& c) { return c.HasWhiteMateInFive(); });
}
bool MateInThreeSelectiveCapped(TChessboard& b)
{
    return ProbeMateWithinPlies(b, 5, [](TChessboard& c) { return c.HasWhiteMateInThreeSelective(); });
}
bool MateInThreeCapped(TChessboard& b)
{
    return ProbeMateWithinPlies(b, 5, [](TChessboard& c) { return c.HasWhiteMateInThree(); });
}
bool MateInTwoBySingleReplyCheckCapped(TChessboard& b)
{
    return ProbeMateWithinPlies(b, 3, [](TChessboard& c) { return c.HasWhiteMateInTwoBySingleReplyCheck(); });
}

// A failed mate search here means doubtful, never go on, so a rule that ends in this call cannot
// let the line pass.
int8_t AcceptIf(bool bMate) { return bMate ? RULE_ACCEPT : RULE_DOUBTFUL; }

// Marks the reply for the deferred check and sets the deadline. Without a reply nothing is
// marked; the edge rule then leaves the deadline alone too, the extended-edge rule still sets it.
void ArmDeferredCheck(TChessboard& b, TMove* move, TAnalysisContext& c, bool bDeadlineWithoutMove = false)
{
    // The flag is or-ed into the promotion byte, so the figure type held there stays readable
    // through FIGURE_TYPE_MASK.
    if (move)
        move->m_cPromotion |= MOVE_FLAG_DEFERRED_CHECK;
    else if (!bDeadlineWithoutMove)
        return;
    // Each deferred move costs two plies. With 9 plies left and a deferral of 2 the deadline is 5:
    // the line runs on while 5 or more are left and becomes doubtful at 4. The deadline never
    // falls below 1.
    c.m_BlackMoves.m_shRelaxEdgeDeferMoves = static_cast<uint16_t>(std::max(1, b.m_shPliesLeft - 2 * c.m_BlackMoves.m_shRelaxEdgeDeferCheck));
}

// With balance changes ruled out (no black piece left, no white pawn near enough to promote
// within the deferral) the deferral can only delay the cut.
bool IsDeferralHopeless(const TChessboard& b, const TAnalysisContext& c)
{
    if (!c.m_Control.m_bSkipDeferCheckIfBalanceChangeImpossible || BlackOfficers(b) != 0)
        return false;
    // Must come before the rank test, which needs a pawn to look at.
    if (b.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
        return true;
    // Ranks count from 0. With a deferral of 2 the limit is 5, so a foremost pawn on the sixth
    // rank or beyond keeps the deferral worthwhile, while one on the fifth does not.
    return RankOf(b.GetMostAdvancedWhitePawnField()) < 7 - c.m_BlackMoves.m_shRelaxEdgeDeferCheck;
}

} // namespace

// The quiet test comes first and can only let the line go on. Accept and doubtful verdicts come
// from the full rule alone.
template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KingOnTheEdge()
{
    if (IsKingOnTheEdgeQuiet(m_Node, m_Context))
        return RULE_GO_ON;
    return KingOnTheEdgeInFull();
}

// Holds two rules. Both strict blocks return on every path, so the code after them runs only for
// the relaxed form. Within each part the tests that let the line go on mostly stand before the
// mate searches, which can turn a cut into an accept.
template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KingOnTheEdgeInFull()
{
    TChessboard& b = m_Node;
    TAnalysisContext& c = m_Context;
    const uint32_t set = b.m_nSpecialHeuristics;
    const uint8_t* n = b.m_cFigureCounts;
    const int to = b.m_LastMove.m_cTo & 63;
    const int king = b.BlackKingField();
    const int edge = BlackKingEdgeDistance(b);
    const TChessboard* b1 = Back(b, 1);
    const TChessboard* root = c.m_Pass.m_pRootBoard;
    const int kingsApart = KingDistance(king, b.WhiteKingField());

    // The strict form is suspended in the pendulum state and for a forced-mate search with custom
    // settings. Such nodes fall through to the relaxed rule.
    const bool bStrict = c.m_Heuristics.m_bDontLetBlackKingMove && !(b.m_shState & STATE_SEASNAKE_PENDULUM) &&
                         !((set & SH_FINDFORCEDMATE) && c.m_Heuristics.m_bFFMCustom);
    if (bStrict && b.m_cFields[to] != BLACK_KING) {
        // Another figure moved. If the king still stands on its root field, or no root board is
        // known, nothing was broken. The tests below therefore deal with a king that left earlier,
        // and only when exceptions are enabled.
        if (!c.m_Heuristics.m_bDontLetBlackKingMoveExceptions || !root || root->BlackKingField() == king)
            return RULE_GO_ON;
        if (b.IsBlackPawnAdvanceHarmless())
            return RULE_GO_ON;
        // A listed figure that has just moved and can be taken does not count against the line,
        // since White may remove it at once.
        if (set & SH_DONTLETFIGUREUNBLOCK) {
            const bool bListed = std::find(std::begin(b.m_cBlockedFigures), std::end(b.m_cBlockedFigures), to) != std::end(b.m_cBlockedFigures);
            if (bListed && b.IsLastMovedFigureEnPrise())
                return RULE_GO_ON;
        }
        if (IsInterpositionAtCheck(b, b1))
            return RULE_GO_ON;
        if (b.HasWhiteMateInOne())
            return RULE_ACCEPT;
        // A quicker-mate search that could not tell lets the line go on.
        bool bProbed = false;
        // Back hands out const boards while this probe is not const, hence the cast. The search
        // result is read by sign: above 0 accepts, below 0 goes on, and 0 leaves the decision to
        // the tests below.
        if (b1 && const_cast<TChessboard*>(b1)->DidWhiteCaptureLeaveBlackPiecesWalledIn()) {
            const int8_t r = LookForQuickerMateOrDoubt<13>(&b);
            if (r != 0)
                return r > 0 ? RULE_ACCEPT : RULE_GO_ON;
            // Spares the node a second mate search by checks further down.
            bProbed = true;
        }
        // A figure type in the promotion byte means that Black has just promoted. White may still
        // win if it regains material without loosening its grip.
        if ((b.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) && b.CanWhiteWinMaterialKeepingGrip())
            return RULE_ACCEPT;
        if (!bProbed && n[COUNT_WHITE_QUEENS] && edge == 0 && kingsApart <= 2 && b.HasWhiteMateByChecks())
            return RULE_ACCEPT;
        return RULE_DOUBTFUL;
    }
    if (bStrict) {
        const int from = b.m_LastMove.m_cFrom & 63;
        if (c.m_Heuristics.m_bDontLetBlackKingMoveExceptions && b.DoesLastMoveTouchRootBlackKingField())
            return RULE_GO_ON;
        // Both sides have just taken back their previous moves and the king is on its root field
        // again, so the line has gained nothing for Black and may continue.
        if (root && to == root->BlackKingField() && b.DoesLastMoveUndoOwnPreviousMove() && b1 && b1->DoesLastMoveUndoOwnPreviousMove())
            return RULE_GO_ON;
        if (IsRecentExchange(b, (set & SH_SEASNAKE) != 0))
            return RULE_GO_ON;
        if ((set & SH_SWEEPINGWHITEROOK) && c.m_Heuristics.m_cQuickerMateNesting && RankOf(king) != 0 && n[COUNT_WHITE_QUEENS] && edge < 2)
            return RULE_GO_ON;
        // The king has left the eighth rank from the field right in front of a white seventh-rank
        // pawn, as in Kd8-c8 with a pawn on d7. If no other black figure guards that field, the
        // pawn may now promote there.
        if (from >= 56 && IsWhitePawnFigure(b.m_cFields[from - 8]) && !b.IsFieldAttackedByBlackExceptKing(FileOf(from), RankOf(from))) {
            if (b.IsFieldAttackedByWhite(FileOf(from), RankOf(from)))
                return RULE_GO_ON;
            // Without white cover yet, two moves to bring a figure up are accepted, but only while
            // Black has fewer than two pieces to interfere.
            if (BlackOfficers(b) < 2 && b.CanWhiteFigureReachFieldInTwoMoves(FileOf(from), RankOf(from)))
                return RULE_GO_ON;
        }
        // Black had a major piece at the root and now has none and at most one minor, while White
        // kept at least its root counts. On the edge that gain justifies the king move; off the
        // edge a mate in one is required.
        if (c.m_Heuristics.m_cRootBlackMajorCount >= 1 && n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] == 0 &&
            n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] <= 1 && WhiteMajorCount(b) >= c.m_Control.m_cRootWhiteMajorCount &&
            n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] >= c.m_Control.m_cRootWhiteMinorCount) {
            if (edge == 0)
                return RULE_GO_ON;
            return AcceptIf(b.HasWhiteMateInOne());
        }
        if (b.HasWhiteMateInOne())
            return RULE_ACCEPT;
        if (b.m_shPliesLeft > 1 && b.CanWhitePromoteWithCheckOrThreat())
            return AcceptIf(MateInFiveCapped(b));
        if (RankOf(king) == 7 && IsWhitePawnFigure(b.m_cFields[king - 8])) {
            uint8_t flights;
            {
                // The king is taken off its field while its flights are counted, so that it does
                // not shield the fields behind it from white line figures. The field has to be
                // restored before the mate search below.
                TFieldRestore lifted(b, static_cast<uint8_t>(king), 0);
                flights = b.CountBlackKingFlightFields();
            }
            if (flights == 0) {
                const uint8_t pawn = static_cast<uint8_t>(king - 8);
                for (const int side : {king - 1, king + 1}) {
                    // The range test also protects the board read: with the king on 56 the side
                    // field 55 is dropped, and with the king on 63 the field 64 is.
                    if (side < 56 || side > 63 || std::abs(FileOf(side) - FileOf(king)) != 1 || !IsBlackCode(b.m_cFields[side]))
                        continue;
                    // The pawn leaves its field when it takes sideways, so both tests treat that
                    // field as empty. This opens lines through it for both sides.
                    if (b.IsFieldAttackedByWhiteWithFieldEmptied(FileOf(side), RankOf(side), pawn) &&
                        b.IsPromotionFieldSafeForWhiteWithFieldEmptied(static_cast<uint8_t>(FileOf(side)), 7, pawn))
                        return AcceptIf(MateInFiveCapped(b));
                }
            }
        }
        // The searches become narrower as the chances shrink. Without a queen or a promoting pawn
        // just a short mate by checks is tried; a bare black king, or kings two apart on the edge,
        // earns a mate in three; otherwise it is a mate in two.
        if (n[COUNT_WHITE_QUEENS] == 0 && !PromotionScanFindsPawn(b))
            return AcceptIf(HasMateInTwoByChecksWithinThreePlies(b));
        if (BlackOfficers(b) == 0 || (edge == 0 && kingsApart == 2))
            return AcceptIf(MateInThreeSelectiveCapped(b));
        return AcceptIf(MateInTwoBySingleReplyCheckCapped(b));
    }

    // Relaxed: the king may move along the edge.
    const bool bSweeping = (set & SH_SWEEPINGWHITEROOK) != 0;
    // A king on the edge normally satisfies the relaxed rule. With a sweeping rook or a key rook
    // it also matters which edge line it stands on, so the tests continue.
    if (edge == 0 && !bSweeping && !c.m_BlackMoves.m_bKeyWhiteFigureIsRook)
        return RULE_GO_ON;
    if (bSweeping && !b.HasBlackFiguresNotJustPromoted() && WhiteOfficers(b) != 0)
        return RULE_GO_ON;
    if (!c.m_Control.m_bRelaxOnlyExtEdge) {
        if (c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures) {
            int black = BlackOfficers(b);
            // A piece Black has just promoted to is not counted if White attacks it and Black does
            // not guard it, since it is as good as lost.
            if ((b.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) && b.IsFieldAttackedByWhite(FileOf(to), RankOf(to)) &&
                !b.IsFieldAttackedByBlack(FileOf(to), RankOf(to)))
                --black;
            const TChessProblem* problem = b.m_pProblem;
            // The sum is Black's losses minus White's. From 7 against 7 at the start to 6 white
            // and 4 black now it gives 6 + 7 - 7 - 4 = 2, which passes a threshold of 2 or less.
            if (problem && WhiteOfficers(b) + problem->m_cStartBlackFigures - problem->m_cStartWhiteFigures - black >=
                               c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures)
                return RULE_GO_ON;
        }
        if (c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn && b.HasWhitePawnPromotionThreat())
            return RULE_GO_ON;
    }
    if (BlackOfficers(b) == 0 && WhiteOfficers(b) != 0 && CapturedFigureBalance(b) >= 1 && edge == 1) {
        // The king stands one line from the edge. Looks for a neighbouring field off the rim that
        // White does not attack and no black figure fills. If none is found the king cannot get
        // further inward, so its step does no harm.
        bool bOpen = false;
        ForEachBoxField(king, 1, [&](int f) {
            if (bOpen || f == king || !IsInside(f) || IsBlackCode(b.m_cFields[f]))
                return;
            bOpen = !b.IsFieldAttackedByWhite(FileOf(f), RankOf(f));
        });
        if (!bOpen)
            return RULE_GO_ON;
        if (b.m_shPliesLeft >= 7 && WhiteOfficers(b) >= 2 && b.CanWhiteConfineBlackKingToEdge())
            return RULE_GO_ON;
    }

    // bOut says that the king counts as having left the edge. bKeyRookTest grants it edge status
    // for now, subject to the rook tests below, which may still set bOut.
    bool bOut = false, bCorner = false, bKeyRookTest = false;
    const uint8_t capturedBefore = CapturedInto(b, 1);
    if (edge != 0) {
        // If White's previous move took a black piece other than a pawn, the king may be off the
        // edge without being counted as out at once.
        if (capturedBefore != 0 && !IsBlackPawnFigure(capturedBefore))
            bKeyRookTest = true;
        else if ((c.m_Heuristics.m_bEdgeInclCorner || !(b.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED)) && IsCornerAdjacent(king)) {
            bCorner = true;
            if (c.m_Heuristics.m_bEdgeInclCorner)
                bKeyRookTest = true;
            else {
                // Without a white queen the corner field is tolerated only if the king stood on
                // the edge after Black's previous move. With a queen it takes three white majors
                // that are closing in.
                const TChessboard* b2 = Back(b, 2);
                bKeyRookTest = n[COUNT_WHITE_QUEENS] == 0 ? b2 && BlackKingEdgeDistance(*b2) == 0
                                                          : WhiteMajorCount(b) >= 3 && DoWhiteFiguresCloseIn(b);
            }
        }
        bOut = !bKeyRookTest;
    } else
        bKeyRookTest = true;
    if (bKeyRookTest) {
        const TChessboard* owner = c.m_Pass.m_pOwnerBoard;
        const int key = c.m_Heuristics.m_cKeyWhiteFigureField;
        const bool bOnEdgeLine = IsEdgeField(king);
        // Applies while the line is young and the king is not on the same rim line as the key
        // field. With 12 plies at the root, 6 < 8 holds when 8 are left but fails at 6. A black
        // figure just captured switches the test off.
        if (owner && (owner->m_nSpecialHeuristics & SH_KEYWHITEFIGURE) && c.m_BlackMoves.m_bKeyWhiteFigureIsRook &&
            b.m_shPliesAtRoot / 2 < b.m_shPliesLeft && key < 64 &&
            !((FileOf(king) == 0 || FileOf(king) == 7) && FileOf(king) == FileOf(key)) &&
            !((RankOf(king) == 0 || RankOf(king) == 7) && RankOf(king) == RankOf(key)) && !(capturedBefore & FIGURE_BLACK)) {
            TMove back{};
            // The king is still fine if it stands on the rim and White has a check that drives it
            // back; otherwise it counts as out.
            bOut = !(bOnEdgeLine && b.FindWhiteCheckForcingBlackBack(&back) != 0);
        }
        if (!bOut && bSweeping && root && BlackKingEdgeDistance(*root) == 0 && bOnEdgeLine) {
            const int rf = FileOf(root->BlackKingField()), rr = RankOf(root->BlackKingField());
            const bool bRootEdgeFile = rf == 0 || rf == 7, bRootEdgeRank = rr == 0 || rr == 7;
            // For a sweeping rook the king must stay on the rim line it had at the root. Moving
            // round the corner to another rim line counts as out, unless White has just captured a
            // black figure.
            if (!(bRootEdgeFile && FileOf(king) == rf)) {
                if (bRootEdgeRank && RankOf(king) == rr)
                    return RULE_GO_ON;
                if (!(capturedBefore & FIGURE_BLACK))
                    bOut = true;
            }
        }
        if (!bOut)
            return RULE_GO_ON;
    }

    // Black's remaining strength is mainly its queen. If White attacks her, winning her may
    // outweigh the king's step, so the line goes on.
    if (n[COUNT_BLACK_QUEENS] == 1 && n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] < 2 &&
        WhiteMajorCount(b) != 0) {
        for (int s = 0; s < 64; ++s)
            if (b.m_cFields[s] == BLACK_QUEEN) {
                if (b.IsFieldAttackedByWhite(FileOf(s), RankOf(s)))
                    return RULE_GO_ON;
                break;
            }
    }
    // The king left the edge earlier and a deferred check is running. This must come before a new
    // check is armed, or each further king move would push the deadline back.
    if (b.m_shState & STATE_KING_LEFT_EDGE)
        return b.m_shPliesLeft < c.m_BlackMoves.m_shRelaxEdgeDeferMoves ? RULE_DOUBTFUL : RULE_GO_ON;

    // No deferral is possible here, so the node is decided now. It stays doubtful unless one of
    // two short mate searches succeeds, each started only when the king has little room or White
    // has force nearby.
    if (c.m_BlackMoves.m_shRelaxEdgeDeferCheck == 0 || c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures == 0 || c.m_Control.m_bRelaxOnlyExtEdge) {
        if (WhiteOfficers(b) >= 2 && (bCorner || b.CountBlackKingFlightFieldsUpTo2() < 2 || b.HasWhiteLineBlockerToBlackKing()) &&
            b.HasWhiteMateByChecks())
            return RULE_ACCEPT;
        // Kings two apart count as one more major piece, so two majors are then enough to start
        // the search.
        if (WhiteMajorCount(b) + (kingsApart == 2) >= 3 && b.CountBlackKingFlightFieldsUpTo2() < 2 && MateInThreeCapped(b))
            return RULE_ACCEPT;
        return RULE_DOUBTFUL;
    }
    if (IsDeferralHopeless(b, c))
        return RULE_DOUBTFUL;
    ArmDeferredCheck(b, m_pMove, c);
    return RULE_GO_ON;
}

VELMORA_CUT_OFF_RULE_INSTANCES(KingOnTheEdge)
VELMORA_CUT_OFF_RULE_INSTANCES(KingOnTheEdgeInFull)

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KingWithinExtendedEdge()
{
    // Built like the edge rule, but the king may use the two outer lines. The strict part returns
    // on every path; below it the relaxed part collects reasons to go on, then tries for a mate,
    // and finally defers or gives up.
    TChessboard& b = m_Node;
    TAnalysisContext& c = m_Context;
    const uint8_t* n = b.m_cFigureCounts;
    const int to = b.m_LastMove.m_cTo & 63;
    const int king = b.BlackKingField();
    const int edge = BlackKingEdgeDistance(b);
    const TChessboard* b1 = Back(b, 1);
    const TChessboard* root = c.m_Pass.m_pRootBoard;
    const bool bKingMoved = b.m_cFields[to] == BLACK_KING;

    if ((b.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) && !b.HasBlackFiguresNotJustPromoted() && WhiteOfficers(b) != 0)
        return RULE_GO_ON;
    if (c.m_Heuristics.m_bExtEdgeStrict) {
        if (!bKingMoved) {
            // A king on the rim, or still on its root field, has not broken the strict rule.
            if (!IsInside(king) || !root || root->BlackKingField() == king)
                return RULE_GO_ON;
            if (IsInterpositionAtCheck(b, b1) || b.IsLastMovedFigureHanging())
                return RULE_GO_ON;
            return AcceptIf(b.HasWhiteMateInOne());
        }
        if (!IsInside(to) || b.DoesLastMoveTouchRootBlackKingField())
            return RULE_GO_ON;
        if (IsRecentExchange(b, false))
            return RULE_GO_ON;
        if (b.HasWhiteMateInOne())
            return RULE_ACCEPT;
        if (n[COUNT_WHITE_QUEENS] == 0 && !PromotionScanFindsPawn(b))
            return AcceptIf(HasMateInTwoByChecksWithinThreePlies(b));
        // With black pieces left the search is limited to mates in two by checks that allow a
        // single reply. Against a bare king a mate in three is affordable.
        if (BlackOfficers(b) != 0)
            return AcceptIf(MateInTwoBySingleReplyCheckCapped(b));
        return AcceptIf(MateInThreeSelectiveCapped(b));
    }

    // An edge distance of 0 or 1 is within the two outer lines. A queen White made on its previous
    // move also excuses the king.
    if (edge <= 1 || (b1 && (b1->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN))
        return RULE_GO_ON;
    if (const int need = c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures) {
        int balance = CapturedFigureBalance(b);
        // One figure short of the threshold, so a black piece about to fall may fill the gap:
        // Black's last piece, or the one it has just promoted to. With a threshold of 3 and a
        // balance of 2, an attacked and unguarded rook lifts it to 3.
        if (balance == need - 1) {
            int f = -1;
            if (BlackOfficers(b) == 1)
                f = b.FindNextBlackPieceField(-1);
            else if (b.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK)
                f = to;
            if (f >= 0) {
                if (b.IsFieldAttackedByWhite(FileOf(f), RankOf(f)))
                    balance += !b.IsFieldAttackedByBlack(FileOf(f), RankOf(f));
                else if (BlackOfficers(b) == 1 && n[COUNT_WHITE_QUEENS] == 1 &&
                         b.CanWhiteQueenCheckCommandingField(static_cast<uint8_t>(FileOf(f)), static_cast<uint8_t>(RankOf(f))))
                    ++balance;
            }
        }
        // Asked only while the balance is still short, because this test may generate and try all
        // black replies.
        if (balance < need && IsPromotionAboutToHappen(b))
            ++balance;
        if (balance >= need)
            return RULE_GO_ON;
    }
    if (c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn && b.HasWhitePawnPromotionThreat())
        return RULE_GO_ON;
    if (BlackOfficers(b) == 0 && WhiteOfficers(b) != 0 && IsExtendedCorner(king))
        return RULE_GO_ON;
    // Uses the same state and deadline as the edge rule, and again has to stand before the
    // deadline is set anew.
    if (b.m_shState & STATE_KING_LEFT_EDGE)
        return b.m_shPliesLeft < c.m_BlackMoves.m_shRelaxEdgeDeferMoves ? RULE_DOUBTFUL : RULE_GO_ON;
    if (c.m_Heuristics.m_bEdgeInclCorner && IsExtendedCorner(king))
        return RULE_GO_ON;
    // While the material has not been judged for this node, the king gets some leeway: without a
    // white queen if it has just come from the outer lines to one of the extended corners, with a
    // queen if White's majors close in.
    if (!(b.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED)) {
        if (n[COUNT_WHITE_QUEENS] == 0) {
            const TChessboard* b2 = Back(b, 2);
            if (IsExtendedCorner(king) && b2 && BlackKingEdgeDistance(*b2) < 2)
                return RULE_GO_ON;
        } else if (WhiteMajorCount(b) >= 3 && DoWhiteFiguresCloseIn(b))
            return RULE_GO_ON;
    }
    if (!bKingMoved && b.IsLastMovedFigureEnPrise())
        return RULE_GO_ON;
    if (b.CountBlackKingSecondRingFields(2) == 0)
        return RULE_GO_ON;
    if (b.HasWhiteMateInOne())
        return RULE_ACCEPT;
    // Costlier than the mate in one above, so it needs two white majors, no unblocked black
    // figures, and either a minor piece or the white king within two fields.
    if (WhiteMajorCount(b) >= 2) {
        // Black figures the root's blockable-figure search left unblocked (-1: not counted).
        const bool bUnblocked = c.m_Heuristics.m_cRootUnblockedBlackFigureCount != 0;
        const bool bFarWithoutMinors = n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0 && KingDistance(king, b.WhiteKingField()) >= 3;
        if (!bFarWithoutMinors && !bUnblocked && MateInThreeCapped(b))
            return RULE_ACCEPT;
    }
    if (c.m_BlackMoves.m_shRelaxEdgeDeferCheck == 0 || c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures == 0 || IsDeferralHopeless(b, c))
        return RULE_DOUBTFUL;
    // Passing true sets the deadline even when there is no reply to mark, unlike in the edge rule.
    ArmDeferredCheck(b, m_pMove, c, true);
    return RULE_GO_ON;
}

VELMORA_CUT_OFF_RULE_INSTANCES(KingWithinExtendedEdge)
