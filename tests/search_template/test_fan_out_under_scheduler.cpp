// The FindMateFFM fan-out under a scheduler worker: the worker shares its number with its
// siblings, so a split there would share its workers' numbers with a sibling's split too.
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

namespace {

// The queen and bishop mate in 4 with the quiet Qd3 only; Qb1+ gives the queen away.
const char* const QUEEN_BISHOP = "8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1";

struct FanOutUnderSchedulerThreads : ::testing::Test, TSearchSetup {
    TChessboard* node = nullptr;
    TMove list[255];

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
