// Fan-outs within fan-outs: a worker's node splits again (two levels of workers at once) and a
// stop for the top thread reaches them all and comes back, a split whose thread numbers would
// pass the 32-bit range stays unsplit and is searched by its own thread, and a stop handed down
// meets the stop from the level above on its way.
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "search_template/find_mate_ffm.h"
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// The end-of-split calls of every launcher: on the test's thread for the top split, on worker
// threads for the splits below it. A progress report from a thread numbered beyond the first
// level shows a worker of a worker searching.
std::mutex g_CallsLock;
std::thread::id g_TopThread;
int g_nTopCalls = 0, g_nNestedCalls = 0;
std::atomic<int32_t> g_nSecondLevelFrom{std::numeric_limits<int32_t>::max()};
std::atomic<bool> g_bSecondLevelSearched{false};
void CountSplitEnds(TChessboard* board, const char*)
{
    if (board) {
        if (board->m_pAnalysisContext && board->m_pAnalysisContext->m_Pass.m_shThreadNumber >= g_nSecondLevelFrom.load())
            g_bSecondLevelSearched = true;
        return;
    }
    std::lock_guard<std::mutex> lock(g_CallsLock);
    ++(std::this_thread::get_id() == g_TopThread ? g_nTopCalls : g_nNestedCalls);
}

struct FanOutNestedThreads : ::testing::Test, TSearchSetup {
    TChessboard* node = nullptr;
    TMove all[255];
    int count = 0;
    TSearchProgressCallback m_pPrevious = g_pProgressCallback.load();

    ~FanOutNestedThreads() override { SetSearchProgressCallback(m_pPrevious); }

    // One full move below the root of the line, with many figures: with 13 plies left (or 11)
    // the nodes two plies down may split again.
    void SetUpNode(const char* fen, int moves)
    {
        SetUpFen(fen, static_cast<uint16_t>(2 * moves - 1));
        root.m_shPliesAtRoot = static_cast<uint16_t>(root.m_shPliesLeft + 2);
        root.m_shNodeFlags |= NODE_FLAG_MANY_FIGURES;
        node = &context.m_pBoards[root.m_shPliesLeft + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node;
        context.m_Pass.m_shThreadNumber = 0;
        count = node->GenerateAllWhiteMoves(all);
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    }
    int8_t Split(int threadsPerLevel)
    {
        problem.Solving().m_TemporaryRegister.Clear(0, true);
        problem.m_cMultithreadingLevels = 3;
        context.m_Control.m_cThreadsPerLevel = static_cast<uint8_t>(threadsPerLevel);
        g_TopThread = std::this_thread::get_id();
        g_nTopCalls = g_nNestedCalls = 0;
        SetSearchProgressCallback(CountSplitEnds);
        const int8_t result = StartMultithreadingLevelFFM<3, false, 0, true, false, 9>(
            node, static_cast<uint8_t>(count), all, 0x7FFF);
        SetSearchProgressCallback(m_pPrevious);
        return result;
    }
};

} // namespace

TEST_F(FanOutNestedThreads, AStopForTheTopThreadGoesDownTwoLevelsAndComesBack)
{
    // Queen against rook, no mate in 8: the workers' nodes split again while the search runs.
    SetUpNode("3r3k/8/8/8/8/8/8/KQ6 w - - 0 1", 8);
    g_nSecondLevelFrom = 4 * 5; // t = w = 4: the first level is 4 .. 19
    g_bSecondLevelSearched = false;
    std::atomic<int> result{99};
    std::thread launcher([&] { result = Split(4); });
    // No time limit on the search; the wait only gives up when the second level never comes.
    for (int i = 0; i < 120000 && !g_bSecondLevelSearched && result.load() == 99; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool bNested = g_bSecondLevelSearched.load();
    WriteEngineState(&problem, SCHEDULER_STOP, 0);
    launcher.join();
    ASSERT_TRUE(bNested);
    EXPECT_EQ(result.load(), RESULT_NO_MATE);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);
    EXPECT_EQ(TEngineStateView::Read(problem).m_nThread, 0);
    EXPECT_EQ(g_nTopCalls, 4);
    EXPECT_GT(g_nNestedCalls, 0); // the workers' own splits ended, on their threads
}

TEST_F(FanOutNestedThreads, NumbersBeyondTheThirtyTwoBitRangeLeaveTheSplitToItsThread)
{
    // Mate in 7 (key a7).
    SetUpNode("8/6k1/P2p4/Rp1Pp3/1P2P1p1/2p3P1/2P5/1K1n4 w - - 0 1", 7);
    // 64 per level: a thread numbered 2^31 - 2 has no room for workers at all.
    context.m_Pass.m_shThreadNumber = std::numeric_limits<int32_t>::max() - 1;
    problem.Solving().m_TemporaryRegister.Clear(0, true);
    problem.m_cMultithreadingLevels = 3;
    context.m_Control.m_cThreadsPerLevel = 64;
    EXPECT_EQ((StartMultithreadingLevelFFM<3, false, 0, true, false, 9>(node, static_cast<uint8_t>(count), all, 0x7FFF)),
              RESULT_NOT_SPLIT);
    // A third-level thread whose workers still fit, but their workers would not: the top split
    // is made, the workers' nodes stay unsplit, and the answer is the same.
    const int64_t c2 = int64_t{64} * 65 * 65, c3 = c2 * 65;
    context.m_Pass.m_shThreadNumber = static_cast<int32_t>(c2 + 300000);
    const int64_t first = node->GetFirstThreadOfNextLevel();
    ASSERT_EQ(first, c3 + int64_t{300000} * 64);
    ASSERT_LE(first + 63, int64_t{std::numeric_limits<int32_t>::max()});
    EXPECT_EQ(Split(64), RESULT_MATE);
    EXPECT_EQ(g_nTopCalls, std::min(count, 64));
    EXPECT_EQ(g_nNestedCalls, 0);
}

namespace {

// Stand-in workers for the hand-over. Worker 10, on its first stop, does what the launcher of
// the level above does when it sees its stop moved on: it addresses the stop to the launcher's
// own thread (5) again. Worker 11 ends on its first stop after addressing a stop to a thread
// of another subtree (99), which nobody serves here.
std::atomic<int> g_nStopsSeen{0};

uint32_t BouncingWorker(void* parameter)
{
    TMultithreadingLevelParams& slot = *static_cast<TMultithreadingLevelParams*>(parameter);
    int8_t status;
    while ((status = slot.m_cStatus.load()) == THREAD_STATUS_WAIT)
        YieldThread();
    if (status == THREAD_STATUS_CANCEL)
        return 1;
    slot.m_cStatus.exchange(THREAD_STATUS_RUN);
    TChessProblem& P = *slot.m_pStartBoard->m_pProblem;
    int seen = 0;
    for (;;) {
        const TEngineStateView v = TEngineStateView::Read(P);
        if (v.IsStopOfAll())
            break;
        if (v.m_cState == SCHEDULER_STOP && v.m_nThread == slot.m_nThreadNumber) {
            ++g_nStopsSeen;
            if (slot.m_nThreadNumber == 11) {
                WriteEngineState(&P, SCHEDULER_STOP, 99);
                break;
            }
            if (++seen == 2)
                break;
            WriteEngineState(&P, SCHEDULER_STOP, 5);
        }
        YieldThread();
    }
    slot.m_cResult = RESULT_NO_MATE;
    slot.m_cStatus.exchange(THREAD_STATUS_DONE);
    return 1;
}

} // namespace

TEST_F(FanOutNestedThreads, AStopPostedAgainFromAboveWhileItIsHandedDownIsTakenOver)
{
    for (int worker : {10, 11}) {
        SCOPED_TRACE(worker);
        g_nStopsSeen = 0;
        context.m_Pass.m_shThreadNumber = 5;
        TMultithreadingLevelParamsDeque slots;
        TMultithreadingLevelParams& slot = slots.emplace_back();
        slot.m_pStartBoard = &root;
        slot.m_nThreadNumber = worker;
        slot.m_hThread = CreateSearchThread(BouncingWorker, &slot, SearchThreadStackSize(0), 0, &slot.m_nThreadId);
        ASSERT_NE(slot.m_hThread, nullptr);
        slot.m_cStatus.exchange(THREAD_STATUS_RUN);
        WriteEngineState(&problem, SCHEDULER_STOP, 5);
        // Returns only when the worker has ended, and hands the stop back to its own thread.
        ForwardStopToWorkers(problem, context, slots);
        EXPECT_EQ(slot.m_cStatus.load(), THREAD_STATUS_DONE);
        EXPECT_EQ(g_nStopsSeen.load(), worker == 10 ? 2 : 1);
        EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);
        EXPECT_EQ(TEngineStateView::Read(problem).m_nThread, 5);
    }
}
