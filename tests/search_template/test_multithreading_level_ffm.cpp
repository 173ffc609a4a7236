// The FindMateFFM fan-out launcher: dealing, worker counts, the combination of the workers'
// results, the stop hand-over (down to the workers and back, after a mate), start and worker
// failures that leave the node unsplit, and the progress display's end-of-split calls.
#include "common/allocation_count.h"
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/search_setup.h"
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <cstring>
#include <vector>

namespace {

// 218 legal White moves.
const char* const MANY_MOVES = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1";

// A split node: a copy of the root in the root context's position stack, with t threads per
// level; list gets every White move.
struct FanOutThreads : ::testing::Test, TSearchSetup {
    TChessboard* node = nullptr;
    TMove list[255];
    int count = 0;

    void SetUpNode(const std::string& fen, int moves, int threadsPerLevel)
    {
        SetUpFen(fen, static_cast<uint16_t>(2 * moves - 1));
        root.m_shPliesAtRoot = static_cast<uint16_t>(root.m_shPliesLeft + 10);
        node = &context.m_pBoards[root.m_shPliesLeft + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node;
        context.m_Control.m_cThreadsPerLevel = static_cast<uint8_t>(threadsPerLevel);
        context.m_Pass.m_shThreadNumber = 0;
        count = node->GenerateAllWhiteMoves(list);
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    }
    int8_t Split(int moves = -1)
    {
        // Kind 3: the workers' top nodes try every dealt move, so a split answers as the whole node.
        return StartMultithreadingLevelFFM<3, false, 0, true, false, 9>(
            node, static_cast<uint8_t>(moves < 0 ? count : moves), list, 0x7FFF);
    }
};

// Counts the launcher's end-of-split calls (null board) and their keys.
std::mutex g_KeysLock;
std::vector<const char*> g_Keys;
std::thread::id g_TestThread;
void CountWorkersGone(TChessboard* board, const char* key)
{
    if (board)
        return;
    std::lock_guard<std::mutex> lock(g_KeysLock);
    g_Keys.push_back(key);
}
std::atomic<int> g_WorkerReports{0};
void ThrowOnWorkerThreads(TChessboard* board, const char* key)
{
    CountWorkersGone(board, key);
    if (std::this_thread::get_id() != g_TestThread) {
        ++g_WorkerReports;
        throw std::runtime_error("injected fault");
    }
}

struct TProgressRecorder {
    TChessProblem& m_Problem;
    TSearchProgressCallback m_pPrevious = g_pProgressCallback.load();
    explicit TProgressRecorder(TChessProblem& problem, TSearchProgressCallback callback = CountWorkersGone)
        : m_Problem(problem)
    {
        g_Keys.clear();
        g_TestThread = std::this_thread::get_id();
        SetSearchProgressCallback(callback);
    }
    ~TProgressRecorder() { SetSearchProgressCallback(m_pPrevious); }
    size_t Calls() const { return g_Keys.size(); }
    size_t DistinctKeys() const { return std::set<const char*>(g_Keys.begin(), g_Keys.end()).size(); }
};

TMove Numbered(int i)
{
    return TMove{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 64), 0, static_cast<uint8_t>(i)};
}

} // namespace

TEST(FanOutDeal, MovesGoInTurnAndEverySliceFits)
{
    TMove moves[255];
    for (int i = 0; i < 255; ++i)
        moves[i] = Numbered(i);
    TFanOutDeal deal;
    deal.Deal(moves, 10, 4);
    const std::vector<std::vector<int>> expected{{0, 4, 8}, {1, 5, 9}, {2, 6}, {3, 7}};
    for (int w = 0; w < 4; ++w) {
        ASSERT_EQ(deal.m_cCounts[w], expected[w].size()) << w;
        for (size_t j = 0; j < expected[w].size(); ++j)
            EXPECT_EQ(deal.Slice(w)[j].m_cValue, expected[w][j]) << w;
    }
    // Long lists over many workers need more than 248 entries (190 over 63: 252; 249 over 64:
    // 256); the table is sized so that every slice fits (the sanitizer build checks the reach).
    for (auto [m, n] : std::vector<std::pair<int, int>>{{190, 63}, {193, 64}, {249, 64}, {253, 63}, {255, 64}, {1, 1}, {255, 1}}) {
        deal.Deal(moves, static_cast<uint8_t>(m), n);
        const size_t stride = (static_cast<size_t>(m) + n - 1) / n;
        EXPECT_EQ(deal.m_vDealt.size(), n * stride);
        std::vector<int> seen(m, 0);
        for (int w = 0; w < n; ++w) {
            ASSERT_LE(deal.m_cCounts[w], stride);
            EXPECT_EQ(deal.m_cCounts[w], w < m % static_cast<int>(n) || m % n == 0 ? stride : stride - 1);
            for (int j = 0; j < deal.m_cCounts[w]; ++j)
                ++seen[deal.Slice(w)[j].m_cValue];
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), m) << m << " over " << n;
    }
}

TEST(FanOutCombination, ResultsFoldToTheNodesResult)
{
    struct TCase {
        std::vector<std::pair<int8_t, uint16_t>> m_vWorkers; // result, repetition ply
        int m_nCollected;                                      // the first ones the wait saw ending
        int8_t m_cResult;
        uint16_t m_shPly; // smallest reported ply (0xFFFF none)
    };
    const std::vector<TCase> cases{
        {{{RESULT_REPETITION, 7}, {RESULT_NO_MATE, 0}}, 2, RESULT_REPETITION, 7},
        {{{RESULT_DOUBTFUL, 0}, {RESULT_REPETITION, 12}}, 2, RESULT_REPETITION, 12},
        {{{RESULT_DOUBTFUL, 0}, {RESULT_NO_MATE, 0}}, 2, RESULT_DOUBTFUL, 0xFFFF},
        {{{RESULT_REPETITION, 12}, {RESULT_REPETITION, 8}}, 2, RESULT_REPETITION, 8},
        // A repetition first met in the final pass gives the result but no ply: 0 is handed on.
        {{{RESULT_NO_MATE, 0}, {RESULT_REPETITION, 9}}, 1, RESULT_REPETITION, 0xFFFF},
        {{{RESULT_NO_MATE, 0}, {RESULT_REPETITION, 7}}, 0, RESULT_REPETITION, 0xFFFF},
        {{{RESULT_REPETITION, 9}, {RESULT_REPETITION, 4}}, 1, RESULT_REPETITION, 9},
        {{{RESULT_REPETITION, 0xFFFF}, {RESULT_NO_MATE, 0}}, 0, RESULT_REPETITION, 0xFFFF},
        {{{RESULT_NO_MATE, 0}, {RESULT_NO_MATE, 0}, {RESULT_MATE, 0}}, 0, RESULT_MATE, 0xFFFF},
        // A failed worker's moves were not all searched: never "no mate", but a mate stands.
        {{{WORKER_RESULT_FAILED, 0}, {RESULT_NO_MATE, 0}}, 2, RESULT_NOT_SPLIT, 0xFFFF},
        {{{RESULT_NO_MATE, 0}, {WORKER_RESULT_FAILED, 0}}, 0, RESULT_NOT_SPLIT, 0xFFFF},
        {{{WORKER_RESULT_FAILED, 0}, {RESULT_MATE, 0}}, 0, RESULT_MATE, 0xFFFF},
        // A worker that ended without a result (cancelled, never released) is no "no mate".
        {{{RESULT_NO_MATE, 0}, {WORKER_RESULT_NONE, 0}}, 1, RESULT_NOT_SPLIT, 0xFFFF},
        {{{WORKER_RESULT_NONE, 0}, {RESULT_DOUBTFUL, 0}}, 2, RESULT_NOT_SPLIT, 0xFFFF},
    };
    for (const TCase& c : cases) {
        TMultithreadingLevelParamsDeque slots;
        for (auto [result, ply] : c.m_vWorkers) {
            TMultithreadingLevelParams& slot = slots.emplace_back();
            slot.m_cResult = result;
            slot.m_shRepetitionPly = ply;
            slot.m_cStatus = THREAD_STATUS_DONE;
        }
        TFanOutCombination combination;
        for (int s = 0; s < c.m_nCollected; ++s)
            ASSERT_FALSE(combination.Collect(slots, static_cast<size_t>(s)));
        EXPECT_EQ(combination.Final(slots), c.m_cResult);
        if (c.m_cResult != RESULT_MATE) {
            EXPECT_EQ(combination.m_shSmallestRepetitionPly, c.m_shPly);
            // What a repetition writes into the node's children entry: none reported gives 0.
            EXPECT_EQ(combination.RepetitionPlyToHandOn(), c.m_shPly == 0xFFFF ? 0 : c.m_shPly);
        }
    }
    // A worker collected with "no mate" while a finished one holds a mate: the mate wins at once,
    // and a repetition beside it records no ply.
    TMultithreadingLevelParamsDeque slots;
    for (int8_t result : {RESULT_REPETITION, RESULT_NO_MATE, RESULT_MATE}) {
        TMultithreadingLevelParams& slot = slots.emplace_back();
        slot.m_cResult = result;
        slot.m_shRepetitionPly = 5;
        slot.m_cStatus = THREAD_STATUS_DONE;
    }
    TFanOutCombination combination;
    EXPECT_TRUE(combination.Collect(slots, 1));
    EXPECT_TRUE(combination.Collect(slots, 0));
    EXPECT_EQ(combination.m_shSmallestRepetitionPly, 0xFFFF);
}

TEST(FanOutWorkerBoard, OwnsItsCloneAndNeverFreesTheContextItsRecordNamed)
{
    TChessboard owner(true);
    TAnalysisContext& parent = *owner.m_pAnalysisContext;
    parent.m_Pass.m_shThreadNumber = 7;
    {
        TChessboard worker(owner, parent); // the record still names the parent's context
        EXPECT_TRUE(worker.OwnsAnalysisContext());
        EXPECT_NE(worker.m_pAnalysisContext, &parent);
        EXPECT_EQ(worker.m_pAnalysisContext->m_Pass.m_shThreadNumber, 7);
        EXPECT_EQ(worker.m_pAnalysisContext->m_pBoards[3].m_pAnalysisContext, worker.m_pAnalysisContext);
        TChessboard plain;
        plain = worker; // a search copy shares and frees nothing
        EXPECT_FALSE(plain.OwnsAnalysisContext());
    }
    EXPECT_TRUE(owner.OwnsAnalysisContext());
    EXPECT_EQ(parent.m_pBoards[3].m_pAnalysisContext, nullptr); // untouched, still alive
}

namespace {

// A stand-in worker for the hand-over tests: it runs until a stop addressed to its own number
// (noted in the order seen) or to all threads; with m_cMoveCount 1 it ends as soon as released.
std::mutex g_StopsLock;
std::vector<int32_t> g_Stops;
int32_t g_nStopAllFrom = -1; // this worker, once stopped, turns its stop into one for all threads
std::atomic<bool> g_bDeafToStopOfAll{false}; // keeps the workers running through a stop for all
std::atomic<int32_t> g_nEndWorker{-1}; // this worker ends by itself, as if its search were done
std::atomic<bool> g_bHoldStops{false}; // a worker goes on through its stop until this is cleared

uint32_t FakeWorker(void* parameter)
{
    TMultithreadingLevelParams& slot = *static_cast<TMultithreadingLevelParams*>(parameter);
    int8_t status;
    while ((status = slot.m_cStatus.load()) == THREAD_STATUS_WAIT)
        YieldThread();
    if (status == THREAD_STATUS_CANCEL)
        return 1;
    slot.m_cStatus.exchange(THREAD_STATUS_RUN);
    TChessProblem& P = *slot.m_pStartBoard->m_pProblem;
    while (slot.m_cMoveCount == 0) {
        const TEngineStateView v = TEngineStateView::Read(P);
        if (v.IsStopOfAll() && !g_bDeafToStopOfAll)
            break;
        if (g_nEndWorker.load() == slot.m_nThreadNumber)
            break;
        if (v.m_cState == SCHEDULER_STOP && v.m_nThread == slot.m_nThreadNumber && !g_bHoldStops) {
            std::lock_guard<std::mutex> lock(g_StopsLock);
            g_Stops.push_back(slot.m_nThreadNumber);
            if (slot.m_nThreadNumber == g_nStopAllFrom)
                WriteEngineState(&P, SCHEDULER_STOP, -1);
            break;
        }
        YieldThread();
    }
    slot.m_cResult = RESULT_NO_MATE;
    slot.m_cStatus.exchange(THREAD_STATUS_DONE);
    return 1;
}

struct FanOutRelayThreads : ::testing::Test, TSearchSetup {
    TMultithreadingLevelParamsDeque slots;

    // Workers 10, 11, 12 ...; those listed in `ended` finish at once.
    void StartWorkers(int n, std::set<int> ended = {})
    {
        g_Stops.clear();
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
        context.m_Pass.m_shThreadNumber = 5;
        for (int k = 0; k < n; ++k) {
            TMultithreadingLevelParams& slot = slots.emplace_back();
            slot.m_pStartBoard = &root;
            slot.m_nThreadNumber = 10 + k;
            slot.m_cMoveCount = ended.count(k) ? 1 : 0;
            slot.m_hThread = CreateSearchThread(FakeWorker, &slot, SearchThreadStackSize(0), 0, &slot.m_nThreadId);
            ASSERT_NE(slot.m_hThread, nullptr);
        }
        for (TMultithreadingLevelParams& slot : slots)
            slot.m_cStatus.exchange(THREAD_STATUS_RUN);
        for (int k : ended)
            while (slots[k].m_cStatus.load() != THREAD_STATUS_DONE)
                YieldThread();
    }
    void EndAll()
    {
        WriteEngineState(&problem, SCHEDULER_STOP, -1);
        for (TMultithreadingLevelParams& slot : slots)
            while (slot.m_cStatus.load() > 0)
                YieldThread();
    }
    ~FanOutRelayThreads() override { EndAll(); }
    TEngineStateView State() const { return TEngineStateView::Read(problem); }
};

} // namespace

TEST_F(FanOutRelayThreads, ANodeThreadStopGoesToEachRunningWorkerInTurnAndBack)
{
    // Each fake worker ends only on a stop addressed to it, so the order it was addressed in
    // is the order of its stop.
    StartWorkers(3);
    WriteEngineState(&problem, SCHEDULER_STOP, 5);
    ForwardStopToWorkers(problem, context, slots);
    EXPECT_EQ(g_Stops, (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(State().m_cState, SCHEDULER_STOP);
    EXPECT_EQ(State().m_nThread, 5);
}

TEST_F(FanOutRelayThreads, AWorkerThatHasEndedGetsNoStop)
{
    StartWorkers(3, {1});
    WriteEngineState(&problem, SCHEDULER_STOP, 5);
    ForwardStopToWorkers(problem, context, slots);
    EXPECT_EQ(g_Stops, (std::vector<int32_t>{10, 12}));
    EXPECT_EQ(State().m_nThread, 5);
}

TEST_F(FanOutRelayThreads, AStopForAllEndsTheHandOverAndIsNotReaddressed)
{
    g_nStopAllFrom = 11;
    StartWorkers(3);
    WriteEngineState(&problem, SCHEDULER_STOP, 5);
    ForwardStopToWorkers(problem, context, slots);
    g_nStopAllFrom = -1;
    EXPECT_EQ(g_Stops, (std::vector<int32_t>{10, 11}));
    EXPECT_TRUE(State().IsStopOfAll());
}

TEST_F(FanOutRelayThreads, AfterAMateSiblingsAreStoppedAndAPendingRequestIsKept)
{
    // A pause and a skip request addressed to a thread of another subtree survive the stops
    // of the siblings; with nothing pending the fields end at SCHEDULER_RUN.
    for (uint8_t pending : {SCHEDULER_WAIT, SCHEDULER_SWITCH, SCHEDULER_RUN}) {
        slots.clear();
        StartWorkers(3, {0});
        WriteEngineState(&problem, pending, 99);
        EXPECT_EQ(StopOtherWorkersAfterMate(problem, context, slots, 0), TFanOutRelay::Done);
        EXPECT_EQ(g_Stops, (std::vector<int32_t>{11, 12}));
        EXPECT_EQ(State().m_cState, pending);
        if (pending != SCHEDULER_RUN) {
            EXPECT_EQ(State().m_nThread, 99);
        }
        EndAll();
    }
}

TEST_F(FanOutRelayThreads, AfterAMateAStopForAllLeavesTheSiblingsToThemselves)
{
    g_bDeafToStopOfAll = true; // the sibling runs on, so the launcher meets the stop
    StartWorkers(2, {0});
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_EQ(StopOtherWorkersAfterMate(problem, context, slots, 0), TFanOutRelay::GaveUp);
    EXPECT_TRUE(g_Stops.empty());
    EXPECT_TRUE(State().IsStopOfAll());
    g_bDeafToStopOfAll = false;
}

TEST_F(FanOutRelayThreads, AStopForTheLaunchersOwnThreadEndsTheStopsAfterAMate)
{
    // Another thread's stop holds the fields, so the sibling cannot be addressed; then the
    // launcher's own thread is addressed (an outer level waits for its end): it gives way.
    StartWorkers(2, {0});
    WriteEngineState(&problem, SCHEDULER_STOP, 99);
    std::atomic<int> relay{-1};
    std::thread launcher([&] { relay = static_cast<int>(StopOtherWorkersAfterMate(problem, context, slots, 0)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteEngineState(&problem, SCHEDULER_STOP, 5);
    launcher.join();
    EXPECT_EQ(relay.load(), static_cast<int>(TFanOutRelay::OwnStop));
    // What the launcher then does: the stop goes down to the sibling and back.
    ForwardStopToWorkers(problem, context, slots);
    EXPECT_EQ(g_Stops, (std::vector<int32_t>{11}));
    EXPECT_EQ(State().m_nThread, 5);
}

TEST_F(FanOutRelayThreads, AfterAMateASiblingThatEndsByItselfIsLeftWhileAnotherThreadsStopHoldsTheFields)
{
    // A stop of one thread from the thread popup stays in the fields after that thread has
    // ended; nobody takes it back. The sibling the launcher waits to address ends by itself:
    // the launcher is done with it and writes nothing, instead of waiting for fields that
    // will never change.
    StartWorkers(2, {0});
    WriteEngineState(&problem, SCHEDULER_STOP, 99);
    std::atomic<int> relay{-1};
    std::thread launcher([&] { relay = static_cast<int>(StopOtherWorkersAfterMate(problem, context, slots, 0)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(relay.load(), -1); // still waiting for the fields
    slots[1].m_cStatus.exchange(THREAD_STATUS_DONE);
    launcher.join();
    EXPECT_EQ(relay.load(), static_cast<int>(TFanOutRelay::Done));
    EXPECT_TRUE(g_Stops.empty());
    EXPECT_EQ(State().m_cState, SCHEDULER_STOP);
    EXPECT_EQ(State().m_nThread, 99);
}

namespace {

// The window's record of the pause of all threads, as the solving layer keeps it.
std::atomic<bool> g_bUserPaused{false};
bool IsUserPaused(const TChessProblem&) { return g_bUserPaused.load(); }

} // namespace

TEST_F(FanOutRelayThreads, AfterAMateARequestGivenWhileASiblingIsStoppedIsKept)
{
    // The user's request comes while the launcher's stop holds the fields for sibling 11; the
    // solve must end up where the user left it once 11 has ended. The window records a pause
    // of all (or its end) before it writes the fields, so the record is set first here too.
    const struct {
        const char* m_sName;
        bool m_bPausedBefore; // a pause of all pending when the mate came
        int m_nRequest;       // 0 the user's resume, 1 a pause of all, 2 a skip for thread 99, 3 none
        bool m_bEndByItself;  // the sibling ends by itself (it never sees a stop once RUN is written)
        uint8_t m_cState;     // the fields at the end
        int32_t m_nThread;    // -2: any
    } cases[] = {
        {"resume over a pending pause", true, 0, true, SCHEDULER_RUN, -2},
        {"the sibling's own SCHEDULER_RUN over a pending pause", true, 3, true, SCHEDULER_WAIT, -1},
        {"pause while stopping", false, 1, false, SCHEDULER_WAIT, -1},
        {"skip while stopping", false, 2, false, SCHEDULER_SWITCH, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_sName);
        slots.clear();
        g_nEndWorker = -1;
        StartWorkers(2, {0});
        problem.Solving().m_pfnIsPauseRequested.store(IsUserPaused);
        g_bUserPaused = c.m_bPausedBefore;
        if (c.m_bPausedBefore)
            WriteEngineState(&problem, SCHEDULER_WAIT, -1);
        // The sibling is being stopped (the stop is addressed to it) when the request comes.
        g_bHoldStops = true;
        std::atomic<int> relay{-1};
        std::thread launcher([&] { relay = static_cast<int>(StopOtherWorkersAfterMate(problem, context, slots, 0)); });
        while (!(State().m_cState == SCHEDULER_STOP && State().m_nThread == 11))
            YieldThread();
        switch (c.m_nRequest) {
        case 0: {
            // As the resume command writes it: only the state changes.
            g_bUserPaused = false;
            TSchedulerLockGuard guard(&problem);
            StoreEngineStateLocked(&problem, SCHEDULER_RUN, TEngineStateView::Read(problem).m_nThread);
            break;
        }
        case 1:
            g_bUserPaused = true;
            WriteEngineState(&problem, SCHEDULER_WAIT, -1);
            break;
        case 2:
            WriteSkipRequest(&problem, 99, 3, 0);
            break;
        default: {
            // What a worker that raised a stop of its own leaves at its end.
            TSchedulerLockGuard guard(&problem);
            StoreEngineStateLocked(&problem, SCHEDULER_RUN, TEngineStateView::Read(problem).m_nThread);
            break;
        }
        }
        g_bHoldStops = false;
        if (c.m_bEndByItself)
            g_nEndWorker = 11;
        launcher.join();
        EXPECT_EQ(relay.load(), static_cast<int>(TFanOutRelay::Done));
        EXPECT_EQ(State().m_cState, c.m_cState);
        if (c.m_nThread != -2) {
            EXPECT_EQ(State().m_nThread, c.m_nThread);
        }
        if (c.m_nRequest == 2) {
            // Served, the skip gives back what the stop covered, not the ended sibling's stop.
            EXPECT_EQ(TEngineStateView::ReadSaved(problem).m_cState, SCHEDULER_RUN);
        }
        problem.Solving().m_pfnIsPauseRequested.store(nullptr);
        g_nEndWorker = -1;
        EndAll();
    }
}

TEST_F(FanOutThreads, SplitNodesGiveTheWholeNodesAnswers)
{
    const struct {
        const char* m_sFen;
        int m_nMoves;
        int8_t m_cResult;
    } cases[] = {
        {"k7/8/6p1/8/8/3Q4/1p2N3/4K2R w K - 0 1", 3, RESULT_MATE},
        {"k7/8/6p1/8/8/3Q4/1p2N3/4K2R w K - 0 1", 2, RESULT_NO_MATE},
        {"8/8/7B/pPR5/1P4K1/8/7k/8 w - - 0 1", 3, RESULT_MATE},
        {"8/8/7B/pPR5/1P4K1/8/7k/8 w - - 0 1", 2, RESULT_NO_MATE},
        {"8/6Q1/1k6/8/8/1K3R2/8/8 w - - 0 1", 3, RESULT_MATE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.m_sFen) + " #" + std::to_string(c.m_nMoves));
        SetUpNode(c.m_sFen, c.m_nMoves, 4);
        TProgressRecorder recorder(problem);
        problem.Solving().m_TemporaryRegister.Clear(0, true);
        EXPECT_EQ(Split(), c.m_cResult);
        EXPECT_EQ(recorder.Calls(), 4u);
        EXPECT_EQ(recorder.DistinctKeys(), 4u);
        EXPECT_EQ(std::count(g_Keys.begin(), g_Keys.end(), reinterpret_cast<const char*>(context.m_pBoards)), 0);
    }
}

TEST_F(FanOutThreads, LongListsOverManyWorkers)
{
    // 100 moves over 80 threads per level: 64 workers. 190 moves over 63, and 249 (the list with
    // moves repeated) over 64: every worker's slice lies inside the dealt table.
    SetUpNode(MANY_MOVES, 1, 80);
    ASSERT_EQ(count, 218);
    for (int i = 218; i < 249; ++i)
        list[i] = list[i - 218];
    // Which of the moves mate at once, by the independent move generator (no promotions here).
    const TBrutePosition brute = BruteFrom(*node);
    std::set<std::pair<int, int>> mating;
    for (const TBruteMove& m : BruteMoves(brute, false)) {
        const TBrutePosition after = BruteAfter(brute, m);
        if (BruteBlackInCheck(after) && BruteMoves(after, true).empty())
            mating.insert({m.m_nFrom, m.m_nTo});
    }
    ASSERT_FALSE(mating.empty());
    for (auto [moves, threads, workers] : std::vector<std::tuple<int, int, size_t>>{{100, 80, 64}, {190, 63, 63}, {249, 64, 64}}) {
        SCOPED_TRACE(moves);
        context.m_Control.m_cThreadsPerLevel = static_cast<uint8_t>(threads);
        EXPECT_EQ(CountFanOutWorkers(*node, static_cast<uint8_t>(moves)), static_cast<int>(workers));
        const bool bMate = std::any_of(list, list + moves, [&](const TMove& m) { return mating.count({m.m_cFrom, m.m_cTo}) > 0; });
        TProgressRecorder recorder(problem);
        EXPECT_EQ(Split(moves), bMate ? RESULT_MATE : RESULT_NO_MATE);
        EXPECT_EQ(recorder.Calls(), workers);
        EXPECT_EQ(recorder.DistinctKeys(), workers);
    }
}

TEST_F(FanOutThreads, EntryChecksAndThreadCreationFailureLeaveTheNodeAlone)
{
    SetUpNode("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 2, 4);
    uint8_t before[64];
    std::memcpy(before, node->m_cFields, 64);
    TProgressRecorder recorder(problem);
    SetSearchThreadCreationLimit(0); // any attempt to split shows as -128
    EXPECT_EQ(Split(0), RESULT_NO_MATE);
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_EQ(Split(), RESULT_NO_MATE);
    WriteEngineState(&problem, SCHEDULER_STOP, 0);
    EXPECT_EQ(Split(), RESULT_NO_MATE);
    WriteEngineState(&problem, SCHEDULER_STOP, 7); // another thread's stop: the split is tried
    EXPECT_EQ(Split(), RESULT_NOT_SPLIT);
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
    // Worker 0, then worker 2 of 4, cannot be created: the workers made are cancelled and
    // freed, nothing was searched and the display is not told of workers that never ran.
    for (int made : {0, 2, 3}) {
        SetSearchThreadCreationLimit(made);
        EXPECT_EQ(Split(), RESULT_NOT_SPLIT);
    }
    SetSearchThreadCreationLimit(-1);
    EXPECT_EQ(recorder.Calls(), 0u);
    EXPECT_EQ(std::memcmp(node->m_cFields, before, 64), 0);
    EXPECT_EQ(Split(), RESULT_MATE);
    EXPECT_EQ(recorder.Calls(), 4u);
}

TEST_F(FanOutThreads, ALackOfMemoryForTheSlotsReachesTheCallerLaterOnesLeaveTheNodeUnsplit)
{
    SetUpNode("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 2, 8);
    // The allocations of an empty slot deque and of one grown to the 8 workers.
    long before = AllocationsOfThisThread();
    { TMultithreadingLevelParamsDeque empty; }
    const long emptyDeque = AllocationsOfThisThread() - before;
    before = AllocationsOfThisThread();
    {
        TMultithreadingLevelParamsDeque grown;
        grown.resize(8);
    }
    const long slots = AllocationsOfThisThread() - before;
    ASSERT_GT(slots, emptyDeque); // growing the deque allocates, or the case shows nothing
    constexpr int THREW = 100;
    auto attempt = [this](long passing) -> int {
        FailAllocationOfThisThread(passing);
        try {
            const int result = Split();
            FailAllocationOfThisThread(-1);
            return result;
        } catch (const std::bad_alloc&) {
            return THREW;
        }
    };
    TProgressRecorder recorder(problem);
    // Then the deal table, the three lists and worker 0's board and clone: no thread yet.
    for (long passing = 0; passing < slots + 5; ++passing)
        EXPECT_EQ(attempt(passing), passing < slots ? THREW : RESULT_NOT_SPLIT) << "allocation " << passing;
    EXPECT_EQ(recorder.Calls(), 0u);
    EXPECT_EQ(Split(), RESULT_MATE);
}

TEST_F(FanOutThreads, AFailedWorkerLeavesTheNodeUnsplitNeverNoMate)
{
    // The workers' nodes have 11 plies left, where the node's pre-check reports progress: the
    // report throws on the worker threads only.
    SetUpNode("k7/8/8/8/8/8/8/K6R w - - 0 1", 6, 4);
    int8_t result;
    g_WorkerReports = 0;
    {
        TProgressRecorder recorder(problem, ThrowOnWorkerThreads);
        result = Split();
        EXPECT_EQ(std::count(g_Keys.begin(), g_Keys.end(), nullptr), 0);
    }
    ASSERT_GT(g_WorkerReports.load(), 0); // the fault was injected on a worker
    EXPECT_EQ(result, RESULT_NOT_SPLIT);
}

TEST_F(FanOutThreads, AStopForTheNodesThreadEndsTheSplitAndComesBack)
{
    // Queen against rook, no mate in 8: a long search, stopped while the launcher supervises.
    SetUpNode("3r3k/8/8/8/8/8/8/KQ6 w - - 0 1", 8, 4);
    context.m_Pass.m_shThreadNumber = 3;
    TProgressRecorder recorder(problem);
    std::atomic<int> result{99};
    std::thread launcher([&] { result = Split(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WriteEngineState(&problem, SCHEDULER_STOP, 3);
    launcher.join();
    EXPECT_EQ(result.load(), RESULT_NO_MATE);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);
    EXPECT_EQ(TEngineStateView::Read(problem).m_nThread, 3);
    EXPECT_EQ(recorder.Calls(), 4u);
}

TEST_F(FanOutThreads, AMateStopsTheOtherWorkers)
{
    // Mate in one among long searches: the launcher answers 1 and leaves no stop behind.
    SetUpNode("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 6, 8);
    TProgressRecorder recorder(problem);
    EXPECT_EQ(Split(), RESULT_MATE);
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN);
    EXPECT_EQ(recorder.Calls(), std::min<size_t>(8, count));
}

namespace {

template <bool bLog, int16_t nDepth, bool bRegister, int8_t nVerify, bool bQueen>
int8_t SplitWith(TChessboard* node, int count, TMove* list)
{
    return StartMultithreadingLevelFFM<0, bLog, nVerify, bRegister, bQueen, nDepth>(node, static_cast<uint8_t>(count), list, 0x7FFF);
}

} // namespace

TEST_F(FanOutThreads, EveryKindZeroInstanceStartsWorkersItsDispatchAccepts)
{
    // A worker whose block the dispatch refused would fail and leave the node unsplit.
    std::vector<int8_t (*)(TChessboard*, int, TMove*)> instances;
#define VELMORA_TEST_FAN_OUT(LOG, DEPTH, REG, VH, QUEEN) instances.push_back(&SplitWith<LOG, DEPTH, REG, VH, QUEEN>);
    VELMORA_FOR_EACH_FAN_OUT_KIND0(VELMORA_TEST_FAN_OUT)
#undef VELMORA_TEST_FAN_OUT
    ASSERT_EQ(instances.size(), 48u);
    SetUpNode("8/6Q1/1k6/8/8/1K3R2/8/8 w - - 0 1", 2, 3);
    for (size_t i = 0; i < instances.size(); ++i) {
        problem.Solving().m_TemporaryRegister.Clear(0, true);
        EXPECT_EQ(instances[i](node, count, list), RESULT_NO_MATE) << i;
    }
}

TEST_F(FanOutThreads, ABlockTheDispatchRefusesLeavesTheNodeUnsplit)
{
    // Depth, VerifyHeuristics value or kind that no instance serves: every worker fails, and
    // the node is searched again rather than taken for "no mate".
    SetUpNode("8/6Q1/1k6/8/8/1K3R2/8/8 w - - 0 1", 2, 3);
    for (const TFanOutTuple& tuple : {TFanOutTuple{false, -11, true, 0, 0, false}, TFanOutTuple{false, 9, true, 0, 2, false},
                                      TFanOutTuple{false, 9, true, 10, 0, false}}) {
        TProgressRecorder recorder(problem);
        EXPECT_EQ(RunFanOutFFM(node, static_cast<uint8_t>(count), list, tuple), RESULT_NOT_SPLIT);
        EXPECT_EQ(recorder.Calls(), 3u);
    }
    EXPECT_EQ(RunFanOutFFM(node, static_cast<uint8_t>(count), list, TFanOutTuple{false, 11, true, 0, 1, true}), RESULT_NO_MATE);
}
