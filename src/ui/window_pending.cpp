// Stand-ins for routines of the solving front end and the settings that another part of the
// program brings: the settings file, the program log's writers, the set of problems being
// solved, the status and solution texts and the problem solving thread.
#include "ui/main_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include "board/chessboard.h"
#include "problems/fen.h"
#include "search/task_preparation.h"
#include "board/locks.h"
#include "board/text_utils.h"
#include "platform/safe_file.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "search/engine_control.h"
#include "solving/program_options.h"
#include "solving/solve_problem.h"

#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

std::mutex g_csSolvingState;
std::multiset<uint32_t> g_setProblemsBeingSolved;
std::multiset<uint32_t> g_setStopRequests;
std::map<uint32_t, std::wstring> g_mapSolutionsFoundTexts; // under g_csProgressTexts
int g_nRunningActivities = 0;                             // under g_csSolvingState

} // namespace

void LoadProgramOptions()
{
    // STAND-IN: the real routine reads "options.ini" (section "chess") and derives the memory
    // limits; until it exists the defaults of TProgramOptions stay.
}

void SaveProgramOptions()
{
    // STAND-IN: the real routine writes the keys of "options.ini" with the platform's safe
    // write; until it exists nothing is written.
}

void WriteGUILog(const char* format, const char* argument)
{
    // STAND-IN: the real writer of the program log; this one appends the same line.
    if (g_sGuiLogPath.empty() || !format)
        return;
    char stamp[128];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    // The message format is filled by text replacement, never as a printf format.
    std::string message = format;
    if (argument) {
        const size_t at = message.find("%s");
        if (at != std::string::npos)
            message.replace(at, 2, argument);
    }
    const std::string line = std::string(stamp) + ", " + std::to_string(::getpid()) + ": " + message;
    AppendLineToFile(WideToNarrow(g_sGuiLogPath), line);
}

void TChessboard::LogSolveResult(const char* format, const char* text, bool bAllSolutions)
{
    std::string placement;
    GetFEN(placement, true);
    std::string message = placement + " #" + std::to_string(m_shPliesLeft / 2 + 1);
    if (bAllSolutions)
        message += " (AllSolutions) ";
    message += ": ";
    std::string result = format ? format : "";
    const size_t at = result.find("%s");
    if (at != std::string::npos)
        result.replace(at, 2, text ? text : "");
    message += result;
    WriteGUILog(message.c_str());
}

bool IsProblemBeingSolved(uint32_t number, bool bRequestStop)
{
    // STAND-IN: the real bookkeeping keeps the sets under their spin locks as well.
    std::lock_guard<std::mutex> guard(g_csSolvingState);
    const bool bSolved = g_setProblemsBeingSolved.count(number) != 0;
    if (bSolved && bRequestStop)
        g_setStopRequests.insert(number);
    return bSolved;
}

bool IsCurrentProblemBeingSolved()
{
    TChessProblem* problem = GetCurrentProblem();
    return problem && IsProblemBeingSolved(problem->m_nNumber, false);
}

bool IsAnyProblemBeingSolved()
{
    std::lock_guard<std::mutex> guard(g_csSolvingState);
    return !g_setProblemsBeingSolved.empty();
}

bool IsNoProblemBeingSolved()
{
    return !IsAnyProblemBeingSolved();
}

void SetProblemSolving(uint32_t number, bool bSolving)
{
    std::lock_guard<std::mutex> guard(g_csSolvingState);
    if (bSolving) {
        g_setProblemsBeingSolved.insert(number);
    } else {
        g_setProblemsBeingSolved.erase(number);
        g_setStopRequests.erase(number);
    }
}

void SetCurrentProblemSolving(bool bSolving)
{
    if (TChessProblem* problem = GetCurrentProblem())
        SetProblemSolving(problem->m_nNumber, bSolving);
}

void UpdateActivityIcons(int change)
{
    // STAND-IN: the real routine animates the activity icons; this one keeps the count.
    std::lock_guard<std::mutex> guard(g_csSolvingState);
    if (change == 1)
        ++g_nRunningActivities;
    else if (change == 0 && g_nRunningActivities > 0)
        --g_nRunningActivities;
}

void SetStatusText(const std::wstring& text)
{
    CCriticalSectionGuard display(g_csDisplay);
    g_sStatusText = text;
    g_bStatusTextMode = true;
    g_vPeekLine.clear();
}

void ReportSolutionFound(uint32_t move, const char* text, uint32_t problemNumber, const std::wstring*)
{
    // STAND-IN: the real routine also lists refutations and keeps the set of listed moves.
    CCriticalSectionGuard texts(g_csProgressTexts);
    std::wstring& entry = g_mapSolutionsFoundTexts[problemNumber];
    if (!move && !text) {
        entry.clear();
        return;
    }
    if (!text || !*text)
        return;
    entry += entry.empty() ? Tr(L"Dotąd znalezione rozwiązania: ", L"Solutions found so far: ",
                                L"Знайдені досі рішення: ")
                           : L", ";
    entry += NarrowToWide(text);
}

std::wstring GetSolutionsFoundText(uint32_t problemNumber)
{
    CCriticalSectionGuard texts(g_csProgressTexts);
    return g_mapSolutionsFoundTexts[problemNumber];
}

void SolveProblemThreadProc()
{
    // STAND-IN: the real thread copies the settings into the problem, loads its solved-problem
    // file and presents the result with the texts of the solving front end; this one runs
    // today's SolveProblem and shows the keys.
    const bool bAll = g_bSolveAllRequested.load();
    TChessProblem* problem = g_pSolvedProblem.exchange(nullptr);
    if (!problem)
        return;
    const uint32_t number = problem->m_nNumber;
    g_nPeekedThread = -1;
    SetSearchProgressCallback(ReportSolvingProgress);
    ResetProblemClock(number);
    SetProblemClockTimer(number, true);
    ReportSolutionFound(0, nullptr, number, nullptr);
    problem->m_pfnReportSolution = ReportSolutionFound;
    UpdateActivityIcons(1);

    TSolveRequest request;
    request.m_bAllSolutions = bAll;
    const TSolveOutcome outcome = SolveProblem(*problem, request);

    SetProblemClockTimer(number, false);
    std::string keys;
    for (const std::string& key : outcome.m_vKeyTexts)
        keys += (keys.empty() ? "" : ", ") + key;
    std::wstring status = Tr(L"Wynik poszukiwania mata", L"Mate search result", L"Результат пошуку мату") + L"\n";
    switch (outcome.m_Verdict) {
    case TSolveVerdict::Mate:
        status += Tr(L"Rozwiązanie: ", L"Solution: ", L"Рішення: ") + NarrowToWide(keys);
        problem->m_pStartChessboard->LogSolveResult("Engine has completed: %s", keys.c_str(), bAll);
        break;
    case TSolveVerdict::NoMate:
        status += Tr(L"Brak rozwiązania", L"No solution", L"Рішення немає");
        problem->m_pStartChessboard->LogSolveResult("Engine has completed: %s", "no solution", bAll);
        break;
    case TSolveVerdict::Stopped:
        status += Tr(L"Analiza zatrzymana", L"Engine stopped", L"Аналіз зупинено");
        problem->m_pStartChessboard->LogSolveResult("Engine stopped: %s", keys.c_str(), bAll);
        break;
    case TSolveVerdict::Error:
        break;
    }
    // The progress callback stays: other solves may still report through it.
    SetProblemSolving(number, false);
    UpdateActivityIcons(0);
    if (outcome.m_Verdict == TSolveVerdict::Error) {
        SetStatusText(std::wstring());
        ShowWindowMessageBox(NarrowToWide(outcome.m_sError), L"An error occurred", MESSAGE_BOX_ICON_WARNING);
    } else {
        SetStatusText(status);
    }
    UpdateMenusAndButtons();
    InvalidateMainWindow();
}
