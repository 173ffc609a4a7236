#include "solving/solve_file.h"

#include "board/move_text.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/files.h"
#include "platform/processor_count.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "search/engine_control.h"
#include "solving/solving_bookkeeping.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>

namespace {

std::string ErrorText(const std::exception_ptr& error);

// The problem SolveProblems is solving, for a stop that comes from another thread.
std::mutex g_mtxSolvingProblem;
TChessProblem* g_pSolvingProblem = nullptr;

class TSolvingProblemScope {
public:
    explicit TSolvingProblemScope(TChessProblem& problem)
    {
        problem.Solving(); // made here, not by the stop on another thread
        std::lock_guard<std::mutex> lock(g_mtxSolvingProblem);
        g_pSolvingProblem = &problem;
    }
    ~TSolvingProblemScope()
    {
        std::lock_guard<std::mutex> lock(g_mtxSolvingProblem);
        g_pSolvingProblem = nullptr;
    }
    TSolvingProblemScope(const TSolvingProblemScope&) = delete;
    TSolvingProblemScope& operator=(const TSolvingProblemScope&) = delete;
};

// An error text as one field of the line: tabs and line ends become blanks, other control bytes
// and bytes of no valid UTF-8 sequence (copied from a file into a message) are written \xHH.
std::string EscapeForField(const std::string& text)
{
    static const char* const HEX = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8SequenceLength(text, i);
        if (c == '\t' || c == '\n' || c == '\r') {
            out += ' ';
        } else if (length && (c >= 0x20 && c != 0x7F)) {
            out.append(text, i, length);
            i += length;
            continue;
        } else {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
        ++i;
    }
    return out;
}

} // namespace

TSolveResult SolveProblemOfFile(TChessProblem& problem, const TSolveRequest& request)
{
    TSolveResult result;
    try {
        if (problem.GetProblemType() != PROBLEM_MATE)
            throw std::string("Only mate problems (type=1) supported currently.");
        // All solutions: the mode the solve command gives; otherwise the problem's own options.
        problem.m_cSolutionsRequested =
            request.m_bAllSolutions ? (GetProcessorCount(true, true) > 1 ? SOLVE_ALL_SOLUTIONS | SOLVE_MULTITHREADED
                                                                          : SOLVE_ALL_SOLUTIONS)
                                    : 0;
        problem.m_cSolutionMode = 0;
        problem.m_bQuickModeAsked = request.m_bQuickMode ? 1 : 0;
        // Quick mode may miss keys beyond one ply: a key list of all solutions, or no key, is
        // then no proven answer.
        const bool bAll = (problem.RequestedSolutionMode() & SOLVE_ALL_SOLUTIONS) != 0;
        const bool bQuick = !problem.IsSafeModeRun(bAll);
        problem.Solving().m_nFindMateRootFFMCalls.store(0, std::memory_order_relaxed);
        problem.Solving().m_sResultSaveError.clear();
        TSolveRequest solve = request;
        solve.m_bWindow = false;
        result = SolveProblem(problem, solve);
        if (result.m_bEnded) {
            std::fputs(FormatConsoleResultLine(problem, result).c_str(), stdout);
            std::fflush(stdout);
        }
        for (const TMove& key : result.m_vKeys) {
            char text[MOVE_TEXT_SIZE + 1];
            FormatRootMove(*problem.m_pStartChessboard, key, text);
            result.m_vKeyTexts.emplace_back(text);
        }
        result.m_bQuickModeResult = bQuick && problem.m_shPlies > 1 &&
                                    (bAll ? result.m_Verdict != TSolveVerdict::Stopped : result.m_Verdict == TSolveVerdict::NoMate);
    } catch (...) {
        result = TSolveResult{};
        result.m_Verdict = TSolveVerdict::Error;
        result.m_sError = ErrorText(std::current_exception());
        result.m_sSaveError = problem.Solving().m_sResultSaveError;
        result.m_nNodes = problem.Solving().m_nNodeCount.load(std::memory_order_relaxed);
        result.m_nFindMateRootFFMCalls = problem.Solving().m_nFindMateRootFFMCalls.load(std::memory_order_relaxed);
    }
    return result;
}

std::string FormatSolveLine(uint32_t number, const std::string& stipulation, const TSolveResult& outcome)
{
    std::string result;
    switch (outcome.m_Verdict) {
    case TSolveVerdict::Mate: result = "mate"; break;
    case TSolveVerdict::NoMate: result = "nomate"; break;
    case TSolveVerdict::Stopped: result = "stopped"; break;
    case TSolveVerdict::Error: result = "error: " + outcome.m_sError; break;
    }
    if (outcome.m_bQuickModeResult)
        result += " (quick mode)";
    std::vector<std::string> keys = outcome.m_vKeyTexts;
    std::sort(keys.begin(), keys.end());
    std::string joined;
    for (const std::string& key : keys)
        joined += (joined.empty() ? "" : ",") + key;
    // A tab, a line end or a raw byte inside an error text would break the line's shape.
    result = EscapeForField(result);
    return std::to_string(number) + '\t' + stipulation + '\t' + result + '\t' + joined + '\t' +
           std::to_string(outcome.m_nMilliseconds) + '\t' + std::to_string(outcome.m_nNodes);
}

int SolveProblems(std::vector<TReadProblem>& problems, const TSolveFileOptions& options, std::ostream& out,
                  std::ostream& notes)
{
    int errors = 0;
    for (TReadProblem& entry : problems) {
        const uint32_t number = entry.m_pProblem ? entry.m_pProblem->m_nNumber : entry.m_nNumber;
        if (!options.m_setNumbers.empty() && !options.m_setNumbers.count(number))
            continue;
        TSolveResult outcome;
        std::string stipulation;
        if (!entry.m_pProblem) {
            outcome.m_Verdict = TSolveVerdict::Error;
            outcome.m_sError = entry.m_sError;
        } else {
            TChessProblem& problem = *entry.m_pProblem;
            try {
                stipulation = WideToNarrow(problem.GetStipulationText());
            } catch (...) {
            }
            // The command line wins over the problem's THREADS a^b clause, in both numbers.
            if (options.m_nThreads > 0) {
                problem.m_cThreadsPerLevel = static_cast<uint8_t>(std::min(options.m_nThreads, 254));
                problem.m_cThreadsOption = problem.m_cThreadsPerLevel;
            } else if (options.m_nDefaultThreads > 0) {
                // Below the THREADS clause, which still wins.
                problem.m_cThreadsPerLevel = static_cast<uint8_t>(std::min(options.m_nDefaultThreads, 254));
            }
            if (options.m_nLevels > 0) {
                g_ProgramOptions.MultithreadingLevels = static_cast<uint8_t>(std::min(options.m_nLevels, 254));
                problem.m_cThreadsOption2 = NO_HEADER_VALUE;
            } else if (options.m_nDefaultLevels > 0) {
                g_ProgramOptions.MultithreadingLevels = static_cast<uint8_t>(std::min(options.m_nDefaultLevels, 254));
            }
            if (options.m_nSchedulerLevels >= 0) {
                g_ProgramOptions.SchedulerLevels = static_cast<int16_t>(options.m_nSchedulerLevels);
                problem.m_shSchedulerLevelsOption = -1;
            }
            TSolveRequest request;
            request.m_bAllSolutions = options.m_bAllSolutions;
            request.m_bQuickMode = options.m_bQuickMode;
            request.m_pfnProgress = options.m_pfnProgress;
            if (g_bStopEverySolve.load()) {
                // Its turn came after the stop: no verdict, nothing searched.
                outcome.m_Verdict = TSolveVerdict::Stopped;
            } else {
                {
                    TSolvingProblemScope solving(problem);
                    outcome = SolveProblemOfFile(problem, request);
                }
                // The problems of a file stay read until the run ends: each keeps only its
                // position. Freed once a stop signal can no longer reach its engine.
                problem.ReleaseSolvingMemory();
            }
        }
        errors += outcome.m_Verdict == TSolveVerdict::Error;
        out << FormatSolveLine(number, stipulation, outcome);
        if (options.m_bFFMCount)
            out << '\t' << outcome.m_nFindMateRootFFMCalls;
        out << '\n' << std::flush;
        if (!outcome.m_sSaveError.empty())
            notes << "solve_file: the result of problem " << number << " was not stored: " << outcome.m_sSaveError << '\n'
                   << std::flush;
    }
    return errors;
}

void UseMachineThreadLayout(TSolveFileOptions& options)
{
    const TThreadLayout layout = DefaultThreadLayout(static_cast<unsigned>(GetProcessorCount(false, true)),
                                                     static_cast<unsigned>(GetProcessorCount(true, true)),
                                                     g_ProgramOptions.MultithreadingLevels, options.m_bAllSolutions);
    options.m_nDefaultThreads = static_cast<int>(layout.m_nThreadsPerLevel);
    options.m_nDefaultLevels = layout.m_nLevels;
}

void StopSolvingProblems()
{
    // Noted first: a solve that is only starting takes the stop over instead of resetting it.
    g_bStopEverySolve.store(true);
    std::lock_guard<std::mutex> lock(g_mtxSolvingProblem);
    if (g_pSolvingProblem) {
        g_pSolvingProblem->m_bStoppedByUser.store(1);
        WriteEngineState(g_pSolvingProblem, SCHEDULER_STOP, -1);
    }
}

std::vector<uint32_t> FindMissingNumbers(const std::vector<TReadProblem>& problems, const std::set<uint32_t>& numbers)
{
    std::set<uint32_t> missing = numbers;
    for (const TReadProblem& entry : problems)
        missing.erase(entry.m_pProblem ? entry.m_pProblem->m_nNumber : entry.m_nNumber);
    return std::vector<uint32_t>(missing.begin(), missing.end());
}

namespace {

std::string ErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return TEXT_CANNOT_ALLOCATE_MEMORY;
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& text) {
        return text;
    } catch (const std::wstring& text) {
        return WideToNarrow(text);
    } catch (const char* text) {
        return text ? text : "";
    } catch (...) {
        return "unknown error";
    }
}

// The number in "Error parsing problem N: ...", 0 when there is none.
uint32_t NumberOfParseError(const std::string& text)
{
    static const std::string head = "Error parsing problem ";
    if (text.rfind(head, 0) != 0)
        return 0;
    uint32_t number = 0;
    for (size_t i = head.size(); i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        number = number * 10 + static_cast<uint32_t>(text[i] - '0');
    return number;
}

} // namespace

bool ReadProblemsForSolving(const std::string& path, std::vector<TReadProblem>& out, std::string& error)
{
    std::string content;
    error = ReadWholeFile(path, content);
    if (error.empty() && content.empty())
        error = "File " + path + " is empty";
    if (!error.empty())
        return false;
    std::string text;
    bool bUtf8 = false;
    TDefaultOptions defaults;
    const char* p = nullptr;
    try {
        p = ReadProblemFilePrelude(content, text, bUtf8, defaults);
    } catch (...) {
        // A file of nothing but comments ends here.
        error = ErrorText(std::current_exception()) + "\nwhen loading file " + path;
        return false;
    }
    try {
        // A problem that cannot be read is an error of its own, and the next one is read.
        const auto add = [&out](std::unique_ptr<TChessProblem> problem) {
            TReadProblem entry;
            entry.m_pProblem = std::move(problem);
            out.push_back(std::move(entry));
        };
        const auto fail = [&out](const std::exception_ptr& failure) {
            TReadProblem entry;
            entry.m_sError = ErrorText(failure);
            entry.m_nNumber = NumberOfParseError(entry.m_sError);
            out.push_back(std::move(entry));
        };
        ReadProblemsAfterPrelude(p, bUtf8, defaults, add, fail);
        // A number met again is an error of the later problem, named by the number the window
        // reads it under, so that each line names one problem.
        TProblemMap numbers;
        for (const TReadProblem& entry : out)
            if (entry.m_pProblem)
                numbers.emplace(static_cast<int32_t>(entry.m_pProblem->m_nNumber), nullptr);
        std::set<uint32_t> seen;
        for (TReadProblem& entry : out) {
            if (!entry.m_pProblem || seen.insert(entry.m_pProblem->m_nNumber).second)
                continue;
            const int32_t number = FindFreeProblemNumber(numbers);
            numbers.emplace(number, nullptr);
            entry.m_sError = RepeatedProblemNumberNote(entry.m_pProblem->m_nNumber, number);
            entry.m_nNumber = static_cast<uint32_t>(number);
            entry.m_pProblem.reset();
        }
    } catch (const std::bad_alloc&) {
        // The problems read so far go, so that the message can be made and nothing half-read
        // is solved as if it were the file.
        out.clear();
        out.shrink_to_fit();
        error = "Cannot allocate memory\nwhen loading file " + path;
        return false;
    }
    return true;
}
