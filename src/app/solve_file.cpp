// solve_file FILE.cp [--all] [--quick] [--threads N] [--levels L] [--scheduler-levels S] [--numbers A,B,...] [--root-order] [--ffm-count] [--no-progress]
// Solves each problem of the file with its own options and the default settings (with --all:
// every key) and prints one tab-separated line per problem: number, stipulation, result, keys,
// milliseconds, nodes. An all-solutions run is made in safe mode, which finds every key; --quick
// runs it in quick mode, faster but able to miss keys, and such a result says " (quick mode)",
// as does a "nomate" of the first-solution run (quick mode by default).
// --threads N runs N threads per level (the root moves over N workers, and
// the nodes of the upper --levels L levels split over N more each); the problem's own count
// otherwise. --scheduler-levels S sets the SchedulerLevels setting (0 off, at most 9) over the
// problems' own option. FILE is taken as given (a relative path from the current folder); the program's own
// files (the solved-problem files, the program log) go to the user's folder of the program,
// $XDG_DATA_HOME/velmora (~/.local/share/velmora by default), as the window's do. It uses no
// tablebase data: it asks no service and reads no cached answers, so an answer depends only on
// the problem and the options.
// --root-order searches nothing: for each problem it prints the root moves of the first pass in
// the order that pass would try them, one line "order", number, "prepared" (ordered by the root
// preparation) or "generated" (too few plies to be ordered), moves, proved, then the moves joined
// by commas; tab-separated. It runs single-threaded, the pass the order is taken from.
// --ffm-count adds a seventh column to each result line: how many root moves a FindForcedMate
// root loop decided (0: the template never ran).
// Progress lines (each ending in a carriage return) go to a terminal at every report; into a
// file or a pipe only a few a second, and none with --no-progress. The result lines are the
// same either way.
// Exit status: 0 when every problem got a result, 1 when a line is an error or the file cannot be
// read, 2 for a wrong command line, 128 + the number of the stop signal that cut the run.
#include "board/move_text.h"
#include "board/text.h"
#include "platform/program_options.h"
#include "platform/stop_signals.h"
#include "platform/system_info.h"
#include "search/passes/solving_pass.h"
#include "solving/console_texts.h"
#include "solving/solve_file.h"
#include "tablebase/lichess_cache.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

namespace {

int Usage(const char* message)
{
    if (message)
        std::fprintf(stderr, "solve_file: %s\n", message);
    std::fprintf(stderr, "usage: solve_file FILE.cp [--all] [--quick] [--threads N] [--levels L] [--scheduler-levels S] [--numbers A,B,...] [--root-order] [--ffm-count] [--no-progress]\n");
    return 2;
}

bool ParseNumber(const std::string& text, uint32_t& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Prints the first pass's root list and stops the solve before its search.
bool PrintRootOrder(const TChessboard& root, const TMove* list, int count, int settled, bool bPrepared)
{
    std::string moves;
    for (int i = 0; i < count; ++i) {
        char text[MOVE_TEXT_SIZE + 1];
        FormatRootMove(root, list[i], text);
        if (i)
            moves += ',';
        moves += text;
    }
    std::printf("order\t%u\t%s\t%d\t%d\t%s\n", root.m_pProblem->m_nNumber, bPrepared ? "prepared" : "generated", count,
                settled, moves.c_str());
    std::fflush(stdout);
    return true;
}

int SolveFile(const std::string& path, TSolveFileOptions& options, bool bRootOrder);

} // namespace

int main(int argc, char** argv)
{
    PrepareConsoleOutput();
    std::string path;
    TSolveFileOptions options;
    bool bRootOrder = false;
    bool bNoProgress = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--all") {
            options.m_bAllSolutions = true;
        } else if (arg == "--quick") {
            options.m_bQuickMode = true;
        } else if (arg == "--threads") {
            uint32_t threads = 0;
            if (++i >= argc || !ParseNumber(argv[i], threads) || threads == 0 || threads > 254)
                return Usage("--threads takes a number from 1 to 254");
            options.m_nThreads = static_cast<int>(threads);
        } else if (arg == "--levels") {
            uint32_t levels = 0;
            if (++i >= argc || !ParseNumber(argv[i], levels) || levels == 0 || levels > 16)
                return Usage("--levels takes a number from 1 to 16");
            options.m_nLevels = static_cast<int>(levels);
        } else if (arg == "--scheduler-levels") {
            uint32_t levels = 0;
            if (++i >= argc || !ParseNumber(argv[i], levels) || levels > 9)
                return Usage("--scheduler-levels takes a number from 0 to 9");
            options.m_nSchedulerLevels = static_cast<int>(levels);
        } else if (arg == "--numbers") {
            if (++i >= argc)
                return Usage("--numbers takes a list of problem numbers");
            std::string list = argv[i];
            size_t start = 0;
            while (start <= list.size()) {
                const size_t comma = std::min(list.find(',', start), list.size());
                uint32_t number = 0;
                if (!ParseNumber(list.substr(start, comma - start), number) || number > INT32_MAX)
                    return Usage("--numbers takes problem numbers (0 to 2147483647) separated by commas");
                options.m_setNumbers.insert(number);
                start = comma + 1;
            }
        } else if (arg == "--ffm-count") {
            options.m_bFFMCount = true;
        } else if (arg == "--root-order") {
            bRootOrder = true;
        } else if (arg == "--no-progress") {
            bNoProgress = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage(("unknown option " + arg).c_str());
        } else if (path.empty()) {
            path = arg;
        } else {
            return Usage("one problem file only");
        }
    }
    if (path.empty())
        return Usage(nullptr);
    options.m_pfnProgress = ChooseConsoleProgress(bNoProgress);

    g_bLiChessDataOff.store(true);
    // The default settings with the memory limits the program derives from them.
    ComputeDerivedProgramOptions(g_ProgramOptions, GetMemoryStatus().m_nTotalPhysical);
    // Without --threads the machine's layout; --threads alone keeps one level.
    if (options.m_nThreads == 0)
        UseMachineThreadLayout(options);

    try {
        // SIGINT, SIGTERM and SIGHUP stop the solves as the user's stop does: every problem
        // still gets its line, and the status tells the run was cut (128 + the signal's number).
        CStopSignalWatch watch(StopSolvingProblems);
        const int status = SolveFile(path, options, bRootOrder);
        return watch.Signal() != 0 ? 128 + watch.Signal() : status;
    } catch (const std::bad_alloc&) {
        std::fputs("solve_file: cannot allocate memory\n", stderr);
        return 1;
    }
}

namespace {

int SolveFile(const std::string& path, TSolveFileOptions& options, bool bRootOrder)
{
    std::vector<TReadProblem> problems;
    std::string error;
    if (!ReadProblemsForSolving(path, problems, error)) {
        std::fprintf(stderr, "solve_file: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint32_t> missing = FindMissingNumbers(problems, options.m_setNumbers);
    for (const uint32_t number : missing)
        std::fprintf(stderr, "solve_file: there is no problem %u in %s\n", number, path.c_str());
    if (!missing.empty())
        return 1;
    if (bRootOrder) {
        // The single-threaded pass is the one that hands its list to the observer; the solves'
        // own result lines say only that they stopped.
        options.m_nThreads = 1;
        g_pfnRootListObserver.store(PrintRootOrder);
        std::ostringstream ignored;
        SolveProblems(problems, options, ignored);
        return 0;
    }
    // A line that is an error fails the run, as a file that cannot be read does.
    return SolveProblems(problems, options, std::cout) > 0 ? 1 : 0;
}

} // namespace
