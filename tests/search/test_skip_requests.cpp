// A skip request ends with the search it was meant for: one addressed to any worker of a
// fan-out below a node is served by that node once the fan-out has returned, so the number's
// next search does not find it still pending and give its moves up at once.
#include "search/engine_control.h"
#include "search/node/search_internal.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SkipRequestTest : ::testing::Test, TSearchSetup {};

TEST_F(SkipRequestTest, ARequestToAnyWorkerBelowTheNodeEndsThere)
{
    // Thread 0 of four, one move below the root of a two-level solve: its fan-out's workers
    // are the four numbers from the first one on; the fifth belongs to thread 1's fan-out.
    SetUpFen("k7/8/2K5/8/8/8/8/7R w - - 0 1", 9);
    root.m_shPliesAtRoot = 11;
    problem.m_cMultithreadingLevels = 2;
    context.m_Control.m_cThreadsPerLevel = 4;
    context.m_Pass.m_shThreadNumber = 0;
    const int64_t first = root.GetFirstThreadOfNextLevel();
    ASSERT_EQ(first, 4);

    // A worker started later under that number, at the node's White reply below the ply.
    TChessboard worker(root, context);
    worker.m_pProblem = &problem;
    worker.m_pAnalysisContext->m_Pass.m_shThreadNumber = 0;
    worker.m_shPliesLeft = 5;
    TMove list[1] = {};

    for (int k = 0; k <= 4; ++k) {
        const int32_t thread = static_cast<int32_t>(first + k);
        SCOPED_TRACE("worker " + std::to_string(thread));
        const bool bOurs = k < 4;
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
        // A Black ply above the worker's start (a defence of the node's line).
        WriteSkipRequest(&problem, thread, 6, 0);
        ServeSkipAfterCall(root);
        const TEngineStateView v = TEngineStateView::Read(problem);
        EXPECT_EQ(v.m_cState, bOurs ? SCHEDULER_RUN : SCHEDULER_SWITCH);
        // The number's next search runs on instead of answering at once.
        worker.m_pAnalysisContext->m_Pass.m_shThreadNumber = thread;
        int i = 0;
        EXPECT_EQ(PollEngineState(&worker, list, 1, i, true, false, 1) == POLL_GO_ON, bOurs);
    }
}

} // namespace
