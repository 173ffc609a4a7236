// Scheduler workers answer to their node thread's number, so siblings share it: a split under
// one of them must not hand out numbers a sibling's split hands out too, or the stop that ends
// one sibling's worker (after that sibling found its mate) ends the other's search as well.
#include "search/engine_control.h"
#include "search/multithreading_level.h"
#include "search_setup.h"

#include <gtest/gtest.h>

namespace {

// The queen and bishop mate in 4 with the quiet Qd3 only; Qb1+ gives the queen away (Kxb1, and
// a lone bishop never mates).
const char* const QUEEN_BISHOP = "8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1";

struct SchedulerWorkerNumbersThreads : ::testing::Test, TSearchSetup {
    TChessboard* node = nullptr;
    TMove list[MAX_MOVES];

    // The node as a scheduler worker of thread 3 has it (two threads per level); its two
    // candidates are the key and the queen sacrifice, one per worker of a split.
    void SetUpWorker(int16_t schedulerNodePlies)
    {
        SetUpFen(QUEEN_BISHOP, 7);
        root.m_shPliesAtRoot = static_cast<uint16_t>(root.m_shPliesLeft + 10);
        node = &context.m_pBoards[root.m_shPliesLeft + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_pRootBoard = node;
        context.m_cThreadsPerLevel = 2;
        context.m_nThreadNumber = 3;
        context.m_shSchedulerNodePlies = schedulerNodePlies;
        list[0] = ParseMove("f5d3");
        list[1] = ParseMove("f5b1");
        ClearRegister();
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    }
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
