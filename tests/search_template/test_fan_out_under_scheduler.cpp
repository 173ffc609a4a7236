// The FindMateFFM fan-out under a scheduler worker: the worker shares its number with its
// siblings, so a split there would share its workers' numbers with a sibling's split too.
#include "search/engine_control.h"
#include "search/scheduler_worker_setup.h"
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

namespace {

// King and rook against king: mate in 6 with Kf5 alone (13 plies here, so other moves may mate
// in 7); Re7 and Rf7+ give the rook away (Kxe7, Kxf7).
constexpr const char* ROOK_MATE = "5k2/2R5/8/8/6K1/8/8/8 w - - 0 1";
constexpr uint16_t ROOK_MATE_PLIES = 13;

// The workers a split started: each one's end is reported once, with no board.
int g_nWorkersGone = 0;
void CountWorkersGone(TChessboard* board, const char*)
{
    if (!board)
        ++g_nWorkersGone;
}

struct FanOutUnderSchedulerThreads : ::testing::Test, TSchedulerWorkerSetup {
    TSearchProgressCallback m_pPrevious = g_pProgressCallback.load();

    ~FanOutUnderSchedulerThreads() override { SetSearchProgressCallback(m_pPrevious); }

    // A kind-2 node at depth 9: each worker's look for a quicker mate of the whole node goes 9
    // plies deep, short of the mate in 6, so a worker finds the mate only in its own slice.
    int8_t Split()
    {
        g_nWorkersGone = 0;
        SetSearchProgressCallback(CountWorkersGone);
        const int8_t split = StartMultithreadingLevelFFM<2, false, -1, true, false, 9>(node, 2, list, 0x7FFF);
        SetSearchProgressCallback(m_pPrevious);
        return split;
    }
    // The node's answer as its search takes it: the split's, or its own search when unsplit.
    int8_t Answer()
    {
        const int8_t split = Split();
        return split == RESULT_NOT_SPLIT ? FindMate(node, true) : split;
    }
};

struct TSlices {
    const char* m_sWorker0;
    const char* m_sWorker1;
    int8_t m_cResult;
};

} // namespace

TEST_F(FanOutUnderSchedulerThreads, EachWorkerMatesOnlyInItsOwnSlice)
{
    // Thread 3 outside a scheduler level splits: workers 8 and 9 take one move each, and the
    // node mates where the key is dealt, and only there.
    const TSlices cases[] = {
        {"g4f5", "c7e7", RESULT_MATE},
        {"c7e7", "g4f5", RESULT_MATE},
        {"c7e7", "c7f7", RESULT_NO_MATE},
    };
    for (const TSlices& slices : cases) {
        SCOPED_TRACE(std::string(slices.m_sWorker0) + " " + slices.m_sWorker1);
        SetUpWorker(0, ROOK_MATE, ROOK_MATE_PLIES, slices.m_sWorker0, slices.m_sWorker1);
        ASSERT_EQ(node->GetFirstThreadOfNextLevel(), 8);
        EXPECT_EQ(Split(), slices.m_cResult);
        EXPECT_EQ(g_nWorkersGone, 2);
    }
}

TEST_F(FanOutUnderSchedulerThreads, AStopForASiblingsWorkerLeavesThisWorkersMate)
{
    // A sibling (another scheduler worker of thread 3) that found its mate stops its worker k
    // with a stop addressed to first + k; it is held while this scheduler worker searches, with
    // the key where this node's worker k would have it. Numbered from thread 3, this worker's
    // workers would be the sibling's: it starts none, and searches the node itself.
    SetUpWorker(0, ROOK_MATE, ROOK_MATE_PLIES, "g4f5", "c7e7");
    const int64_t first = node->GetFirstThreadOfNextLevel();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        SetUpWorker(17, ROOK_MATE, ROOK_MATE_PLIES, k == 0 ? "g4f5" : "c7e7", k == 0 ? "c7e7" : "g4f5");
        WriteEngineState(&problem, SCHEDULER_STOP, static_cast<int32_t>(first + k));
        EXPECT_EQ(Split(), RESULT_NOT_SPLIT);
        EXPECT_EQ(g_nWorkersGone, 0);
        EXPECT_EQ(Answer(), RESULT_MATE);
        // The sibling's stop is still there for its own worker.
        EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);
        EXPECT_EQ(TEngineStateView::Read(problem).m_nThread, first + k);
    }
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
}
