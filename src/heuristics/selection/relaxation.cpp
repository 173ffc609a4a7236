// One relaxation step of the special heuristics: after a pass under the heuristics that did not
// bring the answer, the first applicable step of a fixed priority list drops a heuristic,
// weakens a parameter, exchanges a heuristic for a milder one or raises the FindForcedMate kind.
// The step is deterministic except for the one that asks how long the passes took, so that the
// passes can be counted in advance.
#include "board/analysis_context.h"
#include "board/board_guards.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/selection/selection.h"
#include "platform/program_log.h"
#include "platform/relaxed.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

std::atomic<uint16_t> g_nRelaxationTickLock{0};

namespace {

constexpr uint32_t DLFU = SH_DONTLETFIGUREUNBLOCK;
constexpr uint32_t EDGE = SH_KEEPKINGONTHEEDGE;
constexpr uint32_t EXT_EDGE = SH_KEEPKINGWITHINEXTEDGE;
constexpr uint32_t SURROUNDED = SH_ASSERTBLACKKINGSURROUNDED;
constexpr uint32_t KEY_FIGURE = SH_KEYWHITEFIGURE;

// The passes count as near the time limit while the relaxation number is reached this soon
// after the pass driver began.
constexpr uint64_t TIME_LIMIT_MS = 1000;

// How a step ends: "one" answers 1, the set test 1 while the set is not empty, the time test 255
// while it is not empty.
enum class TEnd { One, SetTest, TimeTest };

void TakeRelaxationTickLock()
{
    unsigned failed = 0;
    while (g_nRelaxationTickLock.fetch_add(1) + 1 > 1) {
        g_nRelaxationTickLock.fetch_sub(1);
        if (++failed % 100 == 0)
            YieldThread();
    }
}

// The material of the root in the notation of the steps.
struct TMaterial {
    int wQ, wR, wB, wN, wP, bQ, bR, bB, bN, bP;
    int W, B, Mw, Mb;

    explicit TMaterial(const TChessboard& b)
    {
        const uint8_t* n = b.m_cFigureCounts;
        wQ = n[COUNT_WHITE_QUEENS], wR = n[COUNT_WHITE_ROOKS], wB = n[COUNT_WHITE_BISHOPS], wN = n[COUNT_WHITE_KNIGHTS];
        wP = n[COUNT_WHITE_PAWNS];
        bQ = n[COUNT_BLACK_QUEENS], bR = n[COUNT_BLACK_ROOKS], bB = n[COUNT_BLACK_BISHOPS], bN = n[COUNT_BLACK_KNIGHTS];
        bP = n[COUNT_BLACK_PAWNS];
        W = wQ + wR + wB + wN;
        B = bQ + bR + bB + bN;
        Mw = WhiteMaterial(b);
        Mb = BlackMaterial(b);
    }
};

bool IsBlackKingInCorner(const TChessboard& b)
{
    return (b.m_cBlackKingFile == 0 || b.m_cBlackKingFile == 7) && (b.m_cBlackKingRank == 0 || b.m_cBlackKingRank == 7);
}

// Neighbour fields of the black king, and those holding a black man.
int BlackKingNeighbours(const TChessboard& b) { return KING_NEIGHBOURS[b.BlackKingField()].m_cCount; }
int BlackMenNextToBlackKing(const TChessboard& b)
{
    int count = 0;
    for (uint8_t s : KING_NEIGHBOURS[b.BlackKingField()])
        count += (b.m_cFields[s] & FIGURE_BLACK) != 0;
    return count;
}

int FirstWhiteQueenField(const TChessboard& b)
{
    for (int s = 0; s < 64; ++s)
        if (b.m_cFields[s] == WHITE_QUEEN)
            return s;
    return -1;
}

class TRelaxationStep {
public:
    TRelaxationStep(TChessboard& board, uint8_t number)
        : b(board), c(*board.m_pAnalysisContext), S(board.m_nSpecialHeuristics), m(board), m_cNumber(number)
    {
    }

    uint8_t Run();

private:
    uint8_t End(TEnd end)
    {
        b.m_nHeuristicParams = b.ComputeHeuristicParams();
        if (end == TEnd::One)
            return 1;
        if (S == 0)
            return 0;
        return end == TEnd::TimeTest ? 255 : 1;
    }

    uint8_t Flights() const { return BlackKingFlightsKingLifted(b); }
    bool ForcedMateSteps(uint8_t& result);
    bool TimeDependentStep(uint8_t& k);
    uint8_t ReduceBlockedFigures();
    bool EdgeSteps(bool bRestored, uint8_t& result);
    bool AdmitsEdgeExceptions();
    uint8_t DropEdge();
    void SetExtendedEdge()
    {
        S |= EXT_EDGE;
        b.TrySetEdgeInclCorner();
    }
    // A step that drops SH_KEYWHITEFIGURE under the strict edge heuristic with the blocked
    // figures runs the next pass with the key figure in their place.
    void NoteKeyFigureSwap(uint32_t before)
    {
        if ((before & EDGE) && (before & DLFU) && c.m_Heuristics.m_bDontLetBlackKingMove)
            c.m_Control.m_bSwapDLFUAndKeyWhiteFigure = 1;
    }

    TChessboard& b;
    TAnalysisContext& c;
    uint32_t& S;
    const TMaterial m;
    const uint8_t m_cNumber;
};

uint8_t TRelaxationStep::Run()
{
    const uint8_t kingFile = static_cast<uint8_t>(b.m_cBlackKingFile), kingRank = static_cast<uint8_t>(b.m_cBlackKingRank);
    // 1-2. The pending exchanges of the steps before.
    bool bRestored = false;
    if (c.m_Control.m_bRestoreDLFU) {
        c.m_Control.m_bRestoreDLFU = 0;
        S |= DLFU;
        bRestored = true;
    }
    if (c.m_Control.m_bSwapDLFUAndKeyWhiteFigure) {
        if (S & DLFU) {
            S = (S & ~DLFU) | KEY_FIGURE;
            return End(TEnd::One);
        }
        S = (S | DLFU) & ~KEY_FIGURE;
        c.m_Control.m_bSwapDLFUAndKeyWhiteFigure = 0;
    }
    // 3. Find-forced-mate has steps of its own.
    if (S & SH_FINDFORCEDMATE) {
        uint8_t result = 0;
        ForcedMateSteps(result);
        return result;
    }
    // 4-8. The single heuristics, one a step, dropped in this order.
    for (uint32_t bit : {SH_SWEEPINGWHITEROOK, SH_ZUGZWANG, SH_SEASNAKE, SH_ONECOLORPLAYPOSSIBLE, SH_KEEPKINGNEARCORNER}) {
        if (!(S & bit))
            continue;
        S &= ~bit;
        if (bit == SH_SEASNAKE && c.m_Control.m_SeaSnakeFields.m_cCount == 0 && b.m_pProblem)
            b.m_pProblem->m_bSafeMode = 1;
        if (bit == SH_ONECOLORPLAYPOSSIBLE)
            b.m_cCaptures &= static_cast<uint8_t>(~CAPTURES_ONE_COLOUR_MODE);
        return End(TEnd::SetTest);
    }
    // 9. The edge gives way to the surrounded king.
    if ((S & EDGE) && c.m_Heuristics.m_bDontLetBlackKingMove && c.m_Heuristics.m_bDontLetBlackKingMoveExceptions && c.m_Control.m_bEdgeSwapToSurroundedAllowed) {
        S = (S & ~EDGE) | SURROUNDED;
        return End(TEnd::One);
    }
    // 10. Blocked figures chosen automatically, three or more free at the root: they are reduced.
    const bool bBlockedListed = (S & DLFU) || c.m_Control.m_bDLFUAppliedDynamically;
    if (c.m_Heuristics.m_bBlockedFiguresAutoSelected && bBlockedListed && c.m_Heuristics.m_cRootUnblockedBlackFigureCount >= 3)
        return ReduceBlockedFigures();
    // 11. The main diagonal is dropped.
    if (S & SH_DONTLEAVEMAINDIAGONAL) {
        S &= ~SH_DONTLEAVEMAINDIAGONAL;
        return End(TEnd::SetTest);
    }
    // 12. The key figure is dropped against a cornered, walled-in king.
    if ((S & KEY_FIGURE) && m.W >= 2 && IsBlackKingInCorner(b) && b.IsBlackKingWalledIn()) {
        const uint32_t before = S;
        S &= ~KEY_FIGURE;
        NoteKeyFigureSwap(before);
        return End(TEnd::SetTest);
    }
    // 13. The edge heuristic's own steps.
    if (S & EDGE) {
        uint8_t result = 0;
        if (EdgeSteps(bRestored, result))
            return result;
    }
    // 14. Blocked figures chosen automatically: they are reduced.
    if (c.m_Heuristics.m_bBlockedFiguresAutoSelected && ((S & DLFU) || c.m_Control.m_bDLFUAppliedDynamically))
        return ReduceBlockedFigures();
    // 15. The key figure is dropped.
    if (S & KEY_FIGURE) {
        const uint32_t before = S;
        S &= ~KEY_FIGURE;
        NoteKeyFigureSwap(before);
        return End(TEnd::One);
    }
    // 16-17. The queen's double check and the promoted queen, when judged dispensable.
    if (c.m_Heuristics.m_bBlackQueenCheckTwiceTentative && (S & SH_DONTLETBLACKQUEENCHECKTWICE)) {
        S &= ~SH_DONTLETBLACKQUEENCHECKTWICE;
        return End(TEnd::SetTest);
    }
    if (c.m_Heuristics.m_bWhiteDominant && (S & SH_DONTLETPROMOTEDQUEENMOVE)) {
        S &= ~SH_DONTLETPROMOTEDQUEENMOVE;
        return End(TEnd::SetTest);
    }
    // 18. The blocked figures are followed to their present fields instead of their first ones.
    if (c.m_Heuristics.m_cBlockedFigureCount != 0 && !c.m_Heuristics.m_bUseBoardBlockedFigures) {
        c.m_Heuristics.m_bUseBoardBlockedFigures = 1;
        return End(TEnd::One);
    }
    // 19. The single queen's mate is dropped.
    if (S & SH_SINGLEQUEENMATE) {
        S &= ~SH_SINGLEQUEENMATE;
        return End(TEnd::SetTest);
    }
    // 20. Against a bare king with few minor figures the figures are kept while the king is held.
    if (S & SH_DONTLOSEANYFIGURES) {
        bool bKeep = (b.m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING) && (S & SURROUNDED) && m.wQ + m.wR == 0 && m.W <= 3;
        for (uint8_t s = 0; bKeep && s < 64; ++s)
            if (IsWhitePawnFigure(b.m_cFields[s]) && b.CanWhitePawnPromoteInTime(s))
                bKeep = false;
        if (!bKeep) {
            S &= ~SH_DONTLOSEANYFIGURES;
            return End(TEnd::SetTest);
        }
    }
    // 21. The surrounded king: first the strict form, then the heuristic.
    if (S & SURROUNDED) {
        if (c.m_Heuristics.m_bAssertBlackKingSurroundedStrict)
            c.m_Heuristics.m_bAssertBlackKingSurroundedStrict = 0;
        else
            S &= ~SURROUNDED;
        return End(TEnd::SetTest);
    }
    // 22. The edge is dropped.
    if (S & EDGE)
        return DropEdge();
    // 23. The blocked figures are released, unless only pawns guard the king on the extended edge.
    if ((S & DLFU) || c.m_Control.m_bDLFUAppliedDynamically) {
        bool bSkip = false;
        if ((S & EXT_EDGE) && b.CanBlackFigureMoveAfterWhitePass() == 0) {
            uint8_t attackers[32];
            const uint8_t n = b.ListBlackAttackersOfFieldLegal(kingFile, kingRank, attackers);
            bSkip = true;
            for (int i = 0; i < n && bSkip; ++i)
                bSkip = IsBlackPawnFigure(b.m_cFields[attackers[i] & 63]);
            bSkip = bSkip && !b.HasMobileBlackPawnDefendedByPiece();
        }
        if (!bSkip) {
            if (!b.DropBlockedBishopsAndKnights()) {
                S &= ~DLFU;
                c.m_Heuristics.m_bApplyDLFUDynamically = 0;
                c.m_Control.m_bDLFUAppliedDynamically = 0;
            }
            return End(TEnd::SetTest);
        }
    }
    // 24. The extended edge: first the strict form, then the heuristic.
    if (S & EXT_EDGE) {
        if (c.m_Heuristics.m_bExtEdgeStrict) {
            c.m_Heuristics.m_bExtEdgeStrict = 0;
        } else {
            S &= ~EXT_EDGE;
            if (Flights() <= 1 || b.MatchQueenAndBlockedPawnsPattern() != 0)
                S |= SURROUNDED;
        }
        return End(TEnd::SetTest);
    }
    // 25. What is never dropped one by one goes with the last step.
    for (uint32_t bit : {SH_DONTLETBLACKQUEENCHECKTWICE, SH_SKIPWORSTWHITEMOVES})
        if (S & bit) {
            S &= ~bit;
            return End(TEnd::SetTest);
        }
    S = 0;
    return End(TEnd::SetTest);
}

// Steps 10 and 14: the covered rooks leave the blocked-figure list; when nothing is left of it
// the heuristic goes.
uint8_t TRelaxationStep::ReduceBlockedFigures()
{
    if (!b.ReleaseBlockedFigures()) {
        S &= ~DLFU;
        c.m_Heuristics.m_bApplyDLFUDynamically = 0;
        c.m_Control.m_bDLFUAppliedDynamically = 0;
        if (c.m_Control.m_bEnableHeuristicsFallback)
            c.m_Control.m_bDLFUDroppedWithFallback = 1;
    }
    return End(TEnd::SetTest);
}

bool TRelaxationStep::ForcedMateSteps(uint8_t& result)
{
    uint8_t& k = c.m_Control.m_cFindForcedMateKind;
    const int ks = c.m_Control.m_cFindForcedMateKindSet;
    // 3a. The preliminary edge pass is over: the selected set comes back.
    if (c.m_Heuristics.m_bFFMPreliminaryEdgePass) {
        c.m_Heuristics.m_bFFMPreliminaryEdgePass = 0;
        S = c.m_Control.m_nSavedSpecialHeuristics;
        result = End(TEnd::SetTest);
        return true;
    }
    // 3b. A further kind, while the relaxations allow.
    const int allowed = c.m_Heuristics.m_bFFMCustom ? c.m_Analysis.m_cFFMCustomRelaxations : c.m_Control.m_cFindForcedMateRelaxations;
    if (static_cast<int>(k) - ks < allowed) {
        ++k;
        if (k == 4 && b.IsLoneQueenAgainstShutInFigures())
            k = 5;
        result = End(TEnd::SetTest);
        return true;
    }
    // 3c. Kind 5 goes on to kind 6 without a White queen, with many figures or a short task.
    if (k == 5 && m.wQ == 0 && (((b.m_shNodeFlags & NODE_FLAG_MANY_FIGURES) && m.bQ != 0) || b.m_shPliesAtRoot <= 21)) {
        k = 6;
        result = End(TEnd::SetTest);
        return true;
    }
    // 3d. With other heuristics the kind is estimated afresh.
    if (c.m_Heuristics.m_cFFMWithOtherHeuristics == 1) {
        const uint16_t estimate = b.EstimateFindForcedMateKind(static_cast<int16_t>(m.Mw), static_cast<int16_t>(m.Mb), Flights());
        if (estimate != 0) {
            b.SetFindForcedMateKind(estimate);
            result = End(TEnd::SetTest);
            return true;
        }
    }
    // 3e. The end tests, then the step that depends on the time.
    const int figures = m.W;
    bool bEnds = figures < 2 || (figures == 2 && m.wQ != 0);
    if (!bEnds)
        bEnds = IsBlackKingInCorner(b) && figures > 3 && b.DoesWhiteLineFigureCutOffBlackKing() &&
                b.CountWhiteFiguresNearBlackKing(4) <= 1;
    if (!bEnds) {
        const int blocked = b.SumBlockedFiguresAttackingField(static_cast<uint8_t>(b.BlackKingField()));
        bEnds = blocked != 0 && m.Mb - blocked < m.Mw;
    }
    if (!bEnds)
        bEnds = m.wQ != 0 && m.W >= 3 && b.HasWhiteQueenSafeMove() && b.HasWhiteMoveThreateningMateInOne();
    if (!bEnds && TimeDependentStep(k)) {
        result = End(TEnd::TimeTest);
        return true;
    }
    // 3f. A custom set-up goes back to its kind and relaxes as usual from now on.
    if (c.m_Heuristics.m_bFFMCustom) {
        c.m_Heuristics.m_bFFMCustom = 0;
        k = static_cast<uint8_t>(ks);
    } else {
        S &= ~SH_FINDFORCEDMATE;
    }
    result = End(TEnd::SetTest);
    return true;
}

// When the relaxation number was reached soon after the passes began, the kind rises once more.
bool TRelaxationStep::TimeDependentStep(uint8_t& k)
{
    TChessProblem* problem = b.m_pProblem;
    // Numbers beyond the table, and boards without a problem, count as far beyond the limit.
    uint64_t calcTime = UINT64_MAX;
    if (problem && m_cNumber >= 1 && m_cNumber <= 16) {
        uint64_t& entry = problem->Solving().m_nRelaxationTicks[m_cNumber - 1];
        if (RelaxedLoad(entry) < problem->m_nSolveStartTick) {
            TakeRelaxationTickLock();
            RelaxedStore(entry, GetTickCount64());
            g_nRelaxationTickLock.fetch_sub(1);
        }
        calcTime = RelaxedLoad(entry) - problem->Solving().m_nPassDriverStartTick;
    }
    if (calcTime >= 800 && calcTime <= 1200) {
        char line[160];
        std::snprintf(line, sizeof line, "Time dependent relaxation near the limit: calcTime=%llu msec.; limit=%llu msec. %s",
                      static_cast<unsigned long long>(calcTime), static_cast<unsigned long long>(TIME_LIMIT_MS),
                      calcTime < TIME_LIMIT_MS ? "(additional relaxation accepted)" : "(additional relaxation refused)");
        // The line is the whole format: a '%' in it stays literal.
        WriteGUILog("%s", line);
    }
    if (calcTime >= TIME_LIMIT_MS || k >= 6 || (k == 2 && m.wQ != 0))
        return false;
    ++k;
    if (k == 3)
        k = 4;
    else if (k == 5)
        k = 6;
    return true;
}

// Step 13 with SH_KEEPKINGONTHEEDGE on: true when one of its steps ended the call.
bool TRelaxationStep::EdgeSteps(bool bRestored, uint8_t& result)
{
    if (c.m_Heuristics.m_bDontLetBlackKingMove) {
        // 13a. One pass without the blocked figures when a lone white figure faces many of them.
        if ((S & DLFU) && !bRestored && m.W == 1 && c.m_Heuristics.m_cBlockedFigureCount >= 3) {
            S &= ~DLFU;
            c.m_Control.m_bRestoreDLFU = 1;
            result = End(TEnd::One);
            return true;
        }
        if (!c.m_Heuristics.m_bDontLetBlackKingMoveExceptions && AdmitsEdgeExceptions()) {
            c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 1;
            result = End(TEnd::One);
            return true;
        }
    }
    // 13b. The king may move along its edge.
    if (c.m_Heuristics.m_bDontLetBlackKingMove && BlackKingEdgeDistance(b) == 0) {
        c.m_Heuristics.m_bDontLetBlackKingMove = 0;
        if (c.m_Control.m_cRootMovableBlackFigures > 1 &&
            ((!(b.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) && m.wQ + m.wR == 2 && m.wB >= 1 &&
              !b.HasBlackKingFlightFieldFrom(b.m_cBlackKingFile, b.m_cBlackKingRank)) ||
             b.CanAssertBlackKingSurrounded()))
            S = (S & ~EDGE) | SURROUNDED;
        result = End(TEnd::One);
        return true;
    }
    return false;
}

// The tests J1 to J5: the strict edge heuristic admits its exceptions.
bool TRelaxationStep::AdmitsEdgeExceptions()
{
    const int kingFile = b.m_cBlackKingFile, kingRank = b.m_cBlackKingRank;
    const bool bOnEdge = BlackKingEdgeDistance(b) == 0;
    const int neighbours = BlackKingNeighbours(b);
    const int blackNeighbours = BlackMenNextToBlackKing(b);
    // J1.
    if (m.wQ == 1 && m.wR + m.wB + m.wN == 0 && m.B >= 2 && KingDistance(b.WhiteKingField(), b.BlackKingField()) == 2 && bOnEdge &&
        b.HasBlackKingFlightFieldFrom(kingFile, kingRank) && !b.HasBlackKingTwoStepEscape())
        return true;
    // J2.
    if (blackNeighbours == neighbours - 1)
        return true;
    // J3.
    const int queen = FirstWhiteQueenField(b);
    if (m.wQ != 0 && b.CountWhiteFiguresControllingBlackKingZone() >= 2 && queen >= 0 &&
        b.CountSafeMovesOfWhiteFigure(static_cast<uint8_t>(queen), 0) >= 2)
        return true;
    // J4.
    if (m.W + m.B <= 3 && blackNeighbours == neighbours - 2)
        return true;
    // J5. A lone movable black rook next to its king against a queen with little else to move.
    TSmallFieldSet movable{};
    if (b.ListMovableBlackPiecesAfterWhitePass(&movable) != 1 || movable.m_cCount != 1)
        return false;
    const uint8_t rook = movable.m_cFields[0];
    if ((b.m_cFields[rook] & ~FIGURE_BLOCKED) != BLACK_ROOK || KingDistance(rook, b.BlackKingField()) > 1 || m.wQ != 1)
        return false;
    return queen >= 0 && b.CountMobileWhiteFigures() <= 2 && b.HasSafeNonRepeatingMoveOfWhiteFigure(static_cast<uint8_t>(queen), 0);
}

// Step 22: SH_KEEPKINGONTHEEDGE goes; what holds the king from now on depends on how near the
// edge it stands and on White's material.
uint8_t TRelaxationStep::DropEdge()
{
    S &= ~EDGE;
    const int f = b.m_cBlackKingFile, r = b.m_cBlackKingRank;
    static constexpr int EDGE_TABLE[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    const int d = std::min(EDGE_TABLE[f], EDGE_TABLE[r]);
    const uint8_t flights = Flights();
    // 1. King and pawns against a king on its edge: the pawn-box rule.
    if (d == 0 && m.W == 0 && !b.CanWhitePromoteSafelyIgnoringBlackChecks()) {
        if (flights > 1 || m.wP == 0)
            return End(TEnd::SetTest);
        int r0 = std::max(r - 3, 0);
        if (r0 == 2)
            r0 = 1;
        int pawns = 0;
        for (int file = std::max(f - 3, 0); file <= std::min(f + 3, 7); ++file)
            for (int rank = r0; rank <= std::min(r + 3, 7); ++rank)
                pawns += IsWhitePawnFigure(b.m_cFields[FieldOf(file, rank)]);
        if (pawns >= 5) {
            S |= SURROUNDED;
            return End(TEnd::One);
        }
        return End(TEnd::SetTest);
    }
    const bool bJudged = (b.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) != 0;
    // 2. Near the edge the extended edge may take its place.
    if (d <= 1) {
        if (bJudged) {
            const bool bNoHeavy = m.wQ + m.wR == 0 && !b.CanWhitePromoteSafely();
            if (!bNoHeavy && !(m.wQ && m.wR && m.bR && m.bQ))
                SetExtendedEdge();
        } else if (b.ShouldUseExtEdgeHeuristic()) {
            SetExtendedEdge();
        }
    }
    // 3. The material rule.
    uint8_t figures = 0, pawns = 0, whiteFigures = 0, whitePawns = 0;
    b.CountFiguresAndPawns(figures, pawns, whiteFigures, whitePawns);
    if (!(S & EXT_EDGE) && m.W > 1 && flights <= 2 && figures + pawns > 4) {
        const bool bTwoKnightsOnly = m.wN == 2 && m.W == 2 && m.wP == 0;
        const bool bExcepted = m.W <= 2 && m.wQ + m.wR == 0 &&
                               (KingDistance(b.WhiteKingField(), b.BlackKingField()) > 2 || bTwoKnightsOnly);
        if (!bExcepted)
            S |= SURROUNDED;
    }
    // 4-5. The extended edge near the edge, else the surrounded king with few flights.
    if (bJudged && d <= 1 && !(S & SURROUNDED))
        SetExtendedEdge();
    if (!(S & EXT_EDGE) && flights <= 1)
        S |= SURROUNDED;
    return End(TEnd::SetTest);
}

// On an exception leaving a relaxation call the log's AFTER line is still written for the board.
// What the call changed stays: the next solve selects its heuristics afresh.
class TRelaxationFrame {
public:
    explicit TRelaxationFrame(TChessboard& board) : m_Board(board), m_nExceptions(std::uncaught_exceptions()) {}
    ~TRelaxationFrame()
    {
        if (std::uncaught_exceptions() <= m_nExceptions)
            return;
        try {
            m_Board.LogTryRelaxSpecialHeuristics(false);
        } catch (...) {
            // The exception on its way out is the one the caller learns of.
        }
    }
    TRelaxationFrame(const TRelaxationFrame&) = delete;
    TRelaxationFrame& operator=(const TRelaxationFrame&) = delete;

private:
    TChessboard& m_Board;
    const int m_nExceptions;
};

} // namespace

uint8_t TChessboard::TryRelaxSpecialHeuristics()
{
    if (!m_pAnalysisContext)
        return 0;
    TAnalysisContext& c = *m_pAnalysisContext;
    const TRelaxationFrame frame(*this);
    LogTryRelaxSpecialHeuristics(true);
    c.m_Control.m_bDLFUDroppedWithFallback = 0;
    uint8_t result = 0;
    if (!c.m_Control.m_bLetRelaxHeuristics) {
        m_nSpecialHeuristics = 0;
        m_nHeuristicParams = ComputeHeuristicParams();
    } else if (!IsWhiteToMove()) {
        // The parent's steps make their trial moves on the position stack, where this board may
        // lie: its record is put back afterwards.
        if (m_pPrevious) {
            {
                // Put back on every way out: an exception must not leave a trial position here.
                const TBoardRestore<> record(this);
                result = m_pPrevious->TryRelaxSpecialHeuristics();
            }
            m_nSpecialHeuristics = result != 0 ? m_pPrevious->m_nSpecialHeuristics : 0;
            m_nHeuristicParams = ComputeHeuristicParams();
        }
    } else {
        ++c.m_Control.m_cRelaxationNumber;
        result = TRelaxationStep(*this, c.m_Control.m_cRelaxationNumber).Run();
    }
    LogTryRelaxSpecialHeuristics(false);
    return result;
}
