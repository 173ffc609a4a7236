// The console output of a solve without a window: every progress line reaches a terminal, in
// flushes that the reporting threads take turns at.
#include "solving/console_texts.h"
#include "solving/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What solve_file writes to stdout (stderr left out) for the file, through a pipe or a terminal,
// with its own data folder so that no stored result answers for the solve.
std::string SolveFileOutput(const std::string& file, const std::string& dataDir, bool bTerminal)
{
    const std::string program = SOLVE_FILE_PROGRAM;
    int readEnd = -1;
    pid_t child = -1;
    if (bTerminal) {
        child = ::forkpty(&readEnd, nullptr, nullptr, nullptr);
    } else {
        int fds[2];
        if (::pipe(fds) != 0)
            return "pipe failed";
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
        return "fork failed";
    if (child == 0) {
        // The terminal's stderr is the terminal too; only stdout is compared.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::setenv("XDG_DATA_HOME", dataDir.c_str(), 1);
        ::execl(program.c_str(), program.c_str(), file.c_str(), "--threads", "1", static_cast<char*>(nullptr));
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "exit status " + std::to_string(status);
    // A terminal turns each newline into a carriage return and a newline.
    if (bTerminal) {
        std::string plain;
        for (size_t i = 0; i < output.size(); ++i) {
            if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n'))
                plain += output[i];
        }
        output = plain;
    }
    return output;
}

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

// A solve with many progress lines (a rook and two kings, no mate in 8) writes the same bytes to
// a terminal as into a pipe: no line is left out for the flushes that are.
TEST(ConsoleOutput, ATerminalGetsEveryProgressLineAndTheResult)
{
    TTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string file = dir.File("console.cp");
    std::ofstream(file) << "8 #8 NOGLOBREG\n{\n\tFEN: 4R3/8/8/8/8/6k1/2K5/8 w - - 0 1\n}\n";
    const std::string piped = SolveFileOutput(file, dir.File("data-pipe"), false);
    const std::string shown = SolveFileOutput(file, dir.File("data-terminal"), true);
    // At one thread the solve and its lines are the same each time; the closing lines hold the
    // solve's milliseconds.
    const size_t pipedEnd = piped.rfind('\r'), shownEnd = shown.rfind('\r');
    ASSERT_NE(pipedEnd, std::string::npos) << piped;
    ASSERT_NE(shownEnd, std::string::npos) << shown;
    EXPECT_GT(std::count(piped.begin(), piped.end(), '\r'), 100);
    EXPECT_EQ(shown.substr(0, shownEnd), piped.substr(0, pipedEnd));
    // A first-solution solve runs in quick mode, whose "nomate" says so.
    EXPECT_NE(shown.find("\n8\t#8\tnomate (quick mode)\t\t", shownEnd), std::string::npos) << shown.substr(shownEnd + 1);
    EXPECT_NE(piped.find("\n8\t#8\tnomate (quick mode)\t\t", pipedEnd), std::string::npos) << piped.substr(pipedEnd + 1);
}
