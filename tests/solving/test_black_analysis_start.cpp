// What the analysis of Black's defence resets on the shown board before it searches, and what
// its searches leave of the board's search data.
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "platform/program_options.h"
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "solving/black_analysis.h"
#include "solving/black_defences.h"
#include "solving/heuristics_prompt.h"
#include "solving/shown_board.h"
#include "solving/shown_board_solve.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"

#include <gtest/gtest.h>

namespace {

struct BlackAnalysisStart : TShownBoardSolve {
    BlackAnalysisStart() : TShownBoardSolve(13) {}
};

} // namespace

// The relaxation steps of an earlier search on the same board are not this analysis' steps: it
// starts from the first (here Black loses at once, so nothing is relaxed at all).
TEST_F(BlackAnalysisStart, RelaxationStartsFromTheFirstStep)
{
    SetUpFen("k7/7p/NK6/8/8/8/8/6R1 b - - 0 1", 2);
    root.EnsureAnalysisContext().m_Control.m_cRelaxationNumber = 5;
    g_pDisplayedChessboard = &root;
    g_bBlackDefenceQuick = true;
    BlackToMoveThreadProc();
    EXPECT_TRUE(GetStatusText().starts_with(L"Not found any defence against mate. The best looks: "));
    EXPECT_EQ(root.m_pAnalysisContext->m_Control.m_cRelaxationNumber, 0);
}

// The best losing defence runs a solving pass after each Black move on the board's own search
// data; afterwards they are as the caller left them: no per-ply list points into the finished
// pass, the user's choice of no pass without heuristics stands.
TEST_F(BlackAnalysisStart, BestLosingDefenceLeavesTheSearchDataAsItFoundThem)
{
    SetUpFen("k7/7p/NK6/8/8/8/8/6R1 b - - 0 1", 2);
    TAnalysisContext& context = root.EnsureAnalysisContext();
    context.m_Control.m_bRunPassWithoutHeuristics = 0;
    TMove callerList[1] = {};
    for (uint16_t plies = 0; plies <= 2; ++plies) {
        context.m_Pass.m_cPlyMoveCount[plies] = 1;
        context.m_Pass.m_pPlyMoveList[plies] = callerList;
    }
    TMove out;
    TDefenceCandidates equivalents;
    FindBestLosingDefence(root, out, 1, nullptr, &equivalents);
    ASSERT_EQ(equivalents.size(), 2u); // a pass ran after each pawn move
    for (uint16_t plies = 0; plies <= 2; ++plies) {
        EXPECT_EQ(context.m_Pass.m_cPlyMoveCount[plies], 1) << plies;
        EXPECT_EQ(context.m_Pass.m_pPlyMoveList[plies], callerList) << plies;
    }
    EXPECT_EQ(context.m_Control.m_bRunPassWithoutHeuristics, 0);
}

// The quick analysis keeps the adaptive depth rules of the quicker-mate deepening, the exact one
// drops them, and the flag outlasts the analysis; a heuristics choice remembered for another solve
// is forgotten.
TEST_F(BlackAnalysisStart, QuickOrExactSetsTheAdaptiveDepthRulesAndForgetsTheRememberedChoice)
{
    for (const bool bQuick : {false, true}) {
        SetUpFen("k7/7p/NK6/8/8/8/8/6R1 b - - 0 1", 2);
        problem.m_bAdaptiveQuickerMateDepth = bQuick ? 0 : 1;
        g_RememberedHeuristics.m_cKind = 1;
        g_pDisplayedChessboard = &root;
        g_bBlackDefenceQuick = bQuick;
        BlackToMoveThreadProc();
        EXPECT_EQ(problem.m_bAdaptiveQuickerMateDepth, bQuick ? 1 : 0) << bQuick;
        EXPECT_EQ(g_RememberedHeuristics.m_cKind, 0) << bQuick;
    }
}

// Safe mode follows the QuickMode setting and the problem's SAFEMODE option alone: the exact
// analysis (Shift+F5) runs in quick mode like the quick one when the setting asks for it.
TEST_F(BlackAnalysisStart, SafeModeFollowsTheSettingAndTheOptionInBothModes)
{
    struct TCase {
        bool bQuickModeSetting;
        bool bSafeModeOption;
        bool bQuickAnalysis;
        uint8_t expected;
    };
    const TCase cases[] = {
        {true, false, false, 0}, {true, false, true, 0}, {true, true, false, 1},
        {true, true, true, 1},   {false, false, false, 1}, {false, false, true, 1},
    };
    const bool bQuickModeBefore = g_ProgramOptions.QuickMode;
    const uint16_t optionsBefore = problem.m_shOptions;
    for (const TCase& c : cases) {
        SetUpFen("k7/7p/NK6/8/8/8/8/6R1 b - - 0 1", 2);
        g_ProgramOptions.QuickMode = c.bQuickModeSetting;
        problem.m_shOptions = c.bSafeModeOption ? (optionsBefore | OPTION_SAFEMODE) : (optionsBefore & ~OPTION_SAFEMODE);
        problem.m_bSafeMode = 1 - c.expected;
        g_pDisplayedChessboard = &root;
        g_bBlackDefenceQuick = c.bQuickAnalysis;
        BlackToMoveThreadProc();
        EXPECT_EQ(problem.m_bSafeMode, c.expected) << c.bQuickModeSetting << c.bSafeModeOption << c.bQuickAnalysis;
    }
    g_ProgramOptions.QuickMode = bQuickModeBefore;
    problem.m_shOptions = optionsBefore;
}

// A stop during the search with heuristics: every later search answers at once, the loop
// still takes the relaxation steps that are left and the analysis ends stopped, with no move
// played and the engine back to run.
TEST_F(BlackAnalysisStart, AStopEndsTheSearchLoopOnceNothingIsLeftToRelax)
{
    SetUpFen("8/8/8/3k4/8/8/8/R3K3 w - - 0 1", 3);
    TChessboard* shown = White(root, "a1a2");
    ASSERT_NE(shown, nullptr);
    // Two heuristics to relax, one a step: the second step leaves none. The shown board takes
    // them from the problem's stored choice for its start position.
    constexpr uint32_t heuristics = SH_SWEEPINGWHITEROOK | SH_ZUGZWANG;
    root.m_nSpecialHeuristics = heuristics;
    TChessboard* const own = problem.m_pStartChessboard;
    problem.m_pStartChessboard = &root;
    THeuristicsSnapshot& stored = problem.Solving().m_SolutionHeuristics;
    stored.m_cKind = 1;
    std::memcpy(stored.m_cFields, root.m_cFields, 64);
    stored.m_nSpecialHeuristics = heuristics;
    stored.m_bLetRelaxHeuristics = 1;
    g_pDisplayedChessboard = shown;
    g_bBlackDefenceQuick = true;
    static TChessProblem* s_pStopped;
    s_pStopped = &problem;
    TSolvingWindowHandlers handlers;
    // The clock starts just before the search: the user stops there.
    handlers.m_pfnResetProblemClock = [](uint32_t) {
        WriteEngineState(s_pStopped, SCHEDULER_STOP, -1);
        return false;
    };
    SetSolvingWindowHandlers(handlers);
    BlackToMoveThreadProc();
    SetSolvingWindowHandlers(TSolvingWindowHandlers());
    EXPECT_EQ(GetStatusText(), L"Analysis stopped by user");
    EXPECT_EQ(g_pDisplayedChessboard, shown);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN);
    EXPECT_EQ(context.m_Control.m_cRelaxationNumber, 2);
    EXPECT_EQ(shown->m_nSpecialHeuristics, 0u);
    problem.m_pStartChessboard = own;
}
