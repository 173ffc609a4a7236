// Scheduler workers answer to their node thread's number, so siblings share it: a split under
// one of them must not hand out numbers a sibling's split hands out too, or the stop that ends
// one sibling's worker (after that sibling found its mate) ends the other's search as well.
#include "search/threads/multithreading_level.h"
#include "search/scheduler_worker_setup.h"

#include <gtest/gtest.h>

namespace {

struct SchedulerWorkerNumbersThreads : ::testing::Test, TSchedulerWorkerSetup {
    // The node's answer as its search takes it: the split's, or its own search when unsplit.
    int8_t Answer()
    {
        const int8_t split = StartMultithreadingLevel<0, false>(node, 2, list);
        return split == RESULT_NOT_SPLIT ? FindMate(node, true) : split;
    }
};

} // namespace

TEST_F(SchedulerWorkerNumbersThreads, AStopForASiblingsWorkerLeavesThisWorkersMate)
{
    // The numbers a split under thread 3 hands out: worker k is first + k. A sibling (another
    // scheduler worker of thread 3) that found its mate stops its own worker k with a stop
    // addressed to first + k; it is held here while this worker searches.
    SetUpWorker(0);
    const int64_t first = node->GetFirstThreadOfNextLevel();
    EXPECT_EQ(first, 8);
    EXPECT_EQ(Answer(), RESULT_MATE); // the position and its key as a plain thread sees them
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        SetUpWorker(17);
        WriteEngineState(&problem, SCHEDULER_STOP, static_cast<int32_t>(first + k));
        EXPECT_EQ(Answer(), RESULT_MATE);
    }
    // A stop for the node's own thread still ends it, as it ends every worker of thread 3.
    SetUpWorker(17);
    WriteEngineState(&problem, SCHEDULER_STOP, 3);
    EXPECT_EQ(Answer(), RESULT_NO_MATE);
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
}
