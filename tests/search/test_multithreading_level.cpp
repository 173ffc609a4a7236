// The FindMate multithreading level: dealing, the combination of the workers' results, the
// worker cap, the hand-down of stops, and set-up failures that leave the node unsplit.
#include "board/geometry.h"
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/threads/multithreading_level.h"
#include "search/threads/split_worker.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct TLine {
    bool m_bMate;
    int m_nMoves;
    std::string m_sFen;
};

std::vector<TLine> MateTable()
{
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/search/fixtures/mate_table.txt");
    std::vector<TLine> lines;
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        std::vector<std::string> parts;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '|');)
            parts.push_back(part);
        if (parts.size() >= 3)
            lines.push_back({parts[0] == "mate", std::stoi(parts[1]), parts[2]});
    }
    return lines;
}

// A split node: a copy of the root in the root context's position stack, with t threads per
// level; list gets every White move.
struct MultithreadingLevelThreads : ::testing::Test, TSearchSetup {
    TChessboard* node = nullptr;
    TMove list[MAX_MOVES];
    int count = 0;

    void SetUpNode(const std::string& fen, int moves, int threadsPerLevel)
    {
        SetUpFen(fen, static_cast<uint16_t>(2 * moves - 1));
        // At least ten plies at the root, as in a real solve, so the workers use the register.
        root.m_shPliesAtRoot = static_cast<uint16_t>(root.m_shPliesLeft + 10);
        // Where the search makes a node with p plies left: stack slot p + 1.
        node = &context.m_pBoards[root.m_shPliesLeft + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node; // castling rights are judged from the node, as in the workers
        context.m_Control.m_cThreadsPerLevel = static_cast<uint8_t>(threadsPerLevel);
        context.m_Pass.m_shThreadNumber = 0;
        count = node->GenerateAllWhiteMoves(list);
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    }
    int8_t Split() { return StartMultithreadingLevel<0, false>(node, static_cast<uint8_t>(count), list); }
};

std::thread::id g_TestThread;
void ThrowOnWorkerThreads(TChessboard*, const char*)
{
    if (std::this_thread::get_id() != g_TestThread)
        throw std::runtime_error("injected fault");
}

} // namespace

// A worker cancelled before its start returns without touching its slot: the id is the one its
// creation gave (here none), the result stays "none yet".
TEST(MultithreadingLevelWorker, ACancelledWorkerLeavesItsSlotUntouched)
{
    TFindMateMultithreadingLevelParams slot;
    SignalWorkerStatus(slot.m_cStatus, THREAD_STATUS_CANCEL);
    slot.m_hThread = CreateSearchThread(FindMateMultithreadingLevelThreadProc, &slot, SearchThreadStackSize(0), 0, nullptr);
    ASSERT_NE(slot.m_hThread, nullptr);
    CloseSearchThread(slot.m_hThread);
    slot.m_hThread = nullptr;
    EXPECT_EQ(slot.m_nThreadId, 0u);
    EXPECT_EQ(slot.m_cResult, WORKER_RESULT_NONE);
    EXPECT_EQ(slot.m_cStatus.load(), THREAD_STATUS_CANCEL);
}

// A worker whose search stopped itself for a finished root move takes only that stop back at its
// end: a pause or stop of all threads that the user wrote meanwhile stays.
TEST_F(MultithreadingLevelThreads, AWorkersSelfStopCleanUpKeepsAPauseOrStopOfAll)
{
    const struct {
        uint8_t m_cState;
        int32_t m_nThread;
        uint8_t m_cAfter;
    } cases[] = {
        {SCHEDULER_WAIT, -1, SCHEDULER_WAIT}, // the user's pause
        {SCHEDULER_STOP, -1, SCHEDULER_STOP}, // the user's stop
        {SCHEDULER_STOP, 7, SCHEDULER_RUN},   // the worker's own stop
        {SCHEDULER_WAIT, 5, SCHEDULER_RUN},   // a pause of one thread
        {SCHEDULER_SWITCH, 5, SCHEDULER_RUN},
    };
    SetUpNode("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 2, 2);
    for (const auto& c : cases) {
        TFindMateMultithreadingLevelParams slot;
        slot.m_pOwnBoard = new TChessboard(*node);
        slot.m_pStartBoard = &slot.m_pOwnBoard->m_pAnalysisContext->m_pBoards[node->m_shPliesLeft + 1];
        slot.m_cStatus.store(THREAD_STATUS_RUN);
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
        RunSplitWorker(slot, [&](TChessboard* start) {
            // The search raised its own stop, then the user (or another thread) wrote the state.
            start->m_pAnalysisContext->m_Control.m_bSelfStopRaised = 1;
            WriteEngineState(&problem, c.m_cState, c.m_nThread);
            return RESULT_NO_MATE;
        });
        const TEngineStateView v = TEngineStateView::Read(problem);
        EXPECT_EQ(v.m_cState, c.m_cAfter) << int(c.m_cState) << " for " << c.m_nThread;
        EXPECT_EQ(v.m_nThread, c.m_nThread); // the target is never changed
        EXPECT_EQ(slot.m_pStartBoard->m_pAnalysisContext->m_Control.m_bSelfStopRaised, 0);
        EXPECT_EQ(slot.m_cStatus.load(), THREAD_STATUS_DONE);
    }
}

TEST(MultithreadingLevelDeal, EveryMoveOnceWithinItsSlice)
{
    TMove moves[255];
    for (int i = 0; i < 255; ++i)
        moves[i] = TMove{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 64), 0, static_cast<uint8_t>(i)};
    // Five moves to two workers: 0, 2, 4 and 1, 3.
    TMove dealt[6];
    uint8_t sizes[2];
    DealMoves(moves, 5, 2, dealt, sizes);
    EXPECT_EQ(sizes[0], 3);
    EXPECT_EQ(sizes[1], 2);
    EXPECT_EQ(dealt[0].m_cValue, 0);
    EXPECT_EQ(dealt[1].m_cValue, 2);
    EXPECT_EQ(dealt[2].m_cValue, 4);
    EXPECT_EQ(dealt[3].m_cValue, 1);
    EXPECT_EQ(dealt[4].m_cValue, 3);
    // The longest list to the widest level: each slice stays inside w x ceil(n / w) entries.
    for (int w : {1, 2, 7, 63, 64}) {
        const int slice = (255 + w - 1) / w;
        std::vector<TMove> table(static_cast<size_t>(w) * slice, TMove{0xFF, 0xFF, 0xFF, 0xFF});
        std::vector<uint8_t> slices(w);
        DealMoves(moves, 255, w, table.data(), slices.data());
        std::vector<int> seen(255, 0);
        int total = 0;
        for (int k = 0; k < w; ++k) {
            ASSERT_LE(slices[k], slice);
            total += slices[k];
            for (int j = 0; j < slices[k]; ++j)
                ++seen[table[static_cast<size_t>(k) * slice + j].m_cValue];
        }
        EXPECT_EQ(total, 255);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 255) << w << " workers";
    }
}

TEST_F(MultithreadingLevelThreads, SplitNodesGiveTheAnswersOfTheWholeNodeThreads)
{
    // One thread per level: a pool of one worker that takes every move of the node.
    for (const int width : {4, 1}) {
        int compared = 0;
        for (const TLine& line : MateTable()) {
            if (line.m_sFen.find(" - ") == std::string::npos || line.m_nMoves > 3)
                continue; // no en-passant field; the short ones
            SCOPED_TRACE(line.m_sFen + " #" + std::to_string(line.m_nMoves) + ", width " + std::to_string(width));
            SetUpNode(line.m_sFen, line.m_nMoves, width);
            problem.Solving().m_TemporaryRegister.Clear(0, true);
            const int8_t whole = FindMate(node, false);
            problem.Solving().m_TemporaryRegister.Clear(0, true);
            const int8_t split = Split();
            EXPECT_EQ(split, whole);
            EXPECT_EQ(split, line.m_bMate ? RESULT_MATE : RESULT_NO_MATE);
            ++compared;
        }
        EXPECT_GT(compared, 10);
    }
}

TEST_F(MultithreadingLevelThreads, WorkerCountIsCappedAtSixtyFourAndCreationFailureLeavesTheNodeUnsplit)
{
    // 100 threads per level: 64 workers. With 63 creations left the 64th fails, the started
    // ones are cancelled and the node is not split.
    SetUpNode("k7/8/8/8/8/8/8/KQQQQQ2 w - - 0 1", 2, 100);
    ASSERT_GE(count, 64);
    SetSearchThreadCreationLimit(63);
    EXPECT_EQ(Split(), RESULT_NOT_SPLIT);
    SetSearchThreadCreationLimit(64);
    EXPECT_NE(Split(), RESULT_NOT_SPLIT);
    // Worker 3 of 4 cannot be made: workers 0-2 are cancelled, -128.
    SetUpNode("k7/8/8/8/8/8/8/KQQQQQ2 w - - 0 1", 2, 4);
    SetSearchThreadCreationLimit(2);
    EXPECT_EQ(Split(), RESULT_NOT_SPLIT);
    SetSearchThreadCreationLimit(-1);
    EXPECT_EQ(Split(), RESULT_MATE);
}

TEST_F(MultithreadingLevelThreads, StopsAtEntryAndNumbersBeyondRangeStartNothing)
{
    SetUpNode("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 2, 4);
    SetSearchThreadCreationLimit(0); // any attempt to split would show as -128
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_EQ(Split(), RESULT_NO_MATE);
    WriteEngineState(&problem, SCHEDULER_STOP, 0);
    EXPECT_EQ(Split(), RESULT_NO_MATE);
    // A stop for another thread does not keep the node from splitting.
    WriteEngineState(&problem, SCHEDULER_STOP, 7);
    EXPECT_EQ(Split(), RESULT_NOT_SPLIT);
    SetSearchThreadCreationLimit(-1);
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
    // A thread numbered so deep that its workers' numbers would not fit 32 bits: no split.
    context.m_Control.m_cThreadsPerLevel = 64;
    context.m_Pass.m_shThreadNumber = 0x7FFFFFFE;
    EXPECT_EQ(Split(), RESULT_NOT_SPLIT);
}

TEST_F(MultithreadingLevelThreads, AFailedWorkerLeavesTheNodeUnsplitNeverNoMate)
{
    // The workers' nodes have 9 plies left, where the search reports progress: the report
    // throws on the worker threads only.
    SetUpNode("k7/8/8/8/8/8/8/K6R w - - 0 1", 5, 4);
    g_TestThread = std::this_thread::get_id();
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetSearchProgressCallback(ThrowOnWorkerThreads);
    const int8_t result = Split();
    SetSearchProgressCallback(previous);
    EXPECT_EQ(result, RESULT_NOT_SPLIT);
}

namespace {

std::atomic<bool> g_bStopWritten{false};
// The first progress report of a worker stops the pool's thread (3): the pool is collecting
// then, however fast the machine. A fixed wait let the whole search end first on a fast one.
void StopThreadThreeAtFirstReport(TChessboard* board, const char*)
{
    if (board && !g_bStopWritten.exchange(true))
        WriteEngineState(board->m_pProblem, SCHEDULER_STOP, 3);
}

} // namespace

TEST_F(MultithreadingLevelThreads, AStopAddressedToThePoolsThreadIsPassedDownAndTakenBack)
{
    // A long search (queen against rook, no mate in 8) stopped while the pool collects.
    SetUpNode("3r3k/8/8/8/8/8/8/KQ6 w - - 0 1", 8, 4);
    context.m_Pass.m_shThreadNumber = 3;
    g_bStopWritten = false;
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetSearchProgressCallback(StopThreadThreeAtFirstReport);
    std::atomic<int> result{99};
    std::thread pool([&] { result = Split(); });
    pool.join();
    SetSearchProgressCallback(previous);
    EXPECT_TRUE(g_bStopWritten.load());
    EXPECT_EQ(result.load(), RESULT_NO_MATE);
    const TEngineStateView v = TEngineStateView::Read(problem);
    EXPECT_EQ(v.m_cState, SCHEDULER_STOP);
    EXPECT_EQ(v.m_nThread, 3); // addressed to the pool's thread again
}

TEST_F(MultithreadingLevelThreads, AMateStopsTheOtherWorkersBeforeThePoolReturns)
{
    // Mate in one among long searches: the pool answers 1 and leaves no stop behind.
    SetUpNode("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 6, 8);
    EXPECT_EQ(Split(), RESULT_MATE);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN);
}

TEST_F(MultithreadingLevelThreads, AStopForThePoolsOwnThreadEndsItWhileItStopsWorkersAfterAMate)
{
    // Qg7 mates at once; every other move means a longer search. A stop addressed to a thread
    // that is not ours holds the stop slot, so the pool that found the mate cannot stop its
    // workers; then a stop arrives for the pool's own thread: the pool passes it down and ends
    // instead of waiting for a slot that only its own end would free.
    // The wait below usually lets the pool find the mate and hold while the other workers
    // search, but threads promise no order: the stop may come before the mate (the pool ends
    // on it without one), or after every worker has ended (nothing left to stop). Whatever the
    // order, the pool ends and leaves the stop addressed to its own thread.
    SetUpNode("3r3k/8/8/8/8/8/6Q1/K5R1 w - - 0 1", 10, 4);
    WriteEngineState(&problem, SCHEDULER_STOP, 99);
    std::atomic<int> result{99};
    std::thread pool([&] { result = Split(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteEngineState(&problem, SCHEDULER_STOP, 0);
    pool.join();
    EXPECT_TRUE(result.load() == RESULT_MATE || result.load() == RESULT_NO_MATE) << result.load();
    const TEngineStateView v = TEngineStateView::Read(problem);
    EXPECT_EQ(v.m_cState, SCHEDULER_STOP);
    EXPECT_EQ(v.m_nThread, 0); // addressed to the pool's thread again
}

namespace {

std::mutex g_ForgottenLock;
std::vector<const char*> g_vForgotten;
void RecordForgottenWorkers(TChessboard* board, const char* key)
{
    if (board)
        return;
    std::lock_guard<std::mutex> guard(g_ForgottenLock);
    g_vForgotten.push_back(key);
}

} // namespace

// Once the pool has returned, the progress display has been told of each worker's end: once
// per worker, by its position stack, whether a worker mated or none did.
TEST_F(MultithreadingLevelThreads, ThePoolUnregistersEveryWorkerFromTheProgressDisplay)
{
    for (const char* fen : {"k7/8/1K6/8/8/8/8/6QR w - - 0 1", "8/2P5/8/k3K3/8/2P5/8/3Q4 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        SetUpNode(fen, 2, 4);
        ASSERT_GE(count, 4);
        g_vForgotten.clear();
        const TSearchProgressCallback previous = g_pProgressCallback.load();
        SetSearchProgressCallback(RecordForgottenWorkers);
        Split();
        SetSearchProgressCallback(previous);
        ASSERT_EQ(g_vForgotten.size(), 4u);
        for (const char* key : g_vForgotten) {
            EXPECT_NE(key, nullptr);
            EXPECT_NE(key, reinterpret_cast<const char*>(context.m_pBoards)); // a worker's, not the node thread's
            EXPECT_EQ(std::count(g_vForgotten.begin(), g_vForgotten.end(), key), 1);
        }
    }
}

namespace {

// What each worker's clone holds of the display's lists above the node, at its first report.
struct TAboveNode {
    uint8_t m_cCount;
    const TMove* m_pList;
};
std::mutex g_mtxAbove;
std::map<int32_t, TAboveNode> g_mapAbove;
int g_nAbovePly = 0;
void RecordListsAboveNode(TChessboard* board, const char*)
{
    if (!board)
        return;
    const TAnalysisContext& c = *board->m_pAnalysisContext;
    std::lock_guard<std::mutex> lock(g_mtxAbove);
    g_mapAbove.try_emplace(c.m_Pass.m_shThreadNumber, TAboveNode{c.m_Pass.m_cPlyMoveCount[g_nAbovePly], c.m_Pass.m_pPlyMoveList[g_nAbovePly]});
}

} // namespace

// The node thread's lists of the plies above the node go with worker 0's clone only, and the
// node thread forgets them.
TEST_F(MultithreadingLevelThreads, OnlyTheFirstWorkerCarriesTheListsAboveTheNode)
{
    SetUpNode("k7/8/8/8/8/8/8/K6R w - - 0 1", 5, 4);
    const int p = node->m_shPliesLeft;
    for (int q = p + 1; q <= p + 3; ++q) {
        context.m_Pass.m_cPlyMoveCount[q] = 7;
        context.m_Pass.m_pPlyMoveList[q] = list;
    }
    const int64_t first = node->GetFirstThreadOfNextLevel();
    g_nAbovePly = p + 2;
    g_mapAbove.clear();
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetSearchProgressCallback(RecordListsAboveNode);
    Split();
    SetSearchProgressCallback(previous);
    ASSERT_GE(g_mapAbove.size(), 2u);
    ASSERT_TRUE(g_mapAbove.count(static_cast<int32_t>(first)));
    for (const auto& [thread, seen] : g_mapAbove) {
        SCOPED_TRACE(thread);
        EXPECT_EQ(seen.m_cCount, thread == first ? 7 : 0);
        EXPECT_EQ(seen.m_pList, thread == first ? list : nullptr);
    }
    for (int q = p + 1; q < POSITION_STACK_SLOTS; ++q) {
        EXPECT_EQ(context.m_Pass.m_cPlyMoveCount[q], 0) << q;
        EXPECT_EQ(context.m_Pass.m_pPlyMoveList[q], nullptr) << q;
    }
}

namespace {

// Whether each worker's context is owned by a copy of the node thread's owner board, at its
// first report.
std::mutex g_mtxOwner;
std::map<int32_t, bool> g_mapOwnerIsThreadOwner;
const TChessboard* g_pThreadOwner = nullptr;
void RecordOwnerBoard(TChessboard* board, const char*)
{
    if (!board)
        return;
    const bool bCopy = IsOwnedByARecordOf(*board, *g_pThreadOwner);
    std::lock_guard<std::mutex> lock(g_mtxOwner);
    g_mapOwnerIsThreadOwner.try_emplace(board->m_pAnalysisContext->m_Pass.m_shThreadNumber, bCopy);
}

} // namespace

// A worker's own board is the record of the board that owns the node thread's context (where
// the thread began), not the node: what the tests of the line judge against the owner stays
// where the thread began.
TEST_F(MultithreadingLevelThreads, EachWorkerStartsFromTheRecordOfTheThreadsOwnerBoard)
{
    SetUpNode("k7/8/8/8/8/8/8/K6R w - - 0 1", 5, 4);
    // The thread began elsewhere than the node: its rook stood on g1.
    root.m_cFields[H1] = 0;
    root.m_cFields[G1] = WHITE_ROOK;
    g_pThreadOwner = &root;
    g_mapOwnerIsThreadOwner.clear();
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetSearchProgressCallback(RecordOwnerBoard);
    Split();
    SetSearchProgressCallback(previous);
    ASSERT_GE(g_mapOwnerIsThreadOwner.size(), 2u);
    for (const auto& [thread, bCopy] : g_mapOwnerIsThreadOwner)
        EXPECT_TRUE(bCopy) << "worker " << thread;
}
