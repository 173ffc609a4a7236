#include "solving/solving_window.h"

#include "board/locks.h"
#include "platform/window_services.h"
#include "search/passes/progress_report.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"

std::atomic<TChessProblem*> g_pSolvedProblem{nullptr};
std::atomic<bool> g_bRegressionRequested{false};
std::atomic<uint64_t> g_nPositionSolves{0};
std::atomic<uint64_t> g_nBlackDefenceSolves{0};
std::atomic<uint64_t> g_nMoveAnimations{0};
std::atomic<TChessboard*> g_pPositionToSolve{nullptr};
std::atomic<bool> g_bBlackDefenceQuick{true};
std::atomic<bool> g_bPlayMoveRunning{false};

namespace {

// Written once by the window's start-up before any solving thread runs.
TSolvingWindowHandlers g_Handlers;

} // namespace

void SetSolvingWindowHandlers(const TSolvingWindowHandlers& handlers)
{
    g_Handlers = handlers;
}

void ShowChessboard(TChessboard* board, bool bClearSolveStarting, bool bNoRepaint)
{
    if (g_Handlers.m_pfnShowChessboard)
        g_Handlers.m_pfnShowChessboard(board, bClearSolveStarting, bNoRepaint);
    else {
        CCriticalSectionGuard display(g_csDisplay); // solving threads read it under this lock
        g_pDisplayedChessboard = board;
    }
}

bool ResetProblemClock(uint32_t problemNumber)
{
    if (g_Handlers.m_pfnResetProblemClock)
        return g_Handlers.m_pfnResetProblemClock(problemNumber);
    return g_bRegressionRequested.load();
}

void SetProblemClockTimer(uint32_t problemNumber, bool bOn)
{
    if (g_Handlers.m_pfnSetProblemClockTimer)
        g_Handlers.m_pfnSetProblemClockTimer(problemNumber, bOn);
}

void DrawProgressAreaNow()
{
    // GTK draws only on its own thread: the repaint is posted there.
    RepaintMainWindow();
}

void ReportSolvingProgress(TChessboard* board, const char* key)
{
    if (!board) {
        // A launcher's end of split: its worker's thread is gone.
        if (key && g_Handlers.m_pfnForgetProgressThread)
            g_Handlers.m_pfnForgetProgressThread(key);
        return;
    }
    if (!g_Handlers.m_pfnReportSolvingProgress)
        return;
    // One span of both display locks, in their order, from the acceptance to the snapshot: a
    // report of another thread, a newly peeked slot or a status text falls before or after it,
    // never between. Building the line waits for nothing.
    CCriticalSectionGuard display(g_csDisplay);
    CCriticalSectionGuard texts(g_csProgressTexts);
    // The head is cheap; the line is made only for a report the window takes.
    TProgressReport report;
    TakeProgressReportHead(*board, report);
    if (g_Handlers.m_pfnAcceptSolvingProgress && !g_Handlers.m_pfnAcceptSolvingProgress(report))
        return;
    TakeProgressReportLine(*board, report, true);
    g_Handlers.m_pfnReportSolvingProgress(report);
    NoteLastReportedSearchData(*board);
}

int (*HeuristicsDialogCallback())(TChessboard*, uint8_t, TMove*)
{
    return g_Handlers.m_pfnHeuristicsDialog;
}

void RequestStartSolving(bool bAllSolutions)
{
    if (g_Handlers.m_pfnRequestStartSolving)
        g_Handlers.m_pfnRequestStartSolving(bAllSolutions);
    else
        EndMainLineReplay();
}

bool AreStoredResultsWanted()
{
    return g_Handlers.m_pfnAreStoredResultsWanted && g_Handlers.m_pfnAreStoredResultsWanted();
}

bool IsMainLineReplayRunning()
{
    return g_Handlers.m_pfnIsMainLineReplayRunning && g_Handlers.m_pfnIsMainLineReplayRunning();
}

void EndMainLineReplay()
{
    if (g_Handlers.m_pfnEndMainLineReplay)
        g_Handlers.m_pfnEndMainLineReplay();
}

bool IsProgramClosing()
{
    return g_Handlers.m_pfnIsProgramClosing && g_Handlers.m_pfnIsProgramClosing();
}

void ForgetPeekedThread()
{
    if (g_Handlers.m_pfnForgetPeekedThread)
        g_Handlers.m_pfnForgetPeekedThread();
}

void ForgetProgressThreads(uint32_t problemNumber)
{
    if (g_Handlers.m_pfnForgetProgressThreads)
        g_Handlers.m_pfnForgetProgressThreads(problemNumber);
}

void SetMarkedField(uint8_t field)
{
    if (g_Handlers.m_pfnSetMarkedField)
        g_Handlers.m_pfnSetMarkedField(field);
}

void UnmarkField(uint8_t field)
{
    if (g_Handlers.m_pfnUnmarkField)
        g_Handlers.m_pfnUnmarkField(field);
}

void SetBoardMoveInProgress(bool bOn)
{
    if (g_Handlers.m_pfnSetBoardMoveInProgress)
        g_Handlers.m_pfnSetBoardMoveInProgress(bOn);
}



TMoveAnimationCount::TMoveAnimationCount() : m_pfnCount(g_Handlers.m_pfnCountMoveAnimation)
{
    g_nMoveAnimations.fetch_add(1);
    if (m_pfnCount)
        m_pfnCount(true);
}

TMoveAnimationCount::~TMoveAnimationCount()
{
    if (m_pfnCount)
        m_pfnCount(false);
    g_nMoveAnimations.fetch_sub(1);
}
