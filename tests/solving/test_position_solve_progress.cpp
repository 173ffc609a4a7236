// The root progress of a solve from the shown position, as the progress handler sees it after
// every root move: it counts the legal root moves, expects a large pass total until the depths
// of eight plies and more set the true one, and waits for the last depth.
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "search/passes/progress_report.h"
#include "search/search_setup.h"
#include "solving/position_solve.h"
#include "solving/shown_board.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TProgressSample {
    uint16_t m_shDepth;
    int64_t m_nDone;
    uint64_t m_nRootMoves;
    uint64_t m_nPassTotal;
};

std::vector<TProgressSample> g_vSamples;
const TChessProblem* g_pProblem = nullptr;

void RecordProgress(const TProgressReport& report)
{
    if (!report.m_bHasProblem || !g_pProblem || report.m_nProblemNumber != g_pProblem->m_nNumber)
        return;
    const TChessProblem& p = *g_pProblem;
    g_vSamples.push_back({report.m_shPliesAtRoot, p.m_nProgressDone.load(), RelaxedLoad(p.m_nProgressTotal),
                          p.m_nProgressPassTotal.load()});
}

struct PositionSolveProgress : ::testing::Test, TSearchSetup {
    PositionSolveProgress()
    {
        g_ProgramOptions.LanguageId = 1;
        g_bRegressionRequested = true; // short pauses while the key is shown
        problem.m_nNumber = 9;
        g_vSamples.clear();
        g_pProblem = &problem;
        TSolvingWindowHandlers handlers;
        handlers.m_pfnReportSolvingProgress = RecordProgress;
        SetSolvingWindowHandlers(handlers);
    }
    ~PositionSolveProgress() override
    {
        g_pDisplayedChessboard = nullptr;
        g_bRegressionRequested = false;
        SetSolvingWindowHandlers(TSolvingWindowHandlers());
        g_pProblem = nullptr;
        SetProblemSolving(false, 9);
    }
};

} // namespace

TEST_F(PositionSolveProgress, CountsTheRootMovesAndWaitsForTheLastDepth)
{
    // Ra8 mates at once; with all solutions asked the depths 1, 3 and 5 are all searched.
    SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    problem.m_cSolutionMode = SOLVE_ALL_SOLUTIONS;
    problem.m_nProgressTotal = 1; // what an earlier solve left behind
    g_pDisplayedChessboard = &root;
    g_pPositionToSolve = &root;
    SolveFromPositionThreadProc();

    // Seven rook moves on the a file, five on the first rank, five king moves.
    constexpr uint64_t ROOT_MOVES = 17;
    bool bLastDepthAdvanced = false;
    uint16_t deepest = 0;
    ASSERT_FALSE(g_vSamples.empty());
    for (const TProgressSample& s : g_vSamples) {
        EXPECT_EQ(s.m_nRootMoves, ROOT_MOVES);
        EXPECT_EQ(s.m_nPassTotal, 0x8000u) << "depth " << s.m_shDepth;
        if (s.m_shDepth < 5)
            EXPECT_EQ(s.m_nDone, 0) << "depth " << s.m_shDepth;
        else
            bLastDepthAdvanced = bLastDepthAdvanced || s.m_nDone > 0;
        deepest = std::max(deepest, s.m_shDepth);
    }
    EXPECT_EQ(deepest, 5);
    EXPECT_TRUE(bLastDepthAdvanced);
    // The short depths leave no count behind.
    EXPECT_EQ(problem.m_nProgressDone.load(), 0);
    EXPECT_EQ(problem.m_bProgressWaitsForLastDepth.load(), 0);
}
