// The regression test of the open file: every problem (and, when asked, its mirror image) is
// solved through the solve command, one after another, and each solve appends its result line to
// "RegressionTest.log". The test runs on a thread of its own; everything it does to the window
// and the problems runs on the window's thread, and the thread only waits between the steps.
#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "board/text.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/variant.h"
#include "search/engine_control.h"
#include "global_register/global_register.h"
#include "solving/shown_board.h"
#include "solving/solve_problem.h"
#include "solving/regression_requirements.h"
#include "solving/solving_thread.h"
#include "tablebase/lichess_cache.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

std::atomic<bool> g_bRegressionThreadActive{false};

namespace {

std::thread g_RegressionThread;

std::string RegressionLogBackupPath()
{
    return RegressionLogPath() + ".BAK";
}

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

// A solving thread of the problem, or a move animation, has not ended yet. The threads count
// from the moment they are started, so a check right after a start cannot slip in before one.
bool SolveOfProblemRuns(int32_t number)
{
    return CountRunningSolvingThreads(number) != 0 || g_nBlackDefenceSolves.load() != 0 || g_nPositionSolves.load() != 0 ||
           g_nMoveAnimations.load() != 0;
}

// Sleeps 50 ms, then 15 ms at a time while busy() holds.
template <class F>
void WaitWhile(F busy)
{
    Sleep(50);
    while (busy())
        Sleep(15);
}

// A move as the board before it shows it: its figure and whether it takes.
std::string MoveTextOnBoard(const TMove& move, const TChessboard& before, bool bPawnFileChangeTakes)
{
    if (move.m_cFrom >= 64 || move.m_cTo >= 64)
        return std::string();
    const uint8_t figure = before.m_cFields[move.m_cFrom];
    bool bCapture = before.m_cFields[move.m_cTo] != 0;
    if (bPawnFileChangeTakes && (figure & FIGURE_TYPE_MASK) == FIGURE_PAWN && move.m_cFrom % 8 != move.m_cTo % 8)
        bCapture = true;
    char text[MOVE_TEXT_SIZE + 1] = {};
    Move2String(move, text, bPawnFileChangeTakes ? figure : static_cast<uint8_t>(figure & FIGURE_TYPE_MASK), bCapture);
    return text;
}

bool IsSameMove(const TMove& a, const TMove& b)
{
    return a.m_cFrom == b.m_cFrom && a.m_cTo == b.m_cTo && (a.m_cPromotion & 0x1F) == (b.m_cPromotion & 0x1F);
}

// The engine's move on the shown board against the main variant's move [index] of the problem:
// false, with the line written, when they differ. A variant too short to say passes.
bool CheckShownMove(int32_t number, size_t index, const char* what)
{
    return OnGui([number, index, what] {
        TChessProblem* problem = GetCurrentProblem();
        const TChessboard* shown = GetShownBoard();
        if (!problem || problem->m_nNumber != static_cast<uint32_t>(number) || !shown || !shown->m_pPrevious || !IsRequested())
            return true;
        const TVariant* variant = problem->GetMainVariant();
        if (!variant || index >= variant->m_vMoves.size())
            return true;
        const TMove& expected = variant->m_vMoves[index].m_Move;
        if (IsSameMove(shown->m_LastMove, expected))
            return true;
        const TChessboard& before = *shown->m_pPrevious;
        AppendToRegressionLog(std::string("Failed: ") + "Error in " + what + ":\n\nexpected " + MoveTextOnBoard(expected, before, false) +
                              "\nfound " + MoveTextOnBoard(shown->m_LastMove, before, true) + "\n");
        return false;
    });
}

// The best defence (and with GUICHECK White's next mate) along the main variant: the engine plays
// them on the shown board after the key, and each must be the variant's move.
void RunGuiChecks(int32_t number, bool bAllSolutions)
{
    struct TCheck {
        bool m_bOn = false;
        bool m_bAux = false;
        uint16_t m_shDepth = 0;
        size_t m_nMoves = 0;
    };
    const TCheck check = OnGui([number] {
        TCheck c;
        TChessProblem* problem = GetCurrentProblem();
        if (!problem || problem->m_nNumber != static_cast<uint32_t>(number))
            return c;
        const TVariant* variant = problem->GetMainVariant();
        c.m_bOn = variant && (problem->m_shOptions & (OPTION_GUICHECK | OPTION_GUICHECKBESTDEFENCE)) != 0;
        c.m_bAux = (problem->m_shOptions & OPTION_GUICHECK) != 0;
        c.m_shDepth = problem->m_shGuiCheckDepth;
        c.m_nMoves = variant ? variant->m_vMoves.size() : 0;
        return c;
    });
    // A depth of 0 asks for no move (2D - 1 would wrap round to the whole 16-bit range).
    if (!check.m_bOn || check.m_shDepth == 0)
        return;
    const uint16_t last = static_cast<uint16_t>(2 * check.m_shDepth - 1);
    auto start = [number, bAllSolutions] {
        return OnGui([number, bAllSolutions] {
            TChessProblem* problem = GetCurrentProblem();
            const TChessboard* shown = GetShownBoard();
            if (!problem || problem->m_nNumber != static_cast<uint32_t>(number) || !shown || !shown->m_pPrevious || !IsRequested())
                return false;
            StartSolving(bAllSolutions);
            return true;
        });
    };
    // The count runs wider than its bound, so that the last bound (0xFFFF) still ends it.
    for (uint32_t j = 0; j <= last;) {
        const uint32_t next = j + 1;
        if (check.m_nMoves <= 1 || !IsRequested() || next >= check.m_nMoves) {
            j = next;
            continue;
        }
        WaitWhile([] { return g_bMainSolveRunning.load() || g_nMoveAnimations.load() != 0; });
        if (!start()) {
            j = next;
            continue;
        }
        // Black to move: the defence analysis plays Black's best defence. Further along the line
        // White may be to move here: then the solve from the shown position plays White's move,
        // whose key is no move animation, so the check waits for the problem's solving threads.
        WaitWhile([number] { return SolveOfProblemRuns(number); });
        CheckShownMove(number, next, "best defence");
        if (!check.m_bAux) {
            j = next;
            continue;
        }
        j += 2;
        if (last < next || check.m_nMoves < 3 || !IsRequested() || j >= check.m_nMoves)
            continue;
        // White to move: the solve from the shown position plays White's next move.
        if (!start())
            continue;
        WaitWhile([number] { return SolveOfProblemRuns(number); });
        CheckShownMove(number, j, "auxMate");
    }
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
        // The tablebase clauses: the answer about the start position must be at hand.
        const uint16_t tablebaseClauses = OnGui([number] {
            TChessProblem* problem = FindProblem(number);
            return problem ? static_cast<uint16_t>(problem->m_shOptions & (OPTION_REQUIRESSYZYGY | OPTION_ALLSOLUTIONSREQUIRESSYZYGY)) : uint16_t{0};
        });
        if (tablebaseClauses) {
            // 0 the clause holds, 1 it fails, 2 the answer file is to be asked.
            const int verdict = OnGui([number] {
                TChessProblem* problem = ShowAtStart(number);
                if (!problem)
                    return 0;
                switch (CheckTablebaseRequirementWithoutCache(*problem)) {
                case ETablebaseRequirement::Met:
                    return 0;
                case ETablebaseRequirement::NotMet:
                    return 1;
                case ETablebaseRequirement::AskCache:
                    break;
                }
                return 2;
            });
            bool bMet = verdict == 0;
            if (verdict == 2) {
                // No answer file is read while a query may still be writing to it; a withdrawn
                // test does not wait for a query that does not end.
                while (g_nLiChessQueries.load() != 0 && IsRequested())
                    std::this_thread::yield();
                bMet = OnGui([number] {
                    TChessProblem* problem = GetCurrentProblem();
                    return problem && problem->m_nNumber == static_cast<uint32_t>(number) && IsTablebaseAnswerCached(*problem);
                });
            }
            const bool bSkip = !bMet && OnGui([number, tablebaseClauses] {
                TChessProblem* problem = FindProblem(number);
                if (!problem)
                    return false;
                if (tablebaseClauses & OPTION_REQUIRESSYZYGY) {
                    AppendToRegressionLog("RequiresSyzygy not satisfied\n");
                    return true;
                }
                AppendToRegressionLog("AllSolutionsRequiresSyzygy not satisfied\n");
                problem->m_shOptions &= static_cast<uint16_t>(~OPTION_ALLSOLUTIONS);
                return false;
            });
            if (bSkip)
                continue;
        }
        for (int i = 0; i <= (bMirror ? 1 : 0) && IsRequested(); ++i) {
            // The description as shown before the mirror image: it comes back as it was.
            auto savedDescription = std::make_shared<std::wstring>();
            const bool bStarted = OnGui([number, i, savedDescription] {
                TChessProblem* problem = ShowAtStart(number);
                if (!problem || !IsRequested())
                    return false;
                *savedDescription = problem->m_sDescription;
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
            // The main variant goes with the mirror image; a variant that cannot follow it (a
            // castling) is left out of the checks.
            // The variant as read comes back afterwards (a mirror cut before a castling could not
            // be mirrored back).
            auto savedVariant = std::make_shared<TVariant>();
            const bool bVariantMirrored = i == 1 && OnGui([number, savedVariant] {
                TChessProblem* problem = GetCurrentProblem();
                TVariant* variant = problem && problem->m_nNumber == static_cast<uint32_t>(number) ? problem->GetMainVariant() : nullptr;
                if (!variant || !IsRequested())
                    return false;
                *savedVariant = *variant;
                variant->MirrorLeftRight();
                return true;
            });
            const bool bAllSolutions = OnGui([number] {
                TChessProblem* problem = FindProblem(number);
                return problem && (problem->m_shOptions & OPTION_ALLSOLUTIONS) != 0;
            });
            if (i == 0 || bVariantMirrored)
                RunGuiChecks(number, bAllSolutions);
            // The solve runs on its own thread; a stop of the test stops it through the command.
            Sleep(100);
            while (!AllSolvesEnded())
                Sleep(100);
            OnGui([number, i, bVariantMirrored, savedVariant, savedDescription] {
                // The problem is still the shown one: only the moves are taken back (a navigation
                // would put the saved, unmirrored state back before the mirror is undone).
                TChessProblem* problem = TakeBackToStart(number);
                if (!problem)
                    return 0;
                if (i == 1 && bVariantMirrored)
                    if (TVariant* variant = problem->GetMainVariant())
                        *variant = *savedVariant;
                if (i == 1)
                    MirrorProblem(*problem, false, *savedDescription);
                problem->m_bMirrorPass = 0;
                // The mirror image leaves nothing behind: the problem is as it was read.
                SnapshotCurrentProblem(false);
                problem->Solving().m_TemporaryRegister.Clear(0, false);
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
        if (std::rename(RegressionLogPath().c_str(), RegressionLogBackupPath().c_str()) == 0)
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
    std::remove(RegressionLogBackupPath().c_str());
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
