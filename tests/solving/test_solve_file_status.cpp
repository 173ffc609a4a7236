// How a solve_file run ends: its exit status for lines that are errors, and a stop signal that
// cuts a run short, answered with the lines and the status of a stopped run.
#include "solving/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TRun {
    std::string m_sOutput; // standard output
    int m_nStatus = -1;    // as waitpid gives it
    // The signals the program ignored and caught while it solved (bit n - 1 for signal n).
    uint64_t m_nIgnored = 0;
    uint64_t m_nCaught = 0;
};

// A mask line of /proc/PID/status ("SigIgn:\t0000000000001000").
uint64_t SignalMask(const std::string& status, const std::string& name)
{
    const size_t at = status.find(name + ":");
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + name.size() + 1), nullptr, 16);
}

// Runs solve_file on the file with its own data folder; with a signal, sends it once the first
// progress line has come (the solve is then under way) and reads on to the end. With
// bHangUpIgnored the program starts with SIGHUP ignored, as under nohup.
TRun RunSolveFile(const std::string& file, const std::string& dataDir, const std::vector<std::string>& arguments,
                  int signal = 0, bool bHangUpIgnored = false)
{
    TRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child < 0)
        return run;
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::setenv("XDG_DATA_HOME", dataDir.c_str(), 1);
        // A test run started in the background ignores SIGINT, and the program would keep that.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int stop : {SIGINT, SIGTERM, SIGHUP})
            std::signal(stop, SIG_DFL);
        if (bHangUpIgnored)
            std::signal(SIGHUP, SIG_IGN);
        std::vector<char*> argv{const_cast<char*>(SOLVE_FILE_PROGRAM), const_cast<char*>(file.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(SOLVE_FILE_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    bool bSent = signal == 0;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.m_sOutput.append(buffer, static_cast<size_t>(n));
        if (!bSent && run.m_sOutput.find("Pass ") != std::string::npos) {
            std::ifstream in("/proc/" + std::to_string(child) + "/status");
            const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            run.m_nIgnored = SignalMask(status, "SigIgn");
            run.m_nCaught = SignalMask(status, "SigCgt");
            ::kill(child, signal);
            bSent = true;
        }
    }
    ::close(fds[0]);
    ::waitpid(child, &run.m_nStatus, 0);
    return run;
}

// The lines of an output without the progress lines before them (those end in carriage returns).
std::vector<std::string> ResultLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.rfind('\r');
        lines.push_back(start == std::string::npos ? line : line.substr(start + 1));
    }
    return lines;
}

} // namespace

TEST(SolveFileStatus, LinesThatAreErrorsFailTheRun)
{
    TTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    struct Case {
        const char* name;
        const char* text;
        int nStatus;
    };
    const Case cases[] = {
        {"good.cp", "1 #1 { FEN: 7k/8/6K1/8/8/8/8/R7 }\n2 #1 { FEN: 8/2P5/8/8/2P5/8/5K1k/5R2 }\n", 0},
        {"one-error.cp", "1 #1 { FEN: 7k/8/6K1/8/8/8/8/R7 }\n2 #1 { FEN: 7k/8/6K1/8/8/8/8/Z7 }\n", 1},
        {"all-errors.cp", "1 #1 { FEN: 7k/8/6K1/8/8/8/8/Z7 }\n2 #1 { FEN: 7k/8/6K1/8/8/8/9/R7 }\n", 1},
        // A file cut short while it was written: its last problem is an error line.
        {"cut.cp", "1 #1 { FEN: 7k/8/6K1/8/8/8/8/R7 }\n2 #1 { FEN: 7k/8/6", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir.File(c.name)) << c.text;
        const TRun run = RunSolveFile(dir.File(c.name), dir.Path(), {"--threads", "1"});
        const std::vector<std::string> lines = ResultLines(run.m_sOutput);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.find('\t') != std::string::npos; }),
                  2) << run.m_sOutput; // one a problem, the console's lines beside them
        ASSERT_TRUE(WIFEXITED(run.m_nStatus)) << run.m_nStatus;
        EXPECT_EQ(WEXITSTATUS(run.m_nStatus), c.nStatus) << run.m_sOutput;
    }
}

// Eight pawns a side and the kings, asked for a mate in fourteen: the search runs for hours, so the signal
// always comes while it is under way.
TEST(SolveFileStatus, AStopSignalEndsTheRunWithALineForEveryProblem)
{
    TTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string file = dir.File("long.cp");
    std::ofstream(file) << "1 #14 { FEN: 4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 }\n"
                           "2 #1 { FEN: 7k/8/6K1/8/8/8/8/R7 }\n"
                           "3 #1 { FEN: 7k/8/6K1/8/8/8/8/Z7 }\n";
    struct Case {
        int signal;
        const char* threads;
        bool bHangUpIgnored; // and so it stays
    };
    for (const Case& c : {Case{SIGINT, "1", false}, Case{SIGTERM, "2", false}, Case{SIGHUP, "2", false},
                          Case{SIGTERM, "1", true}}) {
        SCOPED_TRACE(std::string(::strsignal(c.signal)) + ", threads " + c.threads + (c.bHangUpIgnored ? ", nohup" : ""));
        const TRun run = RunSolveFile(file, dir.Path(), {"--threads", c.threads}, c.signal, c.bHangUpIgnored);
        const auto bit = [](int signal) { return uint64_t{1} << (signal - 1); };
        EXPECT_EQ(run.m_nCaught & (bit(SIGINT) | bit(SIGTERM) | bit(SIGHUP)),
                  bit(SIGINT) | bit(SIGTERM) | (c.bHangUpIgnored ? 0 : bit(SIGHUP)));
        EXPECT_EQ((run.m_nIgnored & bit(SIGHUP)) != 0, c.bHangUpIgnored);
        ASSERT_TRUE(WIFEXITED(run.m_nStatus)) << "killed by signal " << WTERMSIG(run.m_nStatus);
        EXPECT_EQ(WEXITSTATUS(run.m_nStatus), 128 + c.signal);
        const std::vector<std::string> lines = ResultLines(run.m_sOutput);
        ASSERT_EQ(lines.size(), 4u) << run.m_sOutput;
        EXPECT_NE(lines[0].find("] Prob.#1 M0 stopped ("), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1].rfind("1\t#14\tstopped\t", 0), 0u) << lines[1];
        // Its turn came after the stop: not solved, and no verdict.
        EXPECT_EQ(lines[2], "2\t#1\tstopped\t\t0\t0");
        EXPECT_EQ(lines[3].rfind("3\t\terror: ", 0), 0u) << lines[3];
    }
}
