// solve_file's memory: a file of many problems solved in turn keeps only their positions, and a
// search thread that runs out of memory ends its problem's solve with a clear error, the next
// problems solved as ever. Each runs in a child process under an address-space limit.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "common/address_space_limit.h"
#include "platform/program_options.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "search/engine_control.h"
#include "solving/solve_file.h"
#include "solving/temp_dir.h"
#include "tablebase/lichess_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* TINY_MATE = "k7/8/1K6/8/8/8/8/6Q1"; // Qg1-g8 mates

// solve_file's standard output for the arguments, run under an address-space limit of its
// own; the exit status in *status.
std::string RunSolveFileLimited(const std::vector<std::string>& arguments, size_t addressSpace,
                                const std::string& dataDir, int* status)
{
    std::vector<char*> argv;
    const std::string program = SOLVE_FILE_PROGRAM;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Made before the fork: the child only sets its limit and starts the program.
    const std::string dataVariable = "XDG_DATA_HOME=" + dataDir;
    char* const environment[] = {const_cast<char*>(dataVariable.c_str()), nullptr};
    const rlimit limit{addressSpace, addressSpace};
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::setrlimit(RLIMIT_AS, &limit);
        ::execve(program.c_str(), argv.data(), environment);
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    ::close(fds[0]);
    ::waitpid(child, status, 0);
    return output;
}

// The result lines of solve_file's output (the console's progress and result texts left out).
std::vector<std::string> ResultLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const size_t cut = line.rfind('\r'); // progress texts end in carriage returns
        if (cut != std::string::npos)
            line.erase(0, cut + 1);
        if (!line.empty() && line[0] >= '0' && line[0] <= '9')
            lines.push_back(line);
    }
    return lines;
}

} // namespace

// Each solved problem used to keep its start board's position stack and its registers until
// the program ended: some hundred kilobytes a problem, so that a file of many small problems
// ran out of memory part of the way.
TEST(SolveFileMemory, ManyProblemsSolvedInTurnFitInLittleMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator reserves more address space than the limit leaves";
#endif
    constexpr int PROBLEMS = 2000;
    TTempDir dir;
    const std::string path = dir.File("many.cp");
    {
        std::ofstream out(path);
        for (int n = 1; n <= PROBLEMS; ++n)
            out << n << " #1 { FEN: " << TINY_MATE << " }\n";
    }
    int status = 0;
    const std::string output = RunSolveFileLimited({path, "--threads", "1"}, size_t{128} << 20, dir.Path(), &status);
    ASSERT_TRUE(WIFEXITED(status)) << "solve_file died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<std::string> lines = ResultLines(output);
    ASSERT_EQ(lines.size(), static_cast<size_t>(PROBLEMS));
    for (int n = 1; n <= PROBLEMS; ++n) {
        const std::string& line = lines[static_cast<size_t>(n - 1)];
        ASSERT_EQ(line.rfind(std::to_string(n) + "\t#1\tmate\tQg1-g8\t", 0), 0u) << line;
    }
}

// The start board's context and the solving block go once the problem is solved, and come
// back with its next solve, which answers as the first.
TEST(SolveFileMemory, ASolvedProblemKeepsOnlyItsPositionAndSolvesAgainAlike)
{
    std::vector<TReadProblem> problems;
    TTempDir dir;
    TUserDataScope userData(dir.Path());
    const std::string path = dir.File("one.cp");
    std::ofstream(path) << "1 #3 { FEN: 8/2P5/8/8/2P5/8/5K1k/5R2 }\n";
    std::string error;
    ASSERT_TRUE(ReadProblemsForSolving(path, problems, error)) << error;
    TChessProblem& problem = *problems[0].m_pProblem;
    for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        TSolveFileOptions options;
        options.m_bAllSolutions = true; // every key: the lines do not depend on the threads' race
        options.m_nThreads = std::atoi(threads);
        std::ostringstream first;
        std::ostringstream second;
        SolveProblems(problems, options, first);
        EXPECT_EQ(problem.m_pStartChessboard->m_pAnalysisContext, nullptr);
        EXPECT_EQ(problem.FindSolvingState(), nullptr);
        EXPECT_EQ(problem.m_pBoardAfterKeyMove, nullptr);
        EXPECT_EQ(problem.m_pCurrentChessboard, problem.m_pStartChessboard);
        SolveProblems(problems, options, second);
        // The same verdict and keys (the milliseconds and, with threads, the nodes vary).
        const auto verdict = [](const std::string& line) {
            size_t end = 0;
            for (int field = 0; field < 4; ++field)
                end = line.find('\t', end) + 1;
            return line.substr(0, end);
        };
        EXPECT_EQ(verdict(second.str()), verdict(first.str()));
        EXPECT_EQ(first.str().rfind("1\t#3\tmate\t", 0), 0u) << first.str();
    }
}

namespace {

// Which search threads run out of memory: those a pass driver starts for the root moves, or
// those below them (the workers of a split node or of a scheduler level).
enum class TFailingThreads { RootWorkers, WorkersBelow };

std::atomic<TFailingThreads> g_FailingThreads{TFailingThreads::RootWorkers};
std::atomic<uint32_t> g_nSolvingThread{0};
std::atomic<int> g_nFailedAllocations{0};

// The progress report of a search thread asks for more memory than the limit leaves.
void AllocateBeyondTheLimit(TChessboard* board, const char*)
{
    if (!board || !board->m_pAnalysisContext || !board->m_pProblem || board->m_pProblem->m_nNumber != 1 ||
        GetCurrentThreadId() == g_nSolvingThread.load())
        return;
    const bool bBelow = board->m_pAnalysisContext->m_Control.m_pParentSearchData != nullptr;
    if (bBelow != (g_FailingThreads.load() == TFailingThreads::WorkersBelow))
        return;
    g_nFailedAllocations.fetch_add(1);
    ::operator delete(::operator new(size_t{1} << 30));
    g_nFailedAllocations.fetch_sub(1); // there was memory after all
}

} // namespace

// A search thread that runs out of memory leaves moves unsearched: its problem's line is the
// error, never a verdict, and the next problem is solved as ever.
TEST(SolveFileMemory, ASearchThreadOutOfMemoryEndsItsSolveWithTheError)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator reserves more address space than the limit leaves";
#endif
    struct TCase {
        const char* m_sName;
        TFailingThreads m_Threads;
        int m_nMoves, m_nThreads, m_nLevels, m_nSchedulerLevels;
    };
    const TCase cases[] = {
        {"a root worker", TFailingThreads::RootWorkers, 9, 2, 1, 0},
        {"a split node's worker", TFailingThreads::WorkersBelow, 9, 2, 3, 0},
        {"a scheduler level's worker", TFailingThreads::WorkersBelow, 10, 1, 1, 2},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_sName);
        EXPECT_EXIT(
            {
                TTempDir dir;
                TUserDataScope userData(dir.Path());
                const std::string path = dir.File("two.cp");
                std::ofstream(path) << "1 #" << c.m_nMoves << " { FEN: 8/5R2/2K5/8/2k5/8/8/8 }\n"
                                    << "2 #1 { FEN: " << TINY_MATE << " }\n";
                std::vector<TReadProblem> problems;
                std::string error;
                if (!ReadProblemsForSolving(path, problems, error))
                    std::_Exit(3);
                TSolveFileOptions options;
                options.m_nThreads = c.m_nThreads;
                options.m_nLevels = c.m_nLevels;
                options.m_nSchedulerLevels = c.m_nSchedulerLevels;
                // The settings as solve_file has them, and no tablebase service.
                ComputeDerivedProgramOptions(g_ProgramOptions, GetMemoryStatus().m_nTotalPhysical);
                g_bLiChessDataOff.store(true);
                g_FailingThreads.store(c.m_Threads);
                g_nSolvingThread.store(GetCurrentThreadId());
                options.m_pfnProgress = AllocateBeyondTheLimit;
                std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
                (void)quiet;
                if (!LimitAddressSpaceGrowth(size_t{512} << 20))
                    std::_Exit(4);
                std::ostringstream out;
                SolveProblems(problems, options, out);
                std::fprintf(stderr, "failed allocations %d\n%s", g_nFailedAllocations.load(), out.str().c_str());
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0),
            "failed allocations [1-9][0-9]*\n"
            "1\t#[0-9]+\terror: Cannot allocate memory\t\t0\t[0-9]+\n"
            "2\t#1\tmate\tQg1-g8\t[0-9]+\t[0-9]+\n$");
    }
}
