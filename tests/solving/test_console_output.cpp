// The console output of a solve without a window: every progress line reaches a terminal, in
// flushes that the reporting threads take turns at; a file or a pipe gets a few lines a second,
// and --no-progress none, with the same result lines.
#include "solving/console_texts.h"
#include "solving/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TProgramRun {
    std::string m_sOutput;
    uint64_t m_nMilliseconds = 0; // from before the start to after the end, so the program's run lies within
};

// What solve_file writes to stdout (stderr left out) for the file, through a pipe or a terminal,
// with its own data folder so that no stored result answers for the solve.
TProgramRun SolveFileOutput(const std::string& file, const std::string& dataDir, bool bTerminal,
                            const char* extra = nullptr)
{
    const std::string program = SOLVE_FILE_PROGRAM;
    const auto start = std::chrono::steady_clock::now();
    int readEnd = -1;
    pid_t child = -1;
    if (bTerminal) {
        child = ::forkpty(&readEnd, nullptr, nullptr, nullptr);
    } else {
        int fds[2];
        if (::pipe(fds) != 0)
            return {"pipe failed"};
        child = ::fork();
        if (child == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
        } else {
            ::close(fds[1]);
            readEnd = fds[0];
        }
    }
    if (child < 0)
        return {"fork failed"};
    if (child == 0) {
        // The terminal's stderr is the terminal too; only stdout is compared.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::setenv("XDG_DATA_HOME", dataDir.c_str(), 1);
        ::execl(program.c_str(), program.c_str(), file.c_str(), "--threads", "1", extra, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(readEnd, buffer, sizeof(buffer));
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // a terminal whose program has ended reads as an error (EIO)
    }
    ::close(readEnd);
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {"exit status " + std::to_string(status)};
    // A terminal turns each newline into a carriage return and a newline.
    if (bTerminal) {
        std::string plain;
        for (size_t i = 0; i < output.size(); ++i) {
            if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n'))
                plain += output[i];
        }
        output = plain;
    }
    return {output, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count())};
}

// The progress lines of an output (each ends in a carriage return) and the result lines after
// them, with the milliseconds of a run blanked out.
struct TOutputParts {
    std::vector<std::string> m_vProgress;
    std::string m_sResults;
};

TOutputParts SplitOutput(const std::string& output)
{
    TOutputParts parts;
    size_t start = 0;
    for (size_t end; (end = output.find('\r', start)) != std::string::npos; start = end + 1)
        parts.m_vProgress.push_back(output.substr(start, end + 1 - start));
    static const std::regex consoleMs(R"(\(\d+ msec\))"), columnMs(R"((^|\n)([^\t\n]*\t[^\t\n]*\t[^\t\n]*\t[^\t\n]*\t)\d+)");
    parts.m_sResults = std::regex_replace(output.substr(start), consoleMs, "(ms)");
    parts.m_sResults = std::regex_replace(parts.m_sResults, columnMs, "$1$2ms");
    return parts;
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole)
{
    size_t j = 0;
    for (const std::string& line : whole)
        if (j < part.size() && part[j] == line)
            ++j;
    return j == part.size();
}

// A solve with many progress lines: a rook and two kings, no mate in 8.
const char* const ROOK_NO_MATE = "8 #8 NOGLOBREG\n{\n\tFEN: 4R3/8/8/8/8/6k1/2K5/8 w - - 0 1\n}\n";

} // namespace

TEST(ConsoleFlushTurns, OneTurnPerInterval)
{
    TConsoleFlushTurns turns(100);
    struct Step {
        uint64_t now;
        bool bTurn;
    };
    // The first report is shown at once; then one in each 100 ms at most.
    for (const Step& step : {Step{5000, true}, Step{5000, false}, Step{5099, false}, Step{5100, true}, Step{5150, false},
                             Step{9000, true}}) {
        EXPECT_EQ(turns.Take(step.now), step.bTurn) << step.now;
    }
}

TEST(ConsoleFlushTurns, ThreadsReportingAtOnceGetOneTurn)
{
    TConsoleFlushTurns turns(100);
    std::atomic<int> taken{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            if (turns.Take(1000))
                taken.fetch_add(1);
        });
    }
    go.store(true);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(taken.load(), 1);
}

// A terminal gets every progress line; a pipe (a file alike) only one in each interval, taken
// from the same lines (at one thread the solve and its lines are the same each time), and the
// same result lines.
TEST(ConsoleOutput, ATerminalGetsEveryProgressLineAPipeAFewASecond)
{
    TTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string file = dir.File("console.cp");
    std::ofstream(file) << ROOK_NO_MATE;
    const TProgramRun piped = SolveFileOutput(file, dir.File("data-pipe"), false);
    const TProgramRun shown = SolveFileOutput(file, dir.File("data-terminal"), true);
    const TOutputParts pipedParts = SplitOutput(piped.m_sOutput), shownParts = SplitOutput(shown.m_sOutput);
    EXPECT_GT(shownParts.m_vProgress.size(), 100u) << shown.m_sOutput.substr(0, 300);
    // The first report is written at once, then at most one in each interval of the run.
    ASSERT_GE(pipedParts.m_vProgress.size(), 1u) << piped.m_sOutput;
    EXPECT_LE(pipedParts.m_vProgress.size(), 1 + piped.m_nMilliseconds / SPARSE_PROGRESS_INTERVAL_MS)
        << piped.m_nMilliseconds << " ms";
    EXPECT_TRUE(IsSubsequence(pipedParts.m_vProgress, shownParts.m_vProgress));
    // A first-solution solve runs in quick mode, whose "nomate" says so.
    EXPECT_NE(shownParts.m_sResults.find("\n8\t#8\tnomate (quick mode)\t\tms\t"), std::string::npos) << shownParts.m_sResults;
    EXPECT_EQ(pipedParts.m_sResults, shownParts.m_sResults);
}

// --no-progress leaves the result lines alone, on a terminal as into a pipe.
TEST(ConsoleOutput, NoProgressWritesOnlyTheResultLines)
{
    TTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string file = dir.File("console.cp");
    std::ofstream(file) << ROOK_NO_MATE;
    const std::string results = SplitOutput(SolveFileOutput(file, dir.File("data-plain"), false).m_sOutput).m_sResults;
    ASSERT_NE(results.find("\n8\t#8\tnomate (quick mode)\t\tms\t"), std::string::npos) << results;
    for (const bool bTerminal : {false, true}) {
        const TProgramRun run = SolveFileOutput(file, dir.File(bTerminal ? "data-terminal" : "data-pipe"), bTerminal, "--no-progress");
        EXPECT_EQ(run.m_sOutput.find('\r'), std::string::npos) << bTerminal << ": " << run.m_sOutput.substr(0, 300);
        EXPECT_EQ(SplitOutput(run.m_sOutput).m_sResults, results) << bTerminal;
    }
}
