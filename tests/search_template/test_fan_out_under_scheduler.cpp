// The FindMateFFM fan-out under a scheduler worker: the worker shares its number with its
// siblings, so a split there would share its workers' numbers with a sibling's split too.
#include "search_template/multithreading_level_ffm.h"
#include "search/scheduler_worker_setup.h"

#include <gtest/gtest.h>

namespace {

struct FanOutUnderSchedulerThreads : ::testing::Test, TSchedulerWorkerSetup {
    int8_t Answer()
    {
        // The kind-2 form of the kinds 7-9 roots: it runs no quicker-mate look of the whole node
        // first, so each worker's mate comes from its own slice.
        const int8_t split = StartMultithreadingLevelFFM<2, false, -1, true, false, -11>(node, 2, list, 0x7FFF);
        return split == RESULT_NOT_SPLIT ? FindMate(node, true) : split;
    }
};

} // namespace

TEST_F(FanOutUnderSchedulerThreads, AStopForASiblingsWorkerLeavesThisWorkersMate)
{
    // As in the FindMate level: a sibling's stop for its worker k (first + k) is held while this
    // scheduler worker of the same thread searches.
    SetUpWorker(0);
    const int64_t first = node->GetFirstThreadOfNextLevel();
    EXPECT_EQ(Answer(), RESULT_MATE);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        SetUpWorker(17);
        WriteEngineState(&problem, SCHEDULER_STOP, static_cast<int32_t>(first + k));
        EXPECT_EQ(Answer(), RESULT_MATE);
    }
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
}
