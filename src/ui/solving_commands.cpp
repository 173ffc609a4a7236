// The commands that start, stop, pause, resume and steer a solve, and the checks before the
// program closes. They run on the GUI thread and talk to the engine only through the engine
// control fields of the problem.
#include "ui/main_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include "board/chess_exception.h"
#include "board/startup_tables.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "global_register/unpacked_dump.h"
#include "platform/program_options.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "search/engine_control.h"
#include "solving/black_analysis.h"
#include "solving/play_move.h"
#include "solving/position_solve.h"
#include "solving/shown_board.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <wx/utils.h>

std::atomic<bool> g_bClearingRegisterOnStart{false};

namespace {

std::mutex g_RunningThreadsLock;
std::map<uint32_t, int> g_mapRunningSolvingThreads; // problem number -> threads not ended

void NoteSolvingThread(uint32_t number, int change)
{
    std::lock_guard<std::mutex> guard(g_RunningThreadsLock);
    int& count = g_mapRunningSolvingThreads[number];
    count += change;
    if (count <= 0)
        g_mapRunningSolvingThreads.erase(number);
}


std::size_t StackSizeForPlies(uint32_t plies)
{
    return std::max<std::size_t>(1u << 20, static_cast<std::size_t>(plies) * 2048);
}

void ResumePausedVariantAnimation()
{
    if (g_cVariantAnimationState == 2)
        g_cVariantAnimationState = 1;
}

// Starts a solving thread of the problem other than the main solve; the thread marks and
// unmarks the problem itself.
void StartSolvingThread(const TChessProblem& problem, std::size_t stackSize, void (*procedure)())
{
    const uint32_t number = problem.m_nNumber;
    const int32_t priority = problem.m_nThreadPriority;
    NoteSolvingThread(number, +1);
    const bool bStarted = StartDetachedThread(stackSize, [number, procedure, priority] {
        SetCurrentThreadPriority(priority);
        procedure();
        NoteSolvingThread(number, -1);
        InvalidateMainWindow();
    });
    if (!bStarted) {
        NoteSolvingThread(number, -1);
        SetProblemSolving(false, static_cast<int32_t>(number));
        ShowWindowMessageBox(Tr(L"Nie można utworzyć wątku rozwiązywania.", L"Cannot create the solving thread.",
                                L"Не вдалося створити потік розв'язування."),
                             ErrorOccurredCaption(), MESSAGE_BOX_ICON_WARNING);
    }
}

} // namespace

std::size_t StackSizeForStipulation(uint16_t plies)
{
    // The largest odd number not above the stipulation, in 16 bits (0 plies give 65535).
    return StackSizeForPlies(static_cast<uint16_t>(2u * ((plies + 1u) / 2u) - 1u));
}

int CountRunningSolvingThreads(int64_t problemNumber)
{
    std::lock_guard<std::mutex> guard(g_RunningThreadsLock);
    if (problemNumber < 0) {
        int total = 0;
        for (const auto& [number, count] : g_mapRunningSolvingThreads)
            total += count;
        return total;
    }
    const auto it = g_mapRunningSolvingThreads.find(static_cast<uint32_t>(problemNumber));
    return it == g_mapRunningSolvingThreads.end() ? 0 : it->second;
}

void RequestStartSolvingInWindow(bool bAllSolutions)
{
    RunOnGuiThread([bAllSolutions] {
        TChessProblem* problem = GetCurrentProblem();
        if (!problem)
            return;
        const uint32_t number = problem->m_nNumber;
        PumpMessagesUntil([number] { return CountRunningSolvingThreads(number) == 0; });
        if (g_cMainLineReplayState == 1 && GetCurrentProblem() == problem)
            StartSolving(bAllSolutions);
    });
}

void NoteUnpackedDumpKeys()
{
    g_bDumpUnpackedPrecalcData.store(g_ProgramOptions.CustomizedVersion && wxGetKeyState(WXK_CONTROL) &&
                                         wxGetKeyState(WXK_SHIFT),
                                     std::memory_order_relaxed);
}

void StartSolving(bool bAllSolutions)
{
    NoteUnpackedDumpKeys();
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* board = GetShownBoard();
    if (!problem || !board)
        return;
    // A stop of this problem is still being served.
    if (g_setStopRequests.Contains(static_cast<int32_t>(problem->m_nNumber)))
        return;
    // A paused main-line replay goes on with a new solve while plies are left.
    if (g_cMainLineReplayState == 2) {
        g_cMainLineReplayState = 1;
        // The paused solve may still own the board: the plies are read from a copy.
        TShownBoardCopy shown;
        if (!CopyShownBoard(*problem, shown) || shown.m_shPliesLeft == 0) {
            g_cMainLineReplayState = 0;
            ResumePausedVariantAnimation();
            UpdateMenusAndButtons();
            InvalidateMainWindow();
            return;
        }
        InvalidateMainWindow();
    } else if (g_cVariantAnimationState == 2) {
        // A paused variant animation resumes; nothing is solved.
        ResumePausedVariantAnimation();
        UpdateMenusAndButtons();
        InvalidateMainWindow();
        return;
    }
    if (IsCurrentProblemBeingSolved() || CountRunningSolvingThreads(problem->m_nNumber) > 0) {
        ShowWindowMessageBox(Tr(L"Trwa szukanie rozwiązania bieżącego problemu", L"Search for solution of the current problem is pending",
                                L"Триває пошук рішення поточної проблеми"),
                             InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
        return;
    }
    if (!g_bPositionAccepted && board == problem->m_pStartChessboard) {
        if (!TogglePositionSetupMode())
            return;
        board = GetShownBoard();
    }
    if (problem->m_cProblemType == PROBLEM_NO_STIPULATION) {
        StartSolvingThread(*problem, StackSizeForStipulation(problem->m_shPlies), PlayMoveThreadProc);
        return;
    }
    if (board != problem->m_pStartChessboard) {
        if (board->m_shPliesLeft == 0)
            return;
        if (board->IsWhiteToMove()) {
            SetCurrentProblemSolving(true);
            InvalidateMainWindow();
            const unsigned request = bAllSolutions ? SOLVE_ALL_SOLUTIONS : SOLVE_FIRST_SOLUTION;
            problem->m_cSolutionMode = static_cast<uint8_t>((problem->m_cSolutionMode & ~3u) | request);
            problem->m_cPositionSolveFlags = static_cast<uint8_t>((problem->m_cPositionSolveFlags & ~3u) | request);
            board->m_shPliesAtRoot = board->m_shPliesLeft;
            g_pPositionToSolve = board;
            StartSolvingThread(*problem, StackSizeForPlies(board->m_shPliesLeft), SolveFromPositionThreadProc);
        } else {
            SetCurrentProblemSolving(true);
            InvalidateMainWindow();
            g_bBlackDefenceQuick = !bAllSolutions;
            if (g_nBlackDefenceSolves.load() != 0)
                std::this_thread::yield();
            StartSolvingThread(*problem, StackSizeForPlies(board->m_shPliesAtRoot), BlackToMoveThreadProc);
        }
        return;
    }
    const uint32_t number = problem->m_nNumber;
    SetCurrentProblemSolving(true);
    InvalidateMainWindow();
    if (g_ProgramOptions.ClearRegisterOnStartSolving && !g_bToolCornerHover) {
        SetStatusText(Tr(L"Usuwanie danych tymczasowych z pamięci...\n(opcja czyszczenia tych danych przy starcie jest włączona)",
                         L"Removing temporary data from memory...\n(the option to clear this data on start solving is on)",
                         L"Видалення тимчасових даних з пам'яті...\n(увімкнено очищення цих даних на початку розв'язування)"));
        g_bClearingRegisterOnStart = true;
        if (wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed))
            window->Update();
        problem->Solving().m_TemporaryRegister.Clear(0, false);
        g_bClearingRegisterOnStart = false;
    }
    problem->m_cSolutionsRequested = static_cast<uint8_t>(bAllSolutions ? SOLVE_ALL_SOLUTIONS : SOLVE_FIRST_SOLUTION);
    problem->m_cThreadsPerLevel = static_cast<uint8_t>(std::min(g_nThreadsPerLevel, 255u));
    g_pSolvedProblem = problem;
    NoteSolvingThread(number, +1);
    const int32_t priority = problem->m_nThreadPriority;
    const bool bStarted = StartDetachedThread(StackSizeForStipulation(problem->m_shPlies), [number, priority] {
        SetCurrentThreadPriority(priority);
        SolveProblemThreadProc();
        NoteSolvingThread(number, -1);
        InvalidateMainWindow();
    });
    if (!bStarted) {
        g_pSolvedProblem = nullptr;
        NoteSolvingThread(number, -1);
        SetCurrentProblemSolving(false);
        ShowWindowMessageBox(Tr(L"Nie można utworzyć wątku rozwiązywania.", L"Cannot create the solving thread.",
                                L"Не вдалося створити потік розв'язування."),
                             ErrorOccurredCaption(), MESSAGE_BOX_ICON_WARNING);
        return;
    }
    // The thread takes the problem over before another start may set it.
    PumpMessagesUntil([] { return g_pSolvedProblem.load() == nullptr; });
}

void StopSolving()
{
    if (g_cMainLineReplayState != 0 || g_cVariantAnimationState != 0) {
        g_cMainLineReplayState = 0;
        if (g_cVariantAnimationState != 0) {
            // A paused animation runs on to see the request.
            g_bStopVariantAnimation = true;
            g_cVariantAnimationState = 1;
        }
        SetStatusText(std::wstring());
        UpdateMenusAndButtons();
        InvalidateMainWindow();
    }
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return;
    const uint32_t number = problem->m_nNumber;
    if (IsProblemBeingSolved(static_cast<int32_t>(number), true)) {
        const TEngineStateView state = TEngineStateView::Read(*problem);
        if (state.m_cState == SCHEDULER_WAIT && state.m_nThread == -1)
            UpdateActivityIcons(2);
        problem->m_bStoppedByUser.store(1);
        WriteEngineState(problem, SCHEDULER_STOP, -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (CountPendingGlobalRegisterLoads() != 0)
            SetStatusText(Tr(L"Trwa ładowanie globalnego rejestru. Zatrzymanie może potrwać kilka sekund...",
                             L"Global register load pending. Stopping may take a few seconds...",
                             L"Триває завантаження глобального реєстру. Зупинка може тривати кілька секунд..."));
        InvalidateMainWindow();
        // The engine is idle when the problem's solving threads have ended.
        PumpMessagesUntil([number] { return CountRunningSolvingThreads(number) == 0; });
        UnmarkProblemBeingSolved(static_cast<int32_t>(number));
        if (g_setStopRequests.Contains(static_cast<int32_t>(number))) {
            SetStatusText(Tr(L"Zatrzymywanie w toku...", L"Stop pending...", L"Зупинка триває..."));
            InvalidateMainWindow();
        }
    }
    g_cMainLineReplayState = 0;
}

void PauseSolving(bool bOneThread)
{
    // A running replay pauses as a whole: its solve waits with all threads.
    if (g_cMainLineReplayState != 0) {
        g_cMainLineReplayState = 2;
        UpdateMenusAndButtons();
        bOneThread = false;
    } else if (g_cVariantAnimationState != 0) {
        g_cVariantAnimationState = 2;
        UpdateMenusAndButtons();
        return;
    }
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !IsCurrentProblemBeingSolved())
        return;
    const TEngineStateView before = TEngineStateView::Read(*problem);
    const bool bWasPausedAll = before.m_cState == SCHEDULER_WAIT && before.m_nThread == -1;
    int16_t thread = -1;
    if (bOneThread && g_nPeekedThread != -1)
        thread = g_nPeekedThreadNumber;
    if (thread == -1)
        RecordPauseRequest(static_cast<int32_t>(problem->m_nNumber), true);
    WriteEngineState(problem, SCHEDULER_WAIT, thread);
    if (thread == -1 && !bWasPausedAll) {
        SetProblemClockTimer(problem->m_nNumber, false);
        UpdateActivityIcons(-1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    InvalidateMainWindow();
    UpdateMenusAndButtons();
}

void ResumeSolving()
{
    // A paused replay goes on: its paused solve runs again (below), or, paused between two
    // solves, the next solve starts.
    if ((g_cMainLineReplayState != 0 && !IsCurrentProblemBeingSolved()) ||
        (g_cMainLineReplayState == 0 && g_cVariantAnimationState != 0)) {
        if (g_cMainLineReplayState == 2) {
            g_cMainLineReplayState = 1;
            const TChessboard* board = GetShownBoard();
            if (board && board->m_shPliesLeft > 0) {
                InvalidateMainWindow();
                StartSolving(false);
                return;
            }
            g_cMainLineReplayState = 0;
        }
        ResumePausedVariantAnimation();
        UpdateMenusAndButtons();
        InvalidateMainWindow();
        return;
    }
    if (g_cMainLineReplayState == 2)
        g_cMainLineReplayState = 1;
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !IsCurrentProblemBeingSolved())
        return;
    const TEngineStateView before = TEngineStateView::Read(*problem);
    const bool bOnlyOneThread = before.m_cState == SCHEDULER_WAIT && before.m_nThread != -1;
    RecordPauseRequest(static_cast<int32_t>(problem->m_nNumber), false);
    {
        // Only the state changes: a pause of one thread keeps its thread for the next request.
        TSchedulerLockGuard guard(problem);
        StoreEngineStateLocked(problem, SCHEDULER_RUN, TEngineStateView::Read(*problem).m_nThread);
    }
    if (!bOnlyOneThread) {
        SetProblemClockTimer(problem->m_nNumber, true);
        UpdateActivityIcons(2);
    }
    InvalidateMainWindow();
    UpdateMenusAndButtons();
}

void RequestSkipMove(uint16_t depth, int16_t thread, uint8_t action)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !IsProblemBeingSolved(static_cast<int32_t>(problem->m_nNumber), false))
        return;
    // Solutions skipped by hand are not all solutions: such results never reach the files.
    if (problem->m_cPositionSolveFlags & SOLVE_ALL_SOLUTIONS)
        problem->Solving().m_SolvedProblemsRegister.m_bNoFiles.store(1, std::memory_order_relaxed);
    WriteSkipRequest(problem, thread, depth == SKIP_DEPTH_ROOT ? static_cast<uint16_t>((problem->m_shPlies + 1) / 2) : depth,
                     action);
    SetStatusText(std::wstring());
    InvalidateMainWindow();
}

bool ConfirmQuitWhileSolving()
{
    const size_t count = g_setProblemsBeingSolved.Numbers().size();
    if (count == 0 && !g_bRegressionRequested.load() && !g_bRegressionThreadActive.load())
        return true;
    const std::wstring n = std::to_wstring(count);
    const std::wstring question = Tr((L"Rozwiązywanie problemów w toku (" + n + L").\nCzy na pewno chcesz opuścić program?").c_str(),
                                     (L"Search for solution is pending for " + n + L" problem(s).\nAre you sure you want to quit?").c_str(),
                                     (L"Очікується пошук рішення для " + n + L" проблем.\nВи впевнені, що хочете вийти?").c_str());
    return ShowWindowMessageBox(question, QuestionCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) == MESSAGE_BOX_ANSWER_YES;
}

bool CanCloseProgram()
{
    // Cancelled, the save failed or declined; a discarded new problem (-1) lets the program close.
    if (AskToSaveProblemChanges(false, true) > 0)
        return false;
    return ConfirmQuitWhileSolving();
}

void StopAllSolving()
{
    // The stop request is noted first: a solve whose thread has not reached its run yet takes
    // the stop over from it instead of resetting it away.
    // It is a stop as the user's: the solve ends without a verdict ("stopped", never "no solution").
    // A problem never solved has no engine to stop: its solving block is not made for that.
    for (auto& [number, problem] : g_ProblemCollection.m_mapProblems) {
        const bool bSolving = IsProblemBeingSolved(number, true);
        if (bSolving)
            problem->m_bStoppedByUser.store(1);
        if (bSolving || problem->FindSolvingState())
            WriteEngineState(problem, SCHEDULER_STOP, -1);
    }
    // The callers wait for the solving threads to end; a start meanwhile meets the stop requests.
    UnmarkEveryProblemBeingSolved();
}

void StopAllSolvingAndWait()
{
    StopAllSolving();
    PumpMessagesUntil([] { return CountRunningSolvingThreads(-1) == 0; });
    for (auto& [number, problem] : g_ProblemCollection.m_mapProblems)
        SetProblemSolving(false, static_cast<int32_t>(number));
}
