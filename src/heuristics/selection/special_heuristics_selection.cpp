// The choice of the special heuristics at the start of a pass: the reset, the analysis of the
// root position every rule reads, the rules for every position, the few-men branch and the
// common end. The many-men rules live in selection_material_rules.cpp, selection_edge_rules.cpp
// and selection_late_rules.cpp.
#include "heuristics/selection/root_heuristics_guard.h"
#include "heuristics/selection/selection_rules.h"

#include <cstdlib>

namespace selection {

bool TSelection::AllBlackFiguresBlocked()
{
    return b.CountBlockedBlackQueens() == bQ && b.CountBlockedBlackRooks() == bR && b.CountBlockedBlackBishops() == bB &&
           b.CountBlockedBlackKnights() == bN;
}

bool TSelection::TrialEdge(bool bStrict, bool x)
{
    uint8_t& memo = bStrict ? memoEdge[x] : memoEdgeUnstrict[x];
    return b.RunEdgeTrialWithKingMoveParamsOnce(bStrict, x, memo, &cache);
}

bool TSelection::TrialEdgePromo(bool bStrict, bool x, bool bPromo)
{
    if (bPromo)
        return b.RunEdgeTrialWithKingMoveParams(bStrict, x, true, &cache);
    uint8_t& memo = bStrict ? memoEdgePromo[x] : memoEdgePromoUnstrict[x];
    if (memo == 0xFF)
        memo = b.RunEdgeTrialWithKingMoveParams(bStrict, x, false, &cache) ? 1 : 0;
    return memo != 0;
}

bool TSelection::TrialExtEdge() { return b.RunKeepKingWithinExtEdgeTrialOnce(memoExtEdge, &cache); }

void TSelection::SwitchEdgeStrict()
{
    On(SH_KEEPKINGONTHEEDGE);
    c.m_Heuristics.m_bDontLetBlackKingMove = 1;
    Off(SH_ASSERTBLACKKINGSURROUNDED);
    E = 0;
}

namespace {

bool IsOnLongDiagonal(int field) { return FileOf(field) == RankOf(field) || FileOf(field) + RankOf(field) == 7; }

bool IsOnDiagonalThrough(int a, int b)
{
    return a != b && std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b));
}

bool IsStrictlyBetween(int value, int a, int b) { return a < b ? a < value && value < b : b < value && value < a; }

// Step 7: a corner-bound black king whose only movable man is a diagonal figure on the long
// diagonal between it and a white bishop, every capture of which stalemates Black.
void SelectMainDiagonal(TSelection& s)
{
    TChessboard& b = s.b;
    if (s.c.m_Control.m_cRootMovableBlackFigures > 3 || !s.BlackKingInCorner())
        return;
    TSmallFieldSet movable;
    if (b.CollectMovableBlackMen(&movable) != 1 || movable.m_cCount < 1)
        return;
    const uint8_t x = movable.m_cFields[0];
    const int king = s.BlackKingField();
    const uint8_t code = b.m_cFields[x];
    if (!IsOnLongDiagonal(x) || !(code & FIGURE_BLACK) || !(code & FIGURE_BISHOP) || !IsOnDiagonalThrough(x, king))
        return;
    TMove captures[MAX_MOVES + 32];
    const uint8_t count = b.m_bWhiteFigureListsValid ? b.GenerateWhiteCapturesOnFieldByFigureLists(captures, x)
                                                     : b.GenerateWhiteCapturesOnField(captures, x);
    int bishop = -1;
    for (int i = 0; i < count && bishop < 0; ++i) {
        const uint8_t from = captures[i].m_cFrom;
        if (b.m_cFields[from] == WHITE_BISHOP && IsOnDiagonalThrough(from, king) && IsOnDiagonalThrough(from, x))
            bishop = from;
    }
    for (int i = 0; i < count; ++i) {
        TChessboard* after = b.CopyToNextSlot();
        TMove move = captures[i];
        if (!after->MakeWhiteMove(move))
            continue;
        TMove replies[MAX_MOVES + 32];
        if (after->m_cBlackKingCheck != -1 || after->CountLegalBlackMoves(replies) != 0)
            return; // taking the figure must stalemate Black
    }
    if (bishop < 0 || !IsStrictlyBetween(FileOf(x), FileOf(king), FileOf(bishop)) ||
        !IsStrictlyBetween(RankOf(x), RankOf(king), RankOf(bishop)))
        return;
    s.On(SH_DONTLEAVEMAINDIAGONAL);
    s.c.m_Heuristics.m_cMainDiagonalBlackFigureField = x;
    s.problem.m_bSafeMode = 1;
}

// Step 8: the sea snake's record goes into the context when the pattern is found.
void SelectSeaSnake(TSelection& s)
{
    TSeaSnakeRecord record;
    s.b.FindSeaSnakePattern(record, s.c.m_SeaSnake.m_SeaSnakeRegion, s.c.m_vSeaSnakeRoute);
    if (!record.HasPattern())
        return;
    s.On(SH_SEASNAKE);
    s.c.SeaSnakeRecord() = record;
}

// Steps 14.4 and 16: the header's own settings, then the key.
uint16_t FinishWithHeader(TSelection& s)
{
    s.problem.ApplyHeaderSpecialHeuristics(&s.b);
    s.Rekey();
    return s.flags;
}

} // namespace

} // namespace selection

uint16_t TChessboard::SelectSpecialHeuristics(const TRootMoveGroups& groups)
{
    if (!m_pAnalysisContext || !m_pProblem)
        return 0;
    using namespace selection;
    const TRootHeuristicsGuard rollback(*this, TRootHeuristicsGuard::EWhen::OnException);
    TSelection s(*this, groups);
    TAnalysisContext& c = s.c;
    TChessProblem& problem = s.problem;
    const bool bGlobalRegisterHit = (m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) != 0;

    // 1. Reset.
    c.ResetPlyTables();
    c.m_Pass.m_pRootBoard = this;
    c.m_Heuristics.ResetSelectionParameters(true);
    c.SeaSnakeRecord().Clear();
    c.m_SeaSnake.m_cSeaSnakeAfterMoves = 0;
    c.m_Control.m_SeaSnakeFields.Clear();
    // A solve from the shown position skips the pass reset: the relaxation starts afresh here.
    c.m_Control.m_cRelaxationNumber = 0;
    c.m_Control.m_bSwapDLFUAndKeyWhiteFigure = 0;
    c.m_Control.m_bRestoreDLFU = 0;
    c.m_Control.m_bDLFUDroppedWithFallback = 0;
    c.m_Control.m_bDLFUAppliedDynamically = 0;
    // The sea-snake start moves, which the zugzwang and threat probes fill too, and the
    // solutions the pass's searches find.
    problem.Solving().m_setMoves.clear();
    problem.ClearPassMoves();

    // 2, 3. Promotion threat and the counts of the root.
    const uint8_t* n = m_cFigureCounts;
    s.wQ = n[COUNT_WHITE_QUEENS], s.wR = n[COUNT_WHITE_ROOKS], s.wB = n[COUNT_WHITE_BISHOPS], s.wN = n[COUNT_WHITE_KNIGHTS];
    s.wP = n[COUNT_WHITE_PAWNS];
    s.bQ = n[COUNT_BLACK_QUEENS], s.bR = n[COUNT_BLACK_ROOKS], s.bB = n[COUNT_BLACK_BISHOPS], s.bN = n[COUNT_BLACK_KNIGHTS];
    s.bP = n[COUNT_BLACK_PAWNS];
    s.T = s.wP > 0 && CanWhitePromoteSafely();
    c.m_Heuristics.m_bRootPromotionThreat = s.T;
    c.m_Heuristics.m_cRootBlackMajorCount = static_cast<uint8_t>(s.bQ + s.bR);
    c.m_Control.m_cRootWhiteMajorCount = static_cast<uint8_t>(s.wQ + s.wR);
    c.m_Control.m_cRootWhiteMinorCount = static_cast<uint8_t>(s.wN + s.wB);
    c.m_Control.m_cWhiteKnightTestFigures = CountWhiteFiguresPassingKnightTest();
    uint8_t queenOut = 0;
    s.q = s.wQ > 0 && IsWhiteQueenEndangered(&queenOut);
    c.m_Control.m_bWhiteQueenEndangered = s.q;
    s.Qs = s.wQ - s.q;
    s.QRs = s.wQ + s.wR - s.q;
    s.Ws = s.WhiteFigures() - s.q;

    // 4. Men.
    uint8_t figures = 0, pawns = 0, whiteFigures = 0, whitePawns = 0;
    CountFiguresAndPawns(figures, pawns, whiteFigures, whitePawns);
    s.men = figures + pawns;
    s.Fw = whiteFigures;
    s.Pw = whitePawns;
    s.Fb = figures - whiteFigures;
    s.menB = s.Fb + s.bP;

    // 5. The set starts anew.
    m_nSpecialHeuristics = IsReductionToGlobRegPosCandidate() != 0 ? SH_REDUCTIONTOGLOBREGPOS : 0;

    // 6. Flights and movable black figures.
    s.f = s.Flights();
    c.m_Control.m_cRootMovableBlackFigures = CountMovableBlackFigures(1);
    UpdateWrongBishopFlag(static_cast<uint8_t>(s.Fw));
    s.e = BlackKingEdgeDistance(*this);
    s.Dkk = KingDistance(WhiteKingField(), BlackKingField());

    // 7 - 9. Main diagonal, sea snake, single queen mate.
    SelectMainDiagonal(s);
    SelectSeaSnake(s);
    if (UpdateSingleQueenMate())
        CollectWhiteFigureAndBlackPawnFields(c.m_Heuristics.m_SingleQueenMateWhiteFields, c.m_Heuristics.m_SingleQueenMateBlackPawnFields);

    // 10. Distant mating fields of the single queen.
    if (s.BlackFigures() == 0 && s.bP > 0 && ((s.Ws == 1 && s.Qs == 1) || (s.Ws == 0 && s.T)))
        s.Z = IsAnyFieldFarFromWhiteKing(PackFirstFieldsPassingTest());

    // 11. Material.
    const uint8_t whiteMaterial[] = {static_cast<uint8_t>(9 * s.wQ), static_cast<uint8_t>(5 * s.wR),
                                     static_cast<uint8_t>(3 * s.wB), static_cast<uint8_t>(3 * s.wN), static_cast<uint8_t>(s.wP)};
    const uint8_t blackMaterial[] = {static_cast<uint8_t>(9 * s.bQ), static_cast<uint8_t>(5 * s.bR),
                                     static_cast<uint8_t>(3 * s.bB), static_cast<uint8_t>(3 * s.bN), static_cast<uint8_t>(s.bP)};
    s.Mw = s.Mb = 0;
    for (int i = 0; i < 5; ++i)
        s.Mw += whiteMaterial[i], s.Mb += blackMaterial[i];
    c.m_Control.m_shRootWhiteMaterial = static_cast<uint16_t>(s.Mw);
    c.m_Analysis.m_shBlackMaterialSum = static_cast<int16_t>(s.Mb);
    c.m_Control.m_shRootWhitePawnsOn7th = CountWhitePawnsOnSeventhRank();

    // 12, 13.
    m_nSpecialHeuristics |= SH_3MOVESTOMATE;
    s.flags = (s.WhiteFigures() + s.wP == 1 && s.wB == 1) ? NODE_FLAG_LONE_WHITE_BISHOP : 0;

    // 14. Few men: the final selection by material.
    if (s.men <= 7) {
        s.flags |= SelectSpecialHeuristicsByMaterial(true, bGlobalRegisterHit, s.cache);
        if (s.Z)
            s.Off(SH_AREKINGSNEAR);
        if (s.bQ > 0 && s.Has(SH_DONTLETBLACKQUEENCHECKTWICE) && TestBlackQueenCheckTwice() == 0)
            s.Off(SH_DONTLETBLACKQUEENCHECKTWICE);
        return FinishWithHeader(s);
    }

    // 15. Eight or more men.
    s.MaterialRules();
    s.EdgeRules();
    s.KeyFigureBlocks();

    // 16. Without root move groups the late rules do not run.
    if (groups.empty())
        return FinishWithHeader(s);

    // 17. The late rules, then the key of the set.
    s.LateRules();
    s.Rekey();
    if (bGlobalRegisterHit)
        s.flags |= NODE_FLAG_GLOBAL_REGISTER;
    return s.flags;
}
