// The last rules of the heuristic selection for many men: the blocked figures a key white figure
// implies, and (with root move groups) the late corrections, the probes at the root, the
// safe-mode decision and the register writes.
#include "heuristics/selection/selection_rules.h"
#include "board/search_results.h"

#include <cstdlib>

namespace selection {

namespace {

constexpr uint32_t EDGE = SH_KEEPKINGONTHEEDGE;
constexpr uint32_t EXTEDGE = SH_KEEPKINGWITHINEXTEDGE;
constexpr uint32_t SURROUNDED = SH_ASSERTBLACKKINGSURROUNDED;
constexpr uint32_t PROMOTED = SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE;

// Rule 3: a low-scoring group (between 0 and a fifth of the best score).
bool HasWeakRootMoveGroup(const TRootMoveGroups& groups)
{
    const int32_t best = groups.rbegin()->first;
    for (const auto& [score, moves] : groups)
        if (!moves.empty() && score >= 0 && score <= best / 5)
            return true;
    return false;
}

// Rule 8: a lone free black queen against a White without heavy figures.
void RelaxEdgeOnLoneBlackQueen(TSelection& s)
{
    TChessboard& b = s.b;
    if (!(s.Has(EDGE) || s.Has(EXTEDGE)) || s.bQ == 0 || b.CountBlockedBlackQueens() != s.bQ - 1 || s.wQ + s.wR != 0 || s.T)
        return;
    if (b.CountBlockedBlackRooks() != s.bR || b.CountBlockedBlackBishops() != s.bB || b.CountBlockedBlackKnights() != s.bN)
        return;
    // White must not attack the free queen.
    for (int f = 0; f < 64; ++f)
        if (b.m_cFields[f] == BLACK_QUEEN && (s.bQ == 1 || b.FindBlockedFigureIndex(static_cast<uint8_t>(f)) == NO_FIELD) &&
            b.IsFieldAttackedByWhite(FileOf(f), RankOf(f)))
            return;
    s.c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 1;
    s.c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 0;
    s.c.m_Control.m_bRelaxOnlyExtEdge = 0;
}

// Rule 9: how strict the edge heuristic stays.
void JudgeEdgeStrictness(TSelection& s)
{
    TAnalysisContext& c = s.c;
    if (!s.Has(EDGE))
        return;
    if (c.m_Heuristics.m_bDontLetBlackKingMove && !s.TrialEdge(true, c.m_Heuristics.m_bDontLetBlackKingMoveExceptions != 0)) {
        c.m_Heuristics.m_bDontLetBlackKingMove = 0;
        if (s.e >= 1)
            s.Off(EDGE);
    }
    if (!s.Has(EDGE) || c.m_Heuristics.m_bDontLetBlackKingMove)
        return;
    bool a = false;
    for (;;) {
        const bool x = c.m_Heuristics.m_bDontLetBlackKingMoveExceptions != 0;
        a = s.e == 0 ? s.TrialEdgePromo(false, x, false) : false;
        if (!x && s.b.HasCornerEscapeField()) {
            c.m_Heuristics.m_bEdgeInclCorner = 1;
            a = s.TrialEdge(false, false);
        }
        if (a || !x)
            break;
        c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 0;
    }
    if (!a && c.m_BlackMoves.m_shRelaxEdgeDeferCheck == 0) {
        s.Off(EDGE);
        s.On(s.b.CanAssertBlackKingSurrounded() ? SURROUNDED : EXTEDGE);
    }
}

// Rule 11: the zugzwang and threat probes at the root.
uint8_t ProbeZugzwangsAndThreats(TSelection& s)
{
    TChessboard& b = s.b;
    if (s.Has(SH_SEASNAKE) || !s.c.m_Control.m_bRootZugzwangProbe || b.m_shPliesLeft < 17)
        return 0;
    TMove moves[MAX_MOVES + 32];
    uint8_t count = 0;
    if (b.m_cWhiteKingCheck != -1) {
        count = b.GenerateWhiteCheckReplies(moves);
    } else {
        for (uint8_t f = 0; f < 64 && count < MAX_MOVES; ++f)
            if (b.m_cFields[f] & FIGURE_WHITE)
                count = static_cast<uint8_t>(count + b.GenerateWhiteFigureMoves(f, moves + count));
    }
    bool z = b.FindSeaSnakeAfterWhiteMove(count, moves);
    if (!z && b.m_shPliesLeft >= 16)
        z = b.FindSeaSnakeAfterForcedReply();
    return z ? 1 : 0;
}

// Rule 15: the promoted-figure heuristic must not cost the mate found by the trial.
void TrialPromotedFigures(TSelection& s)
{
    TAnalysisContext& c = s.c;
    while (s.Has(PROMOTED)) {
        const uint32_t p = s.Has(SH_DONTLETPROMOTEDFIGUREMOVE) ? SH_DONTLETPROMOTEDFIGUREMOVE : SH_DONTLETPROMOTEDQUEENMOVE;
        const uint32_t g = (s.BlackFigures() > 0 && s.Has(EDGE)) ? EDGE : 0;
        const uint8_t answer = s.b.RunCombinedHeuristicTrial(p, g, &s.cache);
        if (answer == 0) {
            s.Off(PROMOTED);
            break;
        }
        if (answer == 1 || !(c.m_Heuristics.m_bDontLetBlackKingMove && s.e == 0))
            break;
        c.m_Heuristics.m_bDontLetBlackKingMove = 0;
        c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 0;
    }
}

// Rule 34: the blocked figures of the exchange probe's position.
void ApplyExchangeProbe(TSelection& s)
{
    TChessboard* probe = s.b.PlayExchangeProbe();
    if (!probe)
        return;
    const uint8_t target = probe->m_LastMove.m_cTo;
    if (!s.Has(SH_KEYWHITEFIGURE) && probe->SelectKeyWhiteFigure()) {
        probe->m_nSpecialHeuristics &= ~SH_KEYWHITEFIGURE;
        if (s.c.m_Heuristics.m_cKeyWhiteFigureField != target)
            s.On(SH_KEYWHITEFIGURE);
    }
    uint8_t fields[8];
    const uint8_t n = probe->FindBlockableBlackFigures(fields, 0);
    uint8_t kept[8]{};
    uint8_t k = 0;
    for (int i = 0; i < n && i < 8; ++i)
        if (fields[i] != target)
            kept[k++] = fields[i];
    if (!s.Has(SH_DONTLETFIGUREUNBLOCK)) {
        s.b.SetBlockedFigures(k, kept);
    } else {
        for (int i = 0; i < k; ++i)
            s.b.AddBlockedFigure(kept[i]);
    }
}

} // namespace

void TSelection::KeyFigureBlocks()
{
    if (!Has(SH_KEYWHITEFIGURE))
        return;
    uint8_t fields[8];
    const uint8_t n = b.FindBlockableBlackFigures(fields, 0);
    if (n > 0 && (wR + Qs <= 2 || Mb > (2 * Mw) / 3))
        b.SetBlockedFigures(n, fields);
}

void TSelection::DropSeaSnakePendulumFromBlockedList()
{
    const TSeaSnakeRecord& snake = c.SeaSnakeRecord();
    if (!Has(SH_DONTLETFIGUREUNBLOCK) || !(Has(SH_SEASNAKE) || z != 0) || !snake.m_bQuickMateWithoutFigure)
        return;
    // With z set the bit may be off: the pair comes from the record itself.
    const uint8_t pendulum[2] = {snake.m_cSeaSnakePendulumField2, snake.m_cSeaSnakePendulumField1};
    b.RemoveSeaSnakeFieldsFromBlockedList(pendulum);
    if (c.m_Heuristics.m_cBlockedFigureCount == 0)
        Off(SH_DONTLETFIGUREUNBLOCK);
}

void TSelection::LateRules()
{
    const int king = BlackKingField();
    const int W = WhiteFigures();

    // 3. Node flag 0x1.
    if (HasWeakRootMoveGroup(groups) || (Mb >= 15 && Mb >= (3 * Mw) / 2))
        flags |= NODE_FLAG_WEAK_ROOT_MOVES;
    // 4. Zugzwang drops the kings-near heuristic.
    if (Z)
        Off(SH_AREKINGSNEAR);
    // 5. A double check confining the black king: the surrounded king.
    if (!Has(EDGE | EXTEDGE | SURROUNDED) && b.HasWhiteDoubleCheckConfiningBlackKing(0))
        On(SURROUNDED);
    // 6. Extended edge one line from the edge.
    if (e == 1 && !trialMark) {
        if (Has(SURROUNDED) && !Has(EDGE | EXTEDGE)) {
            const uint8_t qp = b.MatchQueenAndBlockedPawnsPattern();
            const bool bTry = qp != 0 || (wQ + wR + (Dkk == 2 ? 1 : 0) >= 2 && wN + wB >= 1 && c.m_Heuristics.m_cRootUnblockedBlackFigureCount == 0 &&
                                          b.CountBlackKingZoneFieldsOnWhiteRookLines() >= 2);
            if (bTry) {
                const uint8_t corner = c.m_Heuristics.m_bEdgeInclCorner;
                if (qp == 0)
                    c.m_Heuristics.m_bEdgeInclCorner = 1;
                if (TrialExtEdge()) {
                    On(EXTEDGE);
                    if (qp != 0xFF)
                        Off(SURROUNDED);
                } else {
                    c.m_Heuristics.m_bEdgeInclCorner = corner;
                }
            }
        } else if (!Has(EDGE | EXTEDGE | SURROUNDED) && wQ + wR > 0 && TrialExtEdge()) {
            On(EXTEDGE);
        }
    }
    // 7. Black pawns round a king near the edge: the extended edge instead.
    if (f < 2 && Has(EDGE) && !c.m_Heuristics.m_bDontLetBlackKingMove && Ws >= 2 && Dkk < 4 && b.CountWhitePawnsInWideBlackKingBox() >= 3 &&
        b.CountBlackPawnsAroundBlackKing() >= 2 && TrialExtEdge()) {
        On(EXTEDGE);
        Off(EDGE);
    }
    // 8 - 10. The edge against a lone black queen, its strictness, else the surrounded king.
    RelaxEdgeOnLoneBlackQueen(*this);
    JudgeEdgeStrictness(*this);
    if (!Has(EDGE) && !Has(EXTEDGE) && f < 3 && !trialMark && W >= 3)
        On(SURROUNDED);
    // 11. Zugzwangs and threats.
    z = ProbeZugzwangsAndThreats(*this);
    // 12. The blocked figures are tried one by one.
    if (Has(SH_DONTLETFIGUREUNBLOCK))
        b.TrialBlockedFiguresOneByOne(-1, &cache);
    // 13. The sea snake or a zugzwang replaces find-forced-mate.
    if (Has(SH_SEASNAKE) || z != 0) {
        Off(SH_FINDFORCEDMATE);
        const bool bEdgeBoth = Has(EDGE) && c.m_Heuristics.m_bDontLetBlackKingMove && c.m_Heuristics.m_bDontLetBlackKingMoveExceptions;
        if ((Has(SURROUNDED) || Has(EXTEDGE) || bEdgeBoth) && !b.HasBlackKingFlightFieldFrom(b.m_cBlackKingFile, b.m_cBlackKingRank)) {
            Off(SURROUNDED | EXTEDGE);
            On(EDGE);
            c.m_Heuristics.m_bDontLetBlackKingMove = 1;
            c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 0;
        }
    }
    // 14. Rules that others of the set cover are dropped.
    if (Has(SH_DONTLOSEANYFIGURES))
        Off(SH_SAVEQUEENROOK);
    if ((b.m_nSpecialHeuristics & PROMOTED) == PROMOTED)
        Off(SH_DONTLETPROMOTEDQUEENMOVE);
    // 15 - 16. The promoted figures tried; root moves given bring the zugzwang heuristic.
    TrialPromotedFigures(*this);
    if (problem.HasMoveMapEntries())
        On(SH_ZUGZWANG);
    // 17. The blocked figures chosen automatically.
    if (Has(SH_DONTLETFIGUREUNBLOCK) && b.MatchQueenAndBlockedPawnsPattern() == 0) {
        if ((Has(SURROUNDED) && Ws >= 2) || (Has(EDGE) && c.m_Heuristics.m_bDontLetBlackKingMove && c.m_Control.m_bEdgeSwapToSurroundedAllowed && Ws >= 2) ||
            Mb < Mw)
            c.m_Heuristics.m_bBlockedFiguresAutoSelected = 1;
    }
    // 18 - 20. The promoted-figure rules: White dominant, a lone knight, many low black pawns.
    if (Has(SH_DONTLETPROMOTEDQUEENMOVE) && (b.IsWhiteDominant() || b.FindMateWithoutPromotingBlackPawn() != RESULT_NO_MATE))
        c.m_Heuristics.m_bWhiteDominant = 1;
    if (Has(SH_DONTLETPROMOTEDFIGUREMOVE) && Ws == 1 && wN == 1 && wP == 0) {
        Off(SH_DONTLETPROMOTEDFIGUREMOVE);
        On(SH_DONTLETPROMOTEDQUEENMOVE);
    }
    if (Has(SH_DONTLETPROMOTEDQUEENMOVE) && b.CountLowBlackPawns(false) >= 5 && wQ == 0 && wP > 0 && b.CanWhitePromoteSafely()) {
        Off(SH_DONTLETPROMOTEDQUEENMOVE);
        On(SH_DONTLETBLACKQUEENCHECKTWICE);
    }
    // 21. The key white figure on the main-diagonal figure's diagonal.
    if (Has(SH_DONTLEAVEMAINDIAGONAL) && Has(SH_KEYWHITEFIGURE) && c.m_Heuristics.m_cMainDiagonalBlackFigureField < 64 &&
        c.m_Heuristics.m_cKeyWhiteFigureField < 64) {
        const int a = c.m_Heuristics.m_cKeyWhiteFigureField, d = c.m_Heuristics.m_cMainDiagonalBlackFigureField;
        if (std::abs(FileOf(a) - FileOf(d)) == std::abs(RankOf(a) - RankOf(d)))
            Off(SH_KEYWHITEFIGURE);
    }
    // 22. The single queen's mate excludes find-forced-mate and the reduction.
    if (Has(SH_SINGLEQUEENMATE) && Has(SH_FINDFORCEDMATE))
        Off(SH_FINDFORCEDMATE);
    if (Has(SH_SINGLEQUEENMATE))
        Off(SH_REDUCTIONTOGLOBREGPOS);
    // 23. Black's figures cannot move at the root: the node is flagged.
    if (c.m_Control.m_cRootMovableBlackFigures == 0 && W >= 2 && wQ + wR >= 1)
        flags |= NODE_FLAG_BLACK_FIGURES_STUCK;
    // 24. A lone movable black rook against the strict edge.
    if (Has(EDGE) && c.m_Heuristics.m_bDontLetBlackKingMove) {
        TSmallFieldSet movable;
        if (b.CollectMovableBlackMen(&movable) == 1 && movable.m_cCount == 1 && b.m_cFields[movable.m_cFields[0]] == BLACK_ROOK &&
            !b.IsWhiteDiagonalFigureOnBlackKingDiagonal()) {
            bool bNeighbour = false;
            for (const uint8_t n : KING_NEIGHBOURS[king])
                bNeighbour = bNeighbour || (b.m_cFields[n] & FIGURE_BLACK);
            if (!bNeighbour) {
                Off(EDGE);
                On(SURROUNDED);
            }
        }
    }
    // 25. The king-march mark (the root only: it shares its bit with the key-field bookkeeping).
    if (b.IsWhiteKingMarchPossible(true) || b.CanReachWhiteKingMarchPosition(1))
        b.m_shState |= STATE_KEY_FIELD;
    // 26. Sweeping rook.
    if (b.IsSweepingWhiteRookPosition()) {
        On(SH_SWEEPINGWHITEROOK);
        const uint8_t key = c.m_Heuristics.m_cKeyWhiteFigureField;
        if (Has(SH_KEYWHITEFIGURE) && key < 64 && b.m_cFields[key] == WHITE_ROOK && (wR == 1 || RankOf(key) == 0)) {
            if (b.PrefersSweepingWhiteRookToKeyRook())
                Off(SH_KEYWHITEFIGURE);
            else
                Off(SH_SWEEPINGWHITEROOK);
        }
    }
    // 27. Custom FindForcedMate.
    if (Has(SH_FINDFORCEDMATE) && c.m_Heuristics.m_cFFMWithOtherHeuristics != 1 && !c.m_Heuristics.m_bFFMPreliminaryEdgePass)
        b.SelectFindForcedMateCustomMode();
    // 28. The safe-mode decision.
    if (!problem.m_bSafeMode) {
        const bool p = Has(EDGE);
        b.DecideSafeMode(z != 0, &cache);
        if (!p && Has(EDGE) && Has(PROMOTED)) {
            const uint32_t promoted = Has(SH_DONTLETPROMOTEDFIGUREMOVE) ? SH_DONTLETPROMOTEDFIGUREMOVE : SH_DONTLETPROMOTEDQUEENMOVE;
            if (!b.RunHeuristicTrialWithSet(promoted | EDGE, &cache, 0))
                Off(PROMOTED);
        }
    }
    // 29. The extended edge held strictly.
    if (Has(EXTEDGE) && b.ShouldKeepKingWithinExtEdgeStrictly())
        c.m_Heuristics.m_bExtEdgeStrict = 1;
    // 30. Bishops against a rook pawn: the corner.
    if (const uint8_t corner = b.GetBishopsEndingCornerLimit()) {
        On(SH_KEEPKINGNEARCORNER | SH_DONTLETPROMOTEDQUEENMOVE);
        c.m_Heuristics.m_cKeepKingNearCornerMax = static_cast<int8_t>(corner);
        Off(SH_DONTLETPROMOTEDFIGUREMOVE | EXTEDGE | EDGE);
        if (wB >= 4)
            On(SURROUNDED);
        else
            Off(SURROUNDED);
    }
    // 31. The register.
    Rekey();
    if (problem.m_bSafeMode)
        problem.Solving().m_TemporaryRegister.RemoveDoubtful(0, 0);
    problem.StoreKnownMatesInTemporaryRegister(b);
    // 32. Bishops blockading black pawns.
    c.m_Heuristics.m_bSaveBishopToo = b.IsBishopBlockadeOfBlackPawns();
    if (c.m_Heuristics.m_bSaveBishopToo && !Has(SH_SAVEQUEENROOK)) {
        On(SH_SAVEQUEENROOK);
        c.m_Heuristics.m_bSaveQueenDeferCheck = 0;
        b.BlockAllBlackFigures();
        b.BlockAllBlackPawns();
    }
    // 33. The blocked figures are recorded as set at the root.
    if (Has(SH_DONTLETFIGUREUNBLOCK)) {
        if (b.CountBlockedBlackPawns() > 0)
            c.m_Heuristics.m_bBlockedFiguresIncludePawns = 1;
        c.m_Heuristics.m_bBlockedFiguresSetAtRoot = 1;
        c.m_Analysis.m_shBlockedFiguresPliesLeft = b.m_shPliesLeft;
    }
    // 34. The exchange probe.
    ApplyExchangeProbe(*this);
    // 35. Key white figure with blocked figures: block every black figure, then review.
    if (Has(SH_KEYWHITEFIGURE) && Has(SH_DONTLETFIGUREUNBLOCK) && !Has(SH_SEASNAKE) && z == 0 && W >= 2 &&
        b.HasWhiteFigureMoveBlackCannotSpoil() == 0 && b.CountFreeBlackFigures() >= 2) {
        b.BlockAllBlackFigures();
        b.TrialBlockedFiguresOneByOne(-1, &cache);
        problem.m_bSafeMode = 1;
    }
    // 36. The sea snake's pendulum figures are no blocked figures.
    DropSeaSnakePendulumFromBlockedList();
    const TSeaSnakeRecord& snake = c.SeaSnakeRecord();
    // 37. A sea snake with the king hemmed in by pawns drops the edges.
    if (Has(SH_SEASNAKE) && snake.m_bKingHemmedByPawns)
        Off(EDGE | EXTEDGE);
    // 38. The strict surrounded king.
    if (Has(SURROUNDED) && Mw < Mb && Flights() == 0 && b.CountBlackFiguresNextToBlackKing() >= 4 &&
        b.CountWhiteAttackedNeighbourFields(b.m_cBlackKingFile, b.m_cBlackKingRank) >= 5 &&
        (W >= 3 || b.CountFreeBlackKingSecondRingFields(2) < 7))
        c.m_Heuristics.m_bAssertBlackKingSurroundedStrict = 1;
}

} // namespace selection
