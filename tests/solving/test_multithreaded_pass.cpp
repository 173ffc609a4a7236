// The multithreaded solving pass: the same answers as one thread, the worker cap, proposals,
// the time limit, and failures of threads and of their searches that end the solve with an
// error instead of a "no mate".
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/passes/multithreaded_pass.h"
#include "solving/solve_file.h"
#include "solving/solve_problem.h"
#include "solving/solving_setup.h"
#include "solving/time_limit_watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

std::set<std::string> KeySet(const TSolveResult& outcome)
{
    std::set<std::string> keys;
    for (const TMove& key : outcome.m_vKeys)
        keys.insert(UciOf(key));
    return keys;
}

TSolveResult Solve(TChessProblem& problem, int threads, int levels, bool bAll,
                   TSearchProgressCallback progress = nullptr)
{
    TSolveRequest request;
    request.m_bAllSolutions = bAll;
    request.m_pfnProgress = progress;
    problem.m_cThreadsPerLevel = static_cast<uint8_t>(threads);
    const uint8_t savedLevels = g_ProgramOptions.MultithreadingLevels;
    g_ProgramOptions.MultithreadingLevels = static_cast<uint8_t>(levels);
    TSolveResult outcome = SolveProblemOfFile(problem, request);
    g_ProgramOptions.MultithreadingLevels = savedLevels;
    return outcome;
}

bool HasThreadedBoard(const TChessProblem& problem) { return problem.m_cBoardFlags == BOARD_FLAGS_SOLVING_ROOT; }

std::unique_ptr<TChessProblem> SampleProblem(uint32_t number)
{
    std::vector<TReadProblem> problems;
    std::string error;
    if (!ReadProblemsForSolving(std::string(VELMORA_SOURCE_DIR) + "/data/sample_problems.cp", problems, error))
        return nullptr;
    for (TReadProblem& entry : problems)
        if (entry.m_pProblem && entry.m_pProblem->m_nNumber == number)
            return std::move(entry.m_pProblem);
    return nullptr;
}

// A problem prepared as SolveProblem prepares it, for calls of the pass itself.
struct TPreparedPass {
    std::unique_ptr<TChessProblem> m_pProblem;
    TMultithreadedChessboard* m_pBoard = nullptr;
    TUniqueMoveVector<TMove> m_vKeys;

    TPreparedPass(const std::string& fen, int moves, uint8_t mode)
    {
        m_pProblem = MakeMateProblem(fen, moves);
        TChessProblem& problem = *m_pProblem;
        if (!HasThreadedBoard(problem))
            return;
        m_pBoard = static_cast<TMultithreadedChessboard*>(problem.m_pStartChessboard);
        m_pBoard->m_pProblem = &problem;
        m_pBoard->PrepareTask(problem.m_shPlies, true, nullptr);
        problem.m_cSolutionMode = mode;
        ResetEngineStateForSolve(&problem);
        m_vKeys.m_bUnique = true;
    }
    TPassResult Run(int threads, bool bMayPropose)
    {
        m_pBoard->m_shThreadCount = static_cast<uint16_t>(threads);
        m_pProblem->m_cThreads = static_cast<uint8_t>(std::min(threads, 255));
        return RunSolvingPassMultithreaded<false, false>(*m_pBoard, m_pProblem->m_shPlies, m_vKeys, bMayPropose);
    }
};

std::thread::id g_TestThread;

void ThrowOnWorkerThreads(TChessboard*, const char*)
{
    if (std::this_thread::get_id() != g_TestThread)
        throw std::runtime_error("injected fault");
}

} // namespace

TEST(MultithreadedPassThreads, MateTableHasTheSameAnswersWithOneAndSixteenThreadsAndTwoLevels)
{
    int compared = 0;
    for (const TMateRow& row : ReadMateTable()) {
        std::istringstream fen(row.m_sFen);
        std::string placement, side, castling, ep;
        fen >> placement >> side >> castling >> ep;
        if (ep != "-")
            continue;
#if defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
        if (row.m_nMoves > 3)
            continue; // the sanitized builds keep to the shorter problems
#endif
        SCOPED_TRACE(row.m_sFen + " #" + std::to_string(row.m_nMoves));
        auto one = MakeMateProblem(row.m_sFen, row.m_nMoves);
        auto many = MakeMateProblem(row.m_sFen, row.m_nMoves);
        const TSolveResult single = Solve(*one, 1, 1, true);
        const TSolveResult threaded = Solve(*many, 16, 1, true);
        auto levels = MakeMateProblem(row.m_sFen, row.m_nMoves);
        const TSolveResult split = Solve(*levels, 16, 2, true);
        ASSERT_EQ(single.m_Verdict, row.m_bMate ? TSolveVerdict::Mate : TSolveVerdict::NoMate) << single.m_sError;
        EXPECT_EQ(threaded.m_Verdict, single.m_Verdict) << threaded.m_sError;
        EXPECT_EQ(KeySet(threaded), KeySet(single));
        EXPECT_EQ(split.m_Verdict, single.m_Verdict) << split.m_sError;
        EXPECT_EQ(KeySet(split), KeySet(single));
        // First-solution mode: one key, one of the keys.
        auto first = MakeMateProblem(row.m_sFen, row.m_nMoves);
        const TSolveResult firstKey = Solve(*first, 16, 1, false);
        EXPECT_EQ(firstKey.m_Verdict, single.m_Verdict) << firstKey.m_sError;
        if (single.m_Verdict == TSolveVerdict::Mate) {
            ASSERT_EQ(firstKey.m_vKeys.size(), 1u);
            EXPECT_TRUE(KeySet(single).count(UciOf(firstKey.m_vKeys[0])));
        }
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

TEST(MultithreadedPassThreads, EveryKeyOnceAndAFinishedSearchIsNotAStop)
{
    // Mate in one by Qg8 and Rh8 (and more): with 8 workers each key is listed once.
    TPreparedPass pass("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 1, 2);
    if (!pass.m_pBoard)
        GTEST_SKIP() << "a single-processor machine builds no multithreaded start board";
    EXPECT_EQ(pass.Run(8, false).m_Verdict, TPassVerdict::Solution);
    std::set<std::string> keys;
    for (const TMove& key : pass.m_vKeys)
        EXPECT_TRUE(keys.insert(UciOf(key)).second) << UciOf(key) << " twice";
    EXPECT_TRUE(keys.count("g1g8"));
    EXPECT_TRUE(keys.count("h1h8"));
    EXPECT_EQ(RelaxedLoad(pass.m_pProblem->m_cFinishedPassWorkers), 8);

    // First-solution mode on positions without mate: bare kings end before any worker runs
    // and leave the engine running. With a rook every worker ends on its own, and the pass still
    // stops every thread as it ends; it says that this stop is its only one, so that the solve
    // reads "no mate", not "stopped".
    struct TCase {
        const char* m_pFen;
        uint8_t m_cStateAfter;
        bool m_bClosingStop;
    };
    for (const TCase& c : {TCase{"k7/8/8/8/8/8/8/K7 w - - 0 1", SCHEDULER_RUN, false},
                           TCase{"k7/8/8/8/8/8/8/K6R w - - 0 1", SCHEDULER_STOP, true}}) {
        SCOPED_TRACE(c.m_pFen);
        TPreparedPass none(c.m_pFen, 2, 1);
        const TPassResult ended = none.Run(4, false);
        EXPECT_EQ(ended.m_Verdict, TPassVerdict::NoSolution);
        EXPECT_TRUE(none.m_vKeys.empty());
        const TEngineStateView state = TEngineStateView::Read(*none.m_pProblem);
        EXPECT_EQ(state.m_cState, c.m_cStateAfter);
        EXPECT_EQ(state.m_nThread, -1);
        EXPECT_EQ(ended.m_bClosingStop, c.m_bClosingStop);
        auto solved = MakeMateProblem(c.m_pFen, 2);
        EXPECT_EQ(Solve(*solved, 4, 1, false).m_Verdict, TSolveVerdict::NoMate);
    }
}

namespace {

// Whether the root's per-ply tables held the root list when the driver reported its root board.
int g_nRootListShown = -1;

void NoteRootList(TChessboard* board, const char*)
{
    if (board && std::this_thread::get_id() == g_TestThread && board->m_shPliesLeft == board->m_shPliesAtRoot)
        g_nRootListShown = RelaxedLoad(board->m_pAnalysisContext->m_Pass.m_pPlyMoveList[board->m_shPliesLeft]) != nullptr;
}

} // namespace

// Only a prepared root list (more than 3 plies) is published in the root's tables; a short
// task's list stays with the workers.
TEST(MultithreadedPassThreads, OnlyAPreparedRootListIsPublished)
{
    g_TestThread = std::this_thread::get_id();
    for (const int moves : {1, 2, 3}) {
        TPreparedPass pass("k7/8/1K6/8/8/8/8/6QR w - - 0 1", moves, 2);
        if (!pass.m_pBoard)
            GTEST_SKIP();
        SetSearchProgressCallback(NoteRootList);
        g_nRootListShown = -1;
        EXPECT_EQ(pass.Run(2, false).m_Verdict, TPassVerdict::Solution);
        EXPECT_EQ(g_nRootListShown, moves == 3 ? 1 : 0) << moves;
    }
}

namespace {

std::atomic<int> g_nWorkerReports{0};

void CountWorkerReports(TChessboard* board, const char*)
{
    if (board && std::this_thread::get_id() != g_TestThread)
        ++g_nWorkerReports;
}

} // namespace

// A root move that the forced-mate search does not mate is marked doubtful without a progress
// report; the defence step's searches report theirs. No mate in two here: with one worker every
// legal root move is searched by the defence step once, after the forced-mate levels.
TEST(MultithreadedPassThreads, AFailedForcedMateSearchReportsNoProgress)
{
    g_TestThread = std::this_thread::get_id();
    TPreparedPass pass("k7/8/8/8/8/8/8/6KR w - - 0 1", 2, 2);
    if (!pass.m_pBoard)
        GTEST_SKIP();
    pass.m_pBoard->m_nSpecialHeuristics = SH_FINDFORCEDMATE;
    pass.m_pBoard->m_nHeuristicParams = pass.m_pBoard->ComputeHeuristicParams();
    SetSearchProgressCallback(CountWorkerReports);
    g_nWorkerReports = 0;
    EXPECT_EQ(pass.Run(1, false).m_Verdict, TPassVerdict::NoSolution);
    // Kg1-f1, -f2, -g2, -h2 and Rh1-h2 .. -h8.
    EXPECT_EQ(g_nWorkerReports.load(), 11);
}

TEST(MultithreadedPassThreads, WorkerCountIsCappedAndOneThreadDropsTheLevels)
{
    TPreparedPass pass("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 1, 2);
    if (!pass.m_pBoard)
        GTEST_SKIP();
    pass.Run(100, false);
    EXPECT_EQ(pass.m_pBoard->m_shThreadCount, 64);
    EXPECT_EQ(RelaxedLoad(pass.m_pProblem->m_cFinishedPassWorkers), 64);

    TPreparedPass single("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 1, 2);
    single.m_pProblem->m_cMultithreadingLevels = 2;
    single.Run(1, false);
    EXPECT_EQ(single.m_pProblem->m_cMultithreadingLevels, 1);
    EXPECT_EQ(RelaxedLoad(single.m_pProblem->m_cFinishedPassWorkers), 1);
}

TEST(MultithreadedPassThreads, ProposesMoreThreadsWhenNothingIsForcedAndTasksAbound)
{
    // 17 quiet root moves (king and pawns), none forcing, mate in 8: with 2 threads the pass
    // proposes 3 and searches nothing; with proposals barred it would search.
    TPreparedPass pass("7k/8/8/8/8/8/PPPPPPPP/K7 w - - 0 1", 8, 1);
    if (!pass.m_pBoard)
        GTEST_SKIP();
    const TPassResult proposal = pass.Run(2, true);
    EXPECT_EQ(proposal.m_Verdict, TPassVerdict::ThreadsProposed);
    EXPECT_EQ(proposal.m_nProposedThreads, 3);
    EXPECT_TRUE(pass.m_pProblem->m_bThreadCountProposed);
    EXPECT_EQ(pass.m_pProblem->Solving().m_nNodeCount.load(), 0u);
}

TEST(MultithreadedPassThreads, OneLevelAgainstALoneBlockableRook)
{
    // Queen against rook and bishop. A pass from a shown position whose remembered heuristics
    // were put back keeps the root analysis of the context: with the bishop counted as
    // unblockable the rook is Black's only blockable figure and the pass splits at the root
    // only; otherwise the levels stay.
    const struct {
        uint8_t unblockable[4]; // queens, rooks, bishops, knights
        uint8_t levels;
    } cases[] = {{{0, 0, 1, 0}, 1}, {{0, 0, 0, 0}, 2}, {{0, 1, 0, 0}, 2}, {{0xFF, 0xFF, 0xFF, 0xFF}, 2}};
    for (const auto& c : cases) {
        TPreparedPass pass("1b2k2r/8/8/8/8/8/8/2KQ4 w - - 0 1", 3, 2);
        if (!pass.m_pBoard)
            GTEST_SKIP();
        pass.m_pProblem->m_bSolvingFromPosition = 1;
        pass.m_pProblem->m_bStartHeuristicsRestored = 1;
        pass.m_pProblem->m_cMultithreadingLevels = 2;
        std::memcpy(pass.m_pBoard->m_pAnalysisContext->m_Control.m_cUnblockedBlackFigureCounts, c.unblockable, 4);
        pass.Run(2, false);
        EXPECT_EQ(pass.m_pProblem->m_cMultithreadingLevels, c.levels) << int(c.unblockable[1]) << int(c.unblockable[2]);
    }
    // Without the remembered heuristics the pass selects anew, also from a shown position, and
    // the blockable-figure search of the selection counts for itself whatever was preset.
    const struct {
        const char* m_pFen;
        uint8_t unblockable[4];
        uint8_t levels;
    } found[] = {
        {"1b2k2r/8/8/8/8/8/8/2KQ4 w - - 0 1", {0, 1, 1, 0}, 2},      // rook and bishop can get out
        {"1b4kr/6pp/8/8/8/8/8/2KQ4 w - - 0 1", {0, 0, 1, 0}, 1},     // the rook walled in by its own men
    };
    for (const auto& c : found)
        for (const uint8_t fromPosition : {0, 1}) {
            TPreparedPass pass(c.m_pFen, 3, 2);
            if (!pass.m_pBoard)
                GTEST_SKIP();
            pass.m_pProblem->m_bSolvingFromPosition = fromPosition;
            pass.m_pProblem->m_cMultithreadingLevels = 2;
            uint8_t* counts = pass.m_pBoard->m_pAnalysisContext->m_Control.m_cUnblockedBlackFigureCounts;
            // Preset the other position's counts: they would give the other number of levels.
            std::memcpy(counts, found[&c == &found[0] ? 1 : 0].unblockable, 4);
            pass.Run(2, false);
            EXPECT_EQ(std::memcmp(counts, c.unblockable, 4), 0) << c.m_pFen;
            EXPECT_EQ(pass.m_pProblem->m_cMultithreadingLevels, c.levels) << c.m_pFen << " " << int(fromPosition);
        }
}

TEST(MultithreadedPassThreads, TimeLimitEndsEveryWorker)
{
    auto problem = SampleProblem(12); // a mate in 6 that takes half a minute on one thread
    ASSERT_NE(problem, nullptr);
    if (!HasThreadedBoard(*problem))
        GTEST_SKIP();
    // The limit is set once the pass counts its root moves, just before its workers start: the
    // root preparation before them may take longer than a second (under a sanitizer), and a
    // limit reached there ends the solve before any worker runs.
    TSolveResult outcome;
    std::thread solve([&] { outcome = Solve(*problem, 2, 1, true); });
    for (int i = 0; i < 600 && RelaxedLoad(problem->m_nProgressTotal) <= 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    g_nSolvingTimeLimit = 1;
    const auto start = std::chrono::steady_clock::now();
    solve.join();
    g_nSolvingTimeLimit = -1;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20);
    EXPECT_EQ(outcome.m_Verdict, TSolveVerdict::Stopped) << outcome.m_sError;
    EXPECT_EQ(RelaxedLoad(problem->m_cFinishedPassWorkers), 2);
    EXPECT_TRUE(TEngineStateView::Read(*problem).IsStopOfAll());
}

TEST(MultithreadedPassThreads, PauseHoldsEveryWorkerAndStopEndsThem)
{
    auto problem = SampleProblem(10); // a mate in 5 that takes seconds
    ASSERT_NE(problem, nullptr);
    if (!HasThreadedBoard(*problem))
        GTEST_SKIP();
    TSolveResult outcome;
    std::thread solve([&] { outcome = Solve(*problem, 4, 1, true); });
    // The root preparation comes first and may take long (under a sanitizer); the pass counts
    // its root moves just before its workers start.
    for (int i = 0; i < 600 && RelaxedLoad(problem->m_nProgressTotal) <= 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteEngineState(problem.get(), SCHEDULER_WAIT, -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // every worker reaches a poll
    const uint64_t paused = problem->Solving().m_nNodeCount.load();
    const int64_t done = problem->m_nProgressDone.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(problem->Solving().m_nNodeCount.load(), paused);
    EXPECT_EQ(problem->m_nProgressDone.load(), done);
    WriteEngineState(problem.get(), SCHEDULER_RUN, -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WriteEngineState(problem.get(), SCHEDULER_STOP, -1);
    solve.join();
    EXPECT_NE(outcome.m_Verdict, TSolveVerdict::Error) << outcome.m_sError;
    if (outcome.m_Verdict != TSolveVerdict::Mate) {
        EXPECT_EQ(outcome.m_Verdict, TSolveVerdict::Stopped);
    }
    EXPECT_EQ(RelaxedLoad(problem->m_cFinishedPassWorkers), 4);
}

TEST(MultithreadedPassThreads, ThreadCreationFailureCancelsTheStartedWorkersAndIsAnError)
{
    auto problem = MakeMateProblem("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 1);
    if (!HasThreadedBoard(*problem))
        GTEST_SKIP();
    SetSearchThreadCreationLimit(2);
    const TSolveResult outcome = Solve(*problem, 4, 1, true);
    SetSearchThreadCreationLimit(-1);
    EXPECT_EQ(outcome.m_Verdict, TSolveVerdict::Error);
    EXPECT_NE(outcome.m_sError.find("Cannot start the solving threads (thread 3 of 4)"), std::string::npos) << outcome.m_sError;
    // The two started workers were cancelled before they took a task.
    EXPECT_EQ(RelaxedLoad(problem->m_cFinishedPassWorkers), 0);
    EXPECT_EQ(problem->m_nProgressDone.load(), 0);
}

TEST(MultithreadedPassThreads, AFailingWorkerSearchIsAnErrorNeverNoMate)
{
    // A position without mate: a worker whose search throws must not let it read "no mate".
    auto problem = MakeMateProblem("k7/8/8/8/8/8/8/K6R w - - 0 1", 3);
    if (!HasThreadedBoard(*problem))
        GTEST_SKIP();
    g_TestThread = std::this_thread::get_id();
    const TSolveResult outcome = Solve(*problem, 4, 1, false, ThrowOnWorkerThreads);
    EXPECT_EQ(outcome.m_Verdict, TSolveVerdict::Error);
    EXPECT_NE(outcome.m_sError.find("A solving thread failed: injected fault"), std::string::npos) << outcome.m_sError;
}

TEST(MultithreadedPass, PassHeuristicsKeysCountOncePerSolve)
{
    // From the shown position too: its progress divides by a total of its own.
    for (const bool bFromPosition : {false, true}) {
        TChessProblem problem;
        problem.m_bSolvingFromPosition = bFromPosition;
        problem.m_nPassCount = 1;
        AddPassHeuristicsKey(problem, 4, 7);
        AddPassHeuristicsKey(problem, 4, 7);
        AddPassHeuristicsKey(problem, 4, 8);
        EXPECT_EQ(problem.m_nPassCount.load(), 3u) << bFromPosition;
    }
}

namespace {

void NoProgress(TChessboard*, const char*) {}

} // namespace

TEST(MultithreadedPassThreads, DoubtfulResultsStayWhileAWorkerSearchesUnderTheirKey)
{
    // Rook and king against king without mate: the root moves stay doubtful under the selected
    // heuristics and are searched again after each relaxation step. A worker moving on to the
    // next step drops the results of the key it leaves; while other workers still search under
    // that key, the drop must only take back the worker's own hold, as one thread keeps them
    // for its whole pass. The verdict is the same either way: only the counts show it.
    const struct {
        const char* m_pFen;
        int m_nLevels;
    } cases[] = {
        {"4R3/8/8/8/8/6k1/2K5/8 w - - 0 1", 1},
        {"4R3/8/8/8/8/6k1/2K5/8 w - - 0 1", 2},
        {"8/5R2/2K5/8/8/8/2k5/8 w - - 0 1", 1},
    };
    // The register sized as solve_file sizes it: without room nothing is kept to be dropped.
    struct TRestoreOptions {
        TProgramOptions m_Saved = g_ProgramOptions;
        ~TRestoreOptions() { g_ProgramOptions = m_Saved; }
    } restore;
    ComputeDerivedProgramOptions(g_ProgramOptions, GetMemoryStatus().m_nTotalPhysical);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.m_pFen) + " levels " + std::to_string(c.m_nLevels));
        auto problem = MakeMateProblem(c.m_pFen, 8);
        if (!HasThreadedBoard(*problem))
            GTEST_SKIP();
        problem->m_shOptions |= OPTION_NOGLOBREG;
        const TSolveResult outcome = Solve(*problem, 16, c.m_nLevels, true, NoProgress);
        ASSERT_EQ(outcome.m_Verdict, TSolveVerdict::NoMate) << outcome.m_sError;
        const TAggregatedTemporaryChessboardRegister& reg = problem->Solving().m_TemporaryRegister;
        EXPECT_GE(reg.m_nDoubtfulRemovalsSkipped.load(), 16u);
        EXPECT_EQ(reg.m_nDoubtfulRemovals.load(), 0u);
    }
}

namespace {

// A task table of one root move, and what the last take answered.
struct TOneTaskTable {
    TPassRootTasks m_Tasks;
    size_t m_nTask = 9;
    uint8_t m_cLevel = 0, m_cWorkers = 0;

    TOneTaskTable()
    {
        m_Tasks.m_vTasks = {TMove{12, 28, 0, 0}};
        m_Tasks.m_vTaskStates = {static_cast<uint8_t>(TASK_NEW)};
        m_Tasks.m_vTaskWorkers = {0};
        m_Tasks.m_vTaskLevels = {0};
    }
    bool Take(uint8_t own, bool bTwoWorkers) { return TakePassTask(m_Tasks, own, bTwoWorkers, m_nTask, m_cLevel, m_cWorkers); }
};

} // namespace

TEST(MultithreadedPassTasks, TheLastHolderOfATaskGivenBackTakesItAgainPastTheLevelOthersRaised)
{
    // Rh4-h2 of n3.cp 30 (8/8/8/1K6/7R/6R1/4k3/8, #3) under 16 workers: doubtful at levels 0
    // and 1, mate at level 2, the first without heuristics. Three workers meet on it in this
    // order; each take of the other holders raises the level the next one catches up to. The
    // last to give it back had caught up to level 3: left at level 2 the task was below it, so
    // it ended as the others had, and the pass answered "no mate" with the key unsearched.
    TOneTaskTable table;
    TPassRootTasks& tasks = table.m_Tasks;
    const size_t& k = table.m_nTask;
    const uint8_t &level = table.m_cLevel, &workers = table.m_cWorkers;
    auto take = [&](uint8_t own, bool bTwoWorkers) { return table.Take(own, bTwoWorkers); };
    ASSERT_TRUE(take(0, true));
    EXPECT_EQ(k, 0u);
    SetTaskOutcome(tasks, 0, RESULT_DOUBTFUL);
    // S searches it at level 1 (heuristics still).
    ASSERT_TRUE(take(1, true));
    EXPECT_EQ(level, 1);
    // A, at level 1, takes it at 2: it will catch up to 2, without heuristics, and give it back.
    ASSERT_TRUE(take(1, true));
    EXPECT_EQ(level, 2);
    EXPECT_EQ(workers, 2);
    // H, at level 2 already, takes it at 3, and catches up to 3 before it gives it back.
    ASSERT_TRUE(take(2, true));
    EXPECT_EQ(level, 3);
    EXPECT_EQ(workers, 3);
    // S: doubtful again; it takes it at 4, catches up to 2 and gives it back while A and H hold
    // it, then finds nothing nobody holds and ends. So does A.
    SetTaskOutcome(tasks, 0, RESULT_DOUBTFUL);
    ASSERT_TRUE(take(1, true));
    EXPECT_EQ(level, 4);
    EXPECT_TRUE(GivePassTaskBack(tasks, 0, 2));
    EXPECT_FALSE(take(2, false));
    EXPECT_TRUE(GivePassTaskBack(tasks, 0, 2));
    EXPECT_FALSE(take(2, false));
    // H is the last holder: it keeps the task and searches it, at a level not below its own.
    EXPECT_FALSE(GivePassTaskBack(tasks, 0, 3));
    EXPECT_EQ(tasks.m_vTaskWorkers[0], 1);
    EXPECT_GE(tasks.m_vTaskLevels[0], 3);
    EXPECT_LT(static_cast<int8_t>(tasks.m_vTaskStates[0]), 0);
}

TEST(MultithreadedPassTasks, ASharedTaskIsGivenBackOnlyWhileAnotherWorkerHoldsIt)
{
    // Three takes of one task: the first ends doubtful, and each of the other two took it while
    // another worker held it. The first of them to give it back leaves it to the last one, which
    // must search it: had both gone on the counts of their takes, no worker would be left at the
    // task's level, and the key it may be would never be searched without heuristics.
    TOneTaskTable table;
    TPassRootTasks& tasks = table.m_Tasks;
    const uint8_t &level = table.m_cLevel, &workers = table.m_cWorkers;
    auto take = [&](uint8_t own, bool bTwoWorkers) { return table.Take(own, bTwoWorkers); };
    ASSERT_TRUE(take(0, true));
    ASSERT_TRUE(take(0, true));
    EXPECT_EQ(level, 1);
    EXPECT_EQ(workers, 2);
    SetTaskOutcome(tasks, 0, RESULT_DOUBTFUL);
    ASSERT_TRUE(take(1, true));
    EXPECT_EQ(level, 2);
    EXPECT_EQ(workers, 2);
    EXPECT_TRUE(GivePassTaskBack(tasks, 0, 1));
    EXPECT_FALSE(GivePassTaskBack(tasks, 0, 2));
    EXPECT_EQ(tasks.m_vTaskWorkers[0], 1);
    EXPECT_EQ(tasks.m_vTaskLevels[0], 2);
    EXPECT_LT(static_cast<int8_t>(tasks.m_vTaskStates[0]), 0);
    // Not shared: a task a worker holds is not taken again.
    EXPECT_FALSE(take(0, false));
}
