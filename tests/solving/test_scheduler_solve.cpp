// A whole solve with scheduler levels and sixteen threads: its deep nodes run their candidates on
// scheduler workers, and a stop ends every one of them with the verdict "stopped".
#include "platform/program_options.h"
#include "search/engine_control.h"
#include "search/threads/scheduler_level.h"
#include "solving/solve_file.h"
#include "solving/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

TEST(SchedulerSolveThreads, AStopEndsEveryWorkerOfALongSolve)
{
#if !defined(NDEBUG) || defined(__SANITIZE_THREAD__)
    // Under the sanitizers the solve takes many minutes to reach its scheduler levels; the
    // levels' own threaded tests run there instead.
    GTEST_SKIP() << "a whole solve to the scheduler levels is for the optimised build";
#endif
    // Queen against rook: no mate in 11, a long search.
    TTempDir dir;
    const std::string path = dir.File("long.cp");
    std::ofstream(path) << "UTF-8\n\n\n1 #11\n{\n\tFEN: 3r3k/8/8/8/8/8/8/KQ6\n}\n";
    std::vector<TReadProblem> problems;
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(path, problems, error)) << error;
    ASSERT_EQ(problems.size(), 1u);
    TChessProblem& problem = *problems[0].m_pProblem;
    problem.m_cThreadsPerLevel = 16;
    problem.m_cThreadsOption = 16;

    const int16_t levels = g_ProgramOptions.SchedulerLevels;
    g_ProgramOptions.SchedulerLevels = 6;
    const uint32_t cap = std::atomic_ref<uint32_t>(g_ProgramOptions.SchedulerWorkerLimit).exchange(64);
    std::atomic<bool> bDone{false};
    std::atomic<uint32_t> most{0};
    // Stops the solve once scheduler workers run (or leaves it alone when it ends first).
    std::thread watcher([&] {
        while (!bDone.load()) {
            const uint32_t n = g_nSchedulerWorkers.load();
            if (n > most.load())
                most.store(n);
            if (n >= 2) {
                WriteEngineState(&problem, SCHEDULER_STOP, -1);
                return;
            }
            std::this_thread::yield();
        }
    });
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const TSolveResult outcome = SolveProblemOfFile(problem, TSolveRequest{});
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    bDone.store(true);
    watcher.join();
    g_ProgramOptions.SchedulerLevels = levels;
    std::atomic_ref<uint32_t>(g_ProgramOptions.SchedulerWorkerLimit).store(cap);

    EXPECT_GE(most.load(), 2u);
    EXPECT_EQ(outcome.m_Verdict, TSolveVerdict::Stopped);
    EXPECT_EQ(g_nSchedulerWorkers.load(), 0u);
}
