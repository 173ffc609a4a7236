// The regression test of the open file: every problem (and, when asked, its mirror image) is
// solved through the solve command, one after another, and each solve appends its result line to
// "RegressionTest.log". The test runs on a thread of its own; everything it does to the window
// and the problems runs on the window's thread, and the thread only waits between the steps.
#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "search/engine_control.h"
#include "global_register/global_register.h"
#include "solving/shown_board.h"
#include "solving/solve_problem.h"
#include "solving/solving_thread.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

std::atomic<bool> g_bRegressionThreadActive{false};

namespace {

std::thread g_RegressionThread;

const char* const REGRESSION_LOG = "RegressionTest.log";
const char* const REGRESSION_LOG_BACKUP = "RegressionTest.log.BAK";

bool IsRequested()
{
    return g_bRegressionRequested.load();
}

void Sleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Runs fn on the window's thread and waits for it. The window's close waits for this thread to
// end (pumping its events), so the call always comes round.
template <class F>
auto OnGui(F fn) -> decltype(fn())
{
    using R = decltype(fn());
    // A step that throws (a position that fails its validation) counts as not done.
    auto task = std::make_shared<std::packaged_task<R()>>([fn = std::move(fn)]() mutable {
        try {
            return fn();
        } catch (...) {
            return R{};
        }
    });
    std::future<R> result = task->get_future();
    RunOnGuiThread([task] { (*task)(); });
    return result.get();
}

TChessProblem* FindProblem(int32_t number)
{
    const auto it = g_ProblemCollection.m_mapProblems.find(number);
    return it == g_ProblemCollection.m_mapProblems.end() ? nullptr : it->second;
}

// Takes every move of the shown problem back (its redo list is emptied).
TChessProblem* TakeBackToStart(int32_t number)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || problem->m_nNumber != static_cast<uint32_t>(number))
        return nullptr;
    for (int guard = 0; guard < 10000 && GetShownBoard() != problem->m_pStartChessboard; ++guard) {
        TChessboard* before = GetShownBoard();
        TakeBackMove(true, true);
        if (GetShownBoard() == before)
            break;
    }
    g_mapRedoLists[problem->m_nNumber].clear();
    return problem;
}

// Shows the problem at its start position, as a user going to it and taking every move back.
TChessProblem* ShowAtStart(int32_t number)
{
    if (!FindProblem(number))
        return nullptr;
    GoToProblem(number, true, false, true);
    return TakeBackToStart(number);
}

void MirrorAnswer(TChessProblem& problem)
{
    auto mirror = [](uint8_t field) { return static_cast<uint8_t>((field & 0xF8) + 7 - (field & 7)); };
    for (TMove& move : problem.m_vAnswer) {
        move.m_cFrom = mirror(move.m_cFrom);
        move.m_cTo = mirror(move.m_cTo);
    }
}

void MirrorProblem(TChessProblem& problem, bool bOn, const std::wstring& description)
{
    try {
        problem.m_pStartChessboard->MirrorLeftRight();
    } catch (...) {
        // The mirror image is no valid position: the problem stays as it was.
        problem.m_pStartChessboard->MirrorLeftRight();
        throw;
    }
    MirrorAnswer(problem);
    problem.m_bMirrored = bOn ? 1 : 0;
    problem.m_sDescription = bOn ? L"Mirror: " + description : description;
}

bool AllSolvesEnded()
{
    CCriticalSectionGuard state(g_csSolvingState);
    return CountRunningSolvingThreads(-1) == 0 && !g_bMainSolveRunning.load() && g_nBlackDefenceSolves.load() == 0 && g_nPositionSolves.load() == 0 &&
           g_nMoveAnimations.load() == 0 && IsNoProblemBeingSolved();
}

void RegressionTestThreadProc(bool bMirror, bool bQuick)
{
    const int32_t savedLimit = g_nSolvingTimeLimit.load();
    if (bQuick)
        g_nSolvingTimeLimit = 64;
    const std::vector<int32_t> numbers = OnGui([] {
        std::vector<int32_t> all;
        for (const auto& entry : g_ProblemCollection.m_mapProblems)
            all.push_back(entry.first);
        return all;
    });
    for (const int32_t number : numbers) {
        if (!IsRequested())
            break;
        // 0 skip the problem, 1 solve it.
        const bool bSolve = OnGui([number] {
            TChessProblem* problem = FindProblem(number);
            if (!problem)
                return false;
            if (!problem->AreRequiredRegistersAvailable()) {
                AppendToRegressionLog("Requires clause not satisfied\n");
                return false;
            }
            if ((problem->m_shOptions & OPTION_ALLSOLUTIONS) && !problem->AreAllSolutionsRequiredRegistersAvailable()) {
                AppendToRegressionLog("AllSolutionsRequires clause not satisfied\n");
                problem->m_shOptions &= static_cast<uint16_t>(~OPTION_ALLSOLUTIONS);
            }
            return true;
        });
        if (!bSolve)
            continue;
        for (int i = 0; i <= (bMirror ? 1 : 0) && IsRequested(); ++i) {
            const bool bStarted = OnGui([number, i] {
                TChessProblem* problem = ShowAtStart(number);
                if (!problem || !IsRequested())
                    return false;
                if (i == 1 ? (problem->m_shOptions & OPTION_NOMIRROR) != 0 : (problem->m_shOptions & OPTION_MIRRORONLY) != 0)
                    return false;
                if (i == 1)
                    MirrorProblem(*problem, true, problem->m_sDescription);
                problem->m_bMirrorPass = i == 1 ? 1 : 0;
                StartSolving((problem->m_shOptions & OPTION_ALLSOLUTIONS) != 0);
                return true;
            });
            if (!bStarted)
                continue;
            // The solve runs on its own thread; a stop of the test stops it through the command.
            Sleep(100);
            while (!AllSolvesEnded())
                Sleep(100);
            OnGui([number, i] {
                // The problem is still the shown one: only the moves are taken back (a navigation
                // would put the saved, unmirrored state back before the mirror is undone).
                TChessProblem* problem = TakeBackToStart(number);
                if (!problem)
                    return 0;
                if (i == 1) {
                    const std::wstring prefix = L"Mirror: ";
                    std::wstring description = problem->m_sDescription;
                    if (description.compare(0, prefix.size(), prefix) == 0)
                        description.erase(0, prefix.size());
                    MirrorProblem(*problem, false, description);
                }
                problem->m_bMirrorPass = 0;
                // The mirror image leaves nothing behind: the problem is as it was read.
                SnapshotCurrentProblem(false);
                problem->m_TemporaryRegister.Clear(0, false);
                if (g_pGlobalRegisterContainer)
                    g_pGlobalRegisterContainer->Unload(true);
                return 0;
            });
        }
    }
    OnGui([savedLimit] {
        g_bRegressionRequested = false;
        g_nSolvingTimeLimit = savedLimit;
        UpdateMenusAndButtons();
        InvalidateMainWindow();
        return 0;
    });
    g_bRegressionThreadActive = false;
}

} // namespace

void RotateRegressionLog()
{
    for (unsigned pause : {0u, 0u, 100u, 200u}) {
        if (pause)
            Sleep(pause);
        if (std::rename(REGRESSION_LOG, REGRESSION_LOG_BACKUP) == 0)
            return;
    }
}

void StartRegressionTest(bool bQuick)
{
    if (!IsNoProblemBeingSolved() || g_bRegressionRequested.load() || g_bRegressionThreadActive.load()) {
        ShowWindowMessageBox(Tr(L"Trwa rozwiązywanie.", L"Solving is pending.", L"Триває розв'язування."), InformationCaption(),
                             MESSAGE_BOX_ICON_INFORMATION);
        return;
    }
    const int answer = ShowWindowMessageBox(
        Tr(L"Testy regresyjne to zwykle czasochłonna operacja (zwykle wymagają też sporo prekalkulowanych danych/danych Nalimova na dysku)\n\nWyniki testów zostaną zapisane do pliku RegressionTest.log\n\nCzy chcesz również rozwiązać wszystkie pozycje lustrzane (poza pozycjami z możliwością roszady) ?",
           L"Regression tests are usually a time-consuming operation (moreover it usually requires quite many precalculated/Nalimov data on disk)\n\nTest results will be written to file RegressionTest.log\n\nDo you want also to solve all mirror positions (except for positions with castling possibilities) ?",
           L"Регресійні тести зазвичай тривають довго (до того ж зазвичай потребують чимало попередньо обчислених даних/даних Nalimov на диску)\n\nРезультати тестів буде записано у файл RegressionTest.log\n\nБажаєте також розв'язати всі дзеркальні позиції (крім позицій з можливістю рокіровки) ?"),
        QuestionCaption(), MESSAGE_BOX_YES_NO_CANCEL | MESSAGE_BOX_ICON_QUESTION);
    if (answer != MESSAGE_BOX_ANSWER_YES && answer != MESSAGE_BOX_ANSWER_NO)
        return;
    JoinRegressionTestThread();
    std::remove(REGRESSION_LOG_BACKUP);
    RotateRegressionLog();
    g_bRegressionRequested = true;
    g_bRegressionThreadActive = true;
    try {
        g_RegressionThread = std::thread(RegressionTestThreadProc, answer == MESSAGE_BOX_ANSWER_YES, bQuick);
    } catch (const std::exception&) {
        g_bRegressionRequested = false;
        g_bRegressionThreadActive = false;
    }
    UpdateMenusAndButtons();
}

void StopRegressionTestAndWait()
{
    g_bRegressionRequested = false;
    // The thread's last steps run on this thread: the events keep flowing while it ends.
    PumpMessagesUntil([] { return !g_bRegressionThreadActive.load(); });
    JoinRegressionTestThread();
}

void JoinRegressionTestThread()
{
    if (g_RegressionThread.joinable())
        g_RegressionThread.join();
}
