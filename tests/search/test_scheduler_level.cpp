// Scheduler levels: the quanta by depth and preference, the choice of the candidate to wait for,
// the worker cap, the line's level limit, and solves whose nodes run their candidates on
// scheduler workers: the same answers as without them, and stops that end every worker.
#include "board/geometry.h"
#include "platform/program_options.h"
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/passes/progress_report.h"
#include "search/node/find_mate.h"
#include "search/threads/scheduler_level.h"
#include "search/node/search_internal.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A White node with p plies left and `played` plies from the root, where the search makes it
// (stack slot p + 1), in a problem with ML multithreading and SL scheduler levels.
struct TSchedulerSetup : TSearchSetup {
    TChessboard* node = nullptr;

    void SetUpNode(const std::string& fen, uint16_t p, uint16_t played, int ML, int SL)
    {
        SetUpFen(fen, p);
        root.m_shPliesAtRoot = static_cast<uint16_t>(p + played);
        node = &context.m_pBoards[p + 1];
        *node = root;
        node->m_pPrevious = nullptr;
        context.m_Pass.m_pRootBoard = node;
        context.m_Pass.m_shThreadNumber = 0;
        problem.m_cMultithreadingLevels = static_cast<uint8_t>(ML);
        problem.m_cSchedulerLevels = static_cast<uint8_t>(SL);
        problem.m_bCustomScheduler = 1;
        WriteEngineState(&problem, SCHEDULER_RUN, -1);
    }
};

struct SchedulerLevelTest : ::testing::Test, TSchedulerSetup {};

// Marks candidate i as started (and open) without a worker.
void Open(TSchedulerLevel& level, int i)
{
    level.m_abNotStarted[i].store(0);
}

// A level whose workers were only pretended: none is left for its destructor to wait for.
void Close(TSchedulerLevel& level)
{
    level.m_cRunningWorkers.store(0);
    for (auto& finished : level.m_abFinished)
        finished.store(1);
}

const char* const KQK = "k7/8/1K6/8/8/8/8/7Q w - - 0 1";

// The cap of the workers, restored after the test.
class TWorkerCapScope {
public:
    explicit TWorkerCapScope(uint32_t cap)
        : m_nPrevious(std::atomic_ref<uint32_t>(g_ProgramOptions.SchedulerWorkerLimit).exchange(cap)) {}
    ~TWorkerCapScope() { std::atomic_ref<uint32_t>(g_ProgramOptions.SchedulerWorkerLimit).store(m_nPrevious); }
    TWorkerCapScope(const TWorkerCapScope&) = delete;
    TWorkerCapScope& operator=(const TWorkerCapScope&) = delete;

private:
    uint32_t m_nPrevious;
};

} // namespace

TEST_F(SchedulerLevelTest, QuantaByDepthAndPreference)
{
    // ML = 1, SL = 6: 2 ... 12 plies played are depths 1 ... 6.
    struct TCase {
        uint16_t played;
        int candidate;
        bool bEarlierOpen;
        uint8_t marked;
        int16_t quantum; // > 0 seconds, 0 300 ms, < 0 100 ms
    };
    const TCase cases[] = {
        {2, 0, false, 0, 25}, // depth 1: the first candidate, the long quantum
        {2, 3, true, 0, 5},   // a later one while an earlier is open
        {2, 3, true, 4, 10},  // a marked later one
        {2, 3, false, 0, 25}, // no earlier candidate open: long again
        {12, 0, false, 0, 3}, // depth 6
        {12, 3, true, 0, -1}, // 100 ms
        {12, 3, true, 4, 1},  // marked: 1 s
        {10, 2, true, 3, 2},  // depth 5, B = 300 ms: a preferred one gets 2 s
    };
    for (const TCase& c : cases) {
        SetUpNode(KQK, 17, c.played, 1, 6);
        TSchedulerLevel level(node, nullptr, c.marked);
        EXPECT_TRUE(level.m_bWithinBand);
        level.m_cRunningWorkers.store(2);
        for (int j = 0; j <= c.candidate; ++j)
            Open(level, j);
        if (!c.bEarlierOpen)
            for (int j = 0; j < c.candidate; ++j)
                level.m_abFinished[j].store(1);
        EXPECT_EQ(level.GetTimeQuantum(static_cast<uint8_t>(c.candidate)), c.quantum)
            << c.played << " " << c.candidate << " " << int(c.marked);
        Close(level);
    }
    // A leading check counts as preferred, as a marked move does.
    SetUpNode(KQK, 17, 2, 1, 6);
    TSchedulerLevel checks(node, nullptr, 0);
    checks.m_cRunningWorkers.store(2);
    Open(checks, 0);
    Open(checks, 1);
    checks.m_cLeadingCheckCandidates = 2;
    EXPECT_EQ(checks.GetTimeQuantum(1), 10);
    // With exactly one worker running every candidate gets the long quantum.
    checks.m_cRunningWorkers.store(1);
    checks.m_cLeadingCheckCandidates = 0;
    EXPECT_EQ(checks.GetTimeQuantum(1), 25);
    Close(checks);
}

TEST_F(SchedulerLevelTest, CustomSchedulerLevelBelowTheBand)
{
    // ML = 1, SL = 2: 6 plies played is below the band (depth 3).
    SetUpNode(KQK, 17, 6, 1, 2);
    TSchedulerLevel plain(node, nullptr, 2);
    EXPECT_FALSE(plain.m_bWithinBand);
    TSchedulerLevel custom(node, nullptr, 2, 2);
    EXPECT_TRUE(custom.m_bWithinBand);
    custom.m_cRunningWorkers.store(2);
    for (int j = 0; j < 4; ++j)
        Open(custom, j);
    EXPECT_EQ(custom.GetTimeQuantum(0), 6);
    EXPECT_EQ(custom.GetTimeQuantum(1), 2);  // marked
    EXPECT_EQ(custom.GetTimeQuantum(3), -1); // not marked: 100 ms
    EXPECT_EQ(custom.GetLongQuantum(), 6);
    Close(custom);
}

TEST_F(SchedulerLevelTest, TakeFinishedCandidateWeighsTheTimeGiven)
{
    SetUpNode(KQK, 17, 2, 1, 6);
    TSchedulerLevel level(node, nullptr, 0);
    level.m_cRunningWorkers.store(2);
    Open(level, 0);
    Open(level, 3);
    level.m_anTimeGiven[0] = 30;
    level.m_anTimeGiven[3] = 4;
    EXPECT_EQ(level.TakeFinishedCandidate(false), 3); // weight 7: 30 > 28
    level.m_anTimeGiven[0] = 28;
    EXPECT_EQ(level.TakeFinishedCandidate(false), 0);
    // Marked: weight 5, so 28 > 20 hands the turn on.
    level.m_cMarkedCandidates = 4;
    EXPECT_EQ(level.TakeFinishedCandidate(false), 3);
    // Every open candidate had the long quantum (25 s = 250 units): start the next one.
    level.m_anTimeGiven[0] = level.m_anTimeGiven[3] = 250;
    EXPECT_EQ(level.TakeFinishedCandidate(true), -1);
    EXPECT_EQ(level.TakeFinishedCandidate(false), 0);
    // A waited candidate that has finished comes first.
    level.m_setWaiting.insert(3);
    level.m_abFinished[3].store(1);
    EXPECT_EQ(level.TakeFinishedCandidate(true), 3);
    EXPECT_TRUE(level.m_setWaiting.empty());
    // Exactly one worker runs: its candidate.
    level.m_cRunningWorkers.store(1);
    EXPECT_EQ(level.TakeFinishedCandidate(false), 0);
    // None open.
    level.m_abFinished[0].store(1);
    level.m_cRunningWorkers.store(0);
    EXPECT_EQ(level.TakeFinishedCandidate(false), -1);
    EXPECT_EQ(level.TakeFinishedCandidate(true), -1);
}

TEST(SchedulerLevelServices, WorkerCapAndThreadPriorities)
{
    // The cap is the member of the options record the limits are computed for, and nothing else.
    const uint32_t previous = g_ProgramOptions.SchedulerWorkerLimit;
    TProgramOptions options;
    ComputeDerivedProgramOptions(options, uint64_t{8192} << 20);
    EXPECT_EQ(options.SchedulerWorkerLimit, 1638u);
    EXPECT_EQ(g_ProgramOptions.SchedulerWorkerLimit, previous);

    const int32_t steps[][2] = {{15, 2}, {2, 1}, {1, 0}, {0, -1}, {-1, -2}, {-2, -15}, {-15, -15}, {7, 7}};
    for (const auto& s : steps)
        EXPECT_EQ(LowerThreadPriority(s[0]), s[1]) << s[0];
    EXPECT_EQ(LowerThreadPriority(LowerThreadPriority(-1)), -15); // below normal, twice: idle
}

// With fewer than 15 plies left no node gets a level, whatever its flags: the search's copy
// for three plies left counts on it and has no test of one.
TEST_F(SchedulerLevelTest, NoLevelWithFewerThanFifteenPliesLeft)
{
    for (uint16_t p = 2; p <= 14; ++p)
        for (const uint16_t flags : {uint16_t{0}, uint16_t{2}}) {
            SetUpNode(KQK, p, 4, 1, 6);
            node->m_shNodeFlags = flags;
            int8_t stop = 0;
            EXPECT_EQ(OpenSchedulerLevel(node, 2, false, &stop), nullptr) << p;
            EXPECT_EQ(stop, -1) << p;
        }
    SetUpNode(KQK, 15, 4, 1, 6);
    node->m_shNodeFlags = 0;
    int8_t stop = 0;
    std::unique_ptr<TSchedulerLevel> level(OpenSchedulerLevel(node, 2, false, &stop));
    EXPECT_NE(level, nullptr); // the bound is where the rule puts it
}

TEST_F(SchedulerLevelTest, TwelveLevelsOnTheLineMakeNoMore)
{
    SetUpNode(KQK, 17, 4, 1, 6);
    int8_t stop = -1;
    {
        std::unique_ptr<TSchedulerLevel> level(OpenSchedulerLevel(node, 0, false, &stop));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(stop, -1);
        EXPECT_EQ(context.m_mapThreadLevels.size(), 1u);
    }
    EXPECT_TRUE(context.m_mapThreadLevels.empty()); // the level leaves the map with its node
    TSchedulerLevel* fake = reinterpret_cast<TSchedulerLevel*>(uintptr_t{64});
    for (uint16_t k = 0; k < MAX_THREAD_SCHEDULER_LEVELS; ++k)
        context.m_mapThreadLevels[static_cast<uint16_t>(100 + k)] = fake;
    EXPECT_EQ(OpenSchedulerLevel(node, 0, false, &stop), nullptr);
    EXPECT_EQ(stop, -1);
    context.m_mapThreadLevels.clear();
    // Off, or the node within the multithreading levels: none either.
    problem.m_cSchedulerLevels = 0;
    EXPECT_EQ(OpenSchedulerLevel(node, 0, false, &stop), nullptr);
    SetUpNode(KQK, 17, 0, 1, 6);
    EXPECT_EQ(OpenSchedulerLevel(node, 0, false, &stop), nullptr);
    // A stop while the node's thread is paused by its level: the node gives up.
    SetUpNode(KQK, 17, 4, 1, 6);
    context.m_Control.m_cThreadControl = 2;
    EXPECT_EQ(OpenSchedulerLevel(node, 0, false, &stop), nullptr);
    EXPECT_EQ(stop, RESULT_NO_MATE);
    context.m_Control.m_cThreadControl = 0;
}

// The parent of a new level: a level of the line under the node's plies less two first, else
// the nearest level above the node, none at the first scheduler level of the line.
TEST_F(SchedulerLevelTest, TheParentLevel)
{
    SetUpNode(KQK, 19, 4, 1, 6);
    int8_t stop = -1;
    std::unique_ptr<TSchedulerLevel> above(OpenSchedulerLevel(node, 0, false, &stop));
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->m_pParentLevel, nullptr);
    TChessboard* deeper = &context.m_pBoards[16];
    *deeper = *node;
    deeper->m_shPliesLeft = 15;
    std::unique_ptr<TSchedulerLevel> below(new TSchedulerLevel(deeper, nullptr, 0));
    TChessboard* child = &context.m_pBoards[18];
    *child = *node;
    child->m_shPliesLeft = 17;
    {
        std::unique_ptr<TSchedulerLevel> level(OpenSchedulerLevel(child, 0, false, &stop));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->m_pParentLevel, above.get()) << "the nearest level above";
    }
    context.m_mapThreadLevels[15] = below.get();
    {
        std::unique_ptr<TSchedulerLevel> level(OpenSchedulerLevel(child, 0, false, &stop));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->m_pParentLevel, below.get()) << "the level under the plies less two";
        EXPECT_EQ(below->m_setChildLevels.count(level.get()), 1u);
    }
    EXPECT_TRUE(below->m_setChildLevels.empty());
}

namespace {

struct SchedulerLevelThreads : ::testing::Test, TSchedulerSetup {
    // FindMate at the node with p plies left, 2 plies below the root of a problem with one
    // multithreading level and SL scheduler levels.
    int8_t Search(const std::string& fen, uint16_t p, int SL)
    {
        SetUpNode(fen, p, 2, 1, SL);
        ClearRegister();
        return FindMate(node, true);
    }
};

std::thread::id g_TestThread;
std::atomic<int> g_nThrows{0};
void ThrowOnWorkerThreads(TChessboard*, const char*)
{
    if (std::this_thread::get_id() != g_TestThread) {
        ++g_nThrows;
        throw std::runtime_error("injected fault");
    }
}

// A position, its budget and whether it mates within it.
struct TCase {
    const char* fen;
    uint16_t plies;
    bool bMate;
};

} // namespace

TEST_F(SchedulerLevelThreads, SameAnswersWithAndWithoutTheLevels)
{
    // The node's own search (no levels) is the reference; the mates are known ones.
    TWorkerCapScope cap(24);
    const TCase cases[] = {
        {"k7/8/1K6/8/8/8/8/7Q w - - 0 1", 17, true},   // the queen mates at once
        {"3k4/8/8/3K4/8/8/8/7R w - - 0 1", 17, true},  // a rook mate in a few moves
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", 15, false},    // bare kings
        {"7k/8/8/8/8/8/8/KN6 w - - 0 1", 15, false},   // a knight cannot mate
    };
    for (const TCase& c : cases) {
        const int8_t plain = Search(c.fen, c.plies, 0);
        EXPECT_EQ(plain == RESULT_MATE, c.bMate) << c.fen;
        const uint64_t started = g_nSchedulerWorkersStarted.load();
        EXPECT_EQ(Search(c.fen, c.plies, 6), plain) << c.fen;
        if (!c.bMate) {
            EXPECT_GT(g_nSchedulerWorkersStarted.load(), started) << c.fen; // the candidates ran on scheduler workers
        }
        EXPECT_EQ(g_nSchedulerWorkers.load(), 0u);
        EXPECT_TRUE(context.m_mapThreadLevels.empty());
    }
}

TEST_F(SchedulerLevelThreads, TheFormThatReportsItsMoveSchedulesToo)
{
    // The answers of the search without the levels, the candidates on scheduler workers, and
    // after a mate the move reported is a mating one.
    TWorkerCapScope cap(24);
    const TCase cases[] = {
        {"3k4/8/8/3K4/8/8/8/7R w - - 0 1", 17, true},
        {"7k/8/8/8/8/8/8/KN6 w - - 0 1", 15, false},
    };
    for (const TCase& c : cases) {
        const uint64_t started = g_nSchedulerWorkersStarted.load();
        SetUpNode(c.fen, c.plies, 2, 1, 6);
        ClearRegister();
        context.m_Analysis.m_MatingMove = TMove{1, 2, 0, 0};
        ASSERT_EQ(FindMateWithMatingMove(node, 1), c.bMate ? RESULT_MATE : RESULT_NO_MATE) << c.fen;
        EXPECT_EQ(g_nSchedulerWorkers.load(), 0u);
        EXPECT_TRUE(context.m_mapThreadLevels.empty());
        if (!c.bMate) {
            EXPECT_GT(g_nSchedulerWorkersStarted.load(), started) << c.fen; // the candidates ran on scheduler workers
            continue;
        }
        TChessboard* child = node->CopyToNextSlot();
        TMove move = context.m_Analysis.m_MatingMove;
        ASSERT_TRUE(child->MakeWhiteMove(move)) << c.fen;
        problem.m_cSchedulerLevels = 0;
        ClearRegister();
        EXPECT_EQ(FindMateDefence(child), RESULT_MATE) << c.fen;
    }
}

TEST_F(SchedulerLevelThreads, NoLevelWhileAZugzwangQueenFieldIsRecorded)
{
    // The queen-triangle probes and the defence step's pin record the queen's field in one
    // place; FindMate's nodes open no level while it is set.
    TWorkerCapScope cap(24);
    SetUpNode("7k/8/8/8/8/8/8/KN6 w - - 0 1", 15, 2, 1, 6);
    ClearRegister();
    context.m_Control.m_cZugzwangQueenField = static_cast<int8_t>(Field("b1"));
    const uint64_t started = g_nSchedulerWorkersStarted.load();
    EXPECT_EQ(FindMate(node, true), RESULT_NO_MATE);
    EXPECT_EQ(g_nSchedulerWorkersStarted.load(), started);
    context.m_Control.m_cZugzwangQueenField = -1;
}

TEST_F(SchedulerLevelThreads, AFailedWorkerIsSearchedAgainNotTakenForNoMate)
{
    // The workers throw at their progress report; the node searches their candidates itself
    // and still finds the queen's mate in 8 (which the evaluation does not settle at once).
    TWorkerCapScope cap(24);
    const char* fen = "8/8/8/8/4k3/8/8/K6Q w - - 0 1";
    g_TestThread = std::this_thread::get_id();
    g_nThrows.store(0);
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetSearchProgressCallback(ThrowOnWorkerThreads);
    const int8_t result = Search(fen, 15, 6);
    SetSearchProgressCallback(previous);
    EXPECT_EQ(result, RESULT_MATE);
    EXPECT_GE(g_nThrows.load(), 1);
    EXPECT_EQ(g_nSchedulerWorkers.load(), 0u);
}

TEST_F(SchedulerLevelThreads, PauseThenStopEndsEveryWorker)
{
    // Queen against rook: no mate in 9, a long search. Once workers run, pause all threads,
    // then stop them: every worker ends and the node answers no mate.
    TWorkerCapScope cap(24);
    SetUpNode("3r3k/8/8/8/8/8/8/KQ6 w - - 0 1", 17, 2, 1, 6);
    ClearRegister();
    std::atomic<int> result{99};
    std::thread search([&] { result = FindMate(node, true); });
    while (g_nSchedulerWorkers.load() < 2 && result.load() == 99)
        std::this_thread::yield();
    WriteEngineState(&problem, SCHEDULER_WAIT, -1);
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    search.join();
    EXPECT_EQ(result.load(), RESULT_NO_MATE);
    EXPECT_EQ(g_nSchedulerWorkers.load(), 0u);
    EXPECT_TRUE(context.m_mapThreadLevels.empty());
}

TEST_F(SchedulerLevelThreads, AStopForTheNodesThreadReachesItsWorkers)
{
    // The workers answer to their node thread's number.
    TWorkerCapScope cap(24);
    SetUpNode("3r3k/8/8/8/8/8/8/KQ6 w - - 0 1", 17, 2, 1, 6);
    context.m_Pass.m_shThreadNumber = 5;
    ClearRegister();
    std::atomic<int> result{99};
    std::thread search([&] { result = FindMate(node, true); });
    while (g_nSchedulerWorkers.load() < 2 && result.load() == 99)
        std::this_thread::yield();
    WriteEngineState(&problem, SCHEDULER_STOP, 5);
    search.join();
    EXPECT_EQ(result.load(), RESULT_NO_MATE);
    EXPECT_EQ(g_nSchedulerWorkers.load(), 0u);
}

namespace {

// Per worker context (the node thread's own reports left out): whether the board that owns it is
// a record of its own that holds the node thread's owner board, seen at its first report.
std::mutex g_mtxOwner;
std::map<const TAnalysisContext*, bool> g_mapOwnerIsThreadOwner;
const TChessboard* g_pThreadOwner = nullptr;
void RecordWorkerOwnerBoard(TChessboard* board, const char*)
{
    if (!board || board->m_pAnalysisContext == g_pThreadOwner->m_pAnalysisContext)
        return;
    const bool bCopy = IsOwnedByARecordOf(*board, *g_pThreadOwner);
    std::lock_guard<std::mutex> lock(g_mtxOwner);
    g_mapOwnerIsThreadOwner.try_emplace(board->m_pAnalysisContext, bCopy);
}

} // namespace

// A scheduler worker's own board is the record of the board that owns the node thread's context
// (where the thread began), not the node, as a fan-out worker's is.
TEST_F(SchedulerLevelThreads, EachWorkerStartsFromTheRecordOfTheThreadsOwnerBoard)
{
    TWorkerCapScope cap(24);
    SetUpNode("k7/8/8/8/8/8/8/K7 w - - 0 1", 15, 2, 1, 6);
    ClearRegister();
    // The thread began elsewhere than the node: its king stood on b1.
    root.m_cFields[A1] = 0;
    root.m_cFields[B1] = WHITE_KING;
    g_pThreadOwner = &root;
    g_mapOwnerIsThreadOwner.clear();
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetSearchProgressCallback(RecordWorkerOwnerBoard);
    EXPECT_NE(FindMate(node, true), RESULT_MATE);
    SetSearchProgressCallback(previous);
    EXPECT_EQ(g_nSchedulerWorkers.load(), 0u);
    ASSERT_GE(g_mapOwnerIsThreadOwner.size(), 2u);
    for (const auto& [worker, bCopy] : g_mapOwnerIsThreadOwner)
        EXPECT_TRUE(bCopy);
}

namespace {

// The worker, once the node has resumed it, pauses the node's thread through its control byte
// (as the level above does, before its pause reaches this level) and holds until released.
std::mutex g_mtxHold;
std::condition_variable g_cvHold;
bool g_bRelease = false;
std::atomic<bool> g_bNodeThreadPaused{false};
std::atomic<bool> g_bArmed{false}; // set once the worker has been paused by its level
TAnalysisContext* g_pNodeContext = nullptr;
void PauseNodeThreadOnceResumed(TChessboard* board, const char*)
{
    if (!board || board->m_pAnalysisContext == g_pNodeContext || !g_bArmed.load() ||
        RelaxedLoad(board->m_pAnalysisContext->m_Control.m_cThreadControl) != 0 || g_bNodeThreadPaused.exchange(true))
        return;
    RelaxedStore(g_pNodeContext->m_Control.m_cThreadControl, uint8_t{1});
    std::unique_lock<std::mutex> lock(g_mtxHold);
    g_cvHold.wait(lock, [] { return g_bRelease; });
}

} // namespace

// Within a quantum only a pause of the level itself stops the clock: a candidate whose node's
// thread was paused meanwhile, while the level was not, is paused when its quantum is used up,
// so nothing below a paused thread goes on running.
TEST_F(SchedulerLevelThreads, AQuantumRunsOutWhileOnlyTheNodesThreadIsPaused)
{
    TWorkerCapScope cap(24);
    // One scheduler level: depth 1 is the deepest, the first candidate's quantum is 3 s.
    SetUpNode("3r3k/6pp/8/8/8/8/PP6/KQ6 w - - 0 1", 17, 2, 1, 1);
    ClearRegister();
    int8_t stop = -1;
    std::unique_ptr<TSchedulerLevel> level(OpenSchedulerLevel(node, 0, false, &stop));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetTimeQuantum(0), 3);
    g_pNodeContext = &context;
    g_bRelease = false;
    g_bNodeThreadPaused = false;
    g_bArmed = false;
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetSearchProgressCallback(PauseNodeThreadOnceResumed);

    TChessboard* child = node->CopyToNextSlot();
    TMove move = ParseMove("b1c2");
    ASSERT_TRUE(child->MakeWhiteMove(move));
    ASSERT_NE(level->StartWorkerThread(child, 0, 1), nullptr);
    // Paused by its level before the wait: the wait resumes it.
    level->SetCandidatePaused(0, true);
    g_bArmed = true;
    // Should the node's wait never end on its own, its thread's pause is lifted after a while.
    std::atomic<bool> bWaitEnded{false}, bLifted{false};
    std::thread watchdog([&] {
        for (int k = 0; k < 300 && !bWaitEnded.load(); ++k)
            SleepMilliseconds(100);
        if (!bWaitEnded.load()) {
            bLifted = true;
            RelaxedStore(context.m_Control.m_cThreadControl, uint8_t{0});
        }
    });
    const int8_t result = level->WaitForCandidateResult(0);
    bWaitEnded = true;
    watchdog.join();
    EXPECT_TRUE(g_bNodeThreadPaused.load());
    EXPECT_FALSE(bLifted.load()) << "the quantum stood still while the node's thread was paused";
    EXPECT_EQ(result, SCHEDULER_NO_RESULT);
    EXPECT_EQ(level->m_abPaused[0].load(), 1);

    RelaxedStore(context.m_Control.m_cThreadControl, uint8_t{0});
    {
        std::lock_guard<std::mutex> lock(g_mtxHold);
        g_bRelease = true;
    }
    g_cvHold.notify_all();
    level.reset();
    SetSearchProgressCallback(previous);
    EXPECT_EQ(g_nSchedulerWorkers.load(), 0u);
}

namespace {

std::mutex g_mtxReplaced;
std::vector<std::pair<const TAnalysisContext*, const TAnalysisContext*>> g_vReplaced;
void RecordReplacement(const TAnalysisContext* old, const TAnalysisContext* replacement)
{
    std::lock_guard<std::mutex> lock(g_mtxReplaced);
    g_vReplaced.emplace_back(old, replacement);
}

} // namespace

// The display's pointer to the data it showed last never outlives a worker's context: when the
// worker ends and when its level ends, a pointer to its data moves on to the node's.
TEST_F(SchedulerLevelThreads, TheLastReportedDataMovesToTheNodeWhenAWorkerOrItsLevelEnds)
{
    TWorkerCapScope cap(24);
    SetUpNode(KQK, 17, 2, 1, 1);
    ClearRegister();
    const TReplaceReportedSearchData previous = g_pfnReplaceReportedSearchData.exchange(RecordReplacement);
    g_vReplaced.clear();
    int8_t stop = -1;
    std::unique_ptr<TSchedulerLevel> level(OpenSchedulerLevel(node, 0, false, &stop));
    ASSERT_NE(level, nullptr);
    TChessboard* child = node->CopyToNextSlot();
    TMove move = ParseMove("h1h8"); // mate: the worker ends at once
    ASSERT_TRUE(child->MakeWhiteMove(move));
    ASSERT_NE(level->StartWorkerThread(child, 0, 1), nullptr);
    const TAnalysisContext* worker = level->m_apWorkerBoards[0]->m_pAnalysisContext;
    EXPECT_EQ(level->WaitForCandidateResult(0), RESULT_MATE);
    while (level->m_cRunningWorkers.load() != 0)
        SleepMilliseconds(1);
    {
        std::lock_guard<std::mutex> lock(g_mtxReplaced);
        ASSERT_EQ(g_vReplaced.size(), 1u);
        EXPECT_EQ(g_vReplaced[0].first, worker);
        EXPECT_EQ(g_vReplaced[0].second, &context);
    }

    // The level ends with the worker's board still kept: the real replacement this time.
    g_pfnReplaceReportedSearchData.store(ReplaceLastReportedSearchData);
    g_pLastReportedSearchData.store(worker);
    level.reset();
    EXPECT_EQ(g_pLastReportedSearchData.load(), &context);
    g_pLastReportedSearchData.store(nullptr);
    g_pfnReplaceReportedSearchData.store(previous);
}
