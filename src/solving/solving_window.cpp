#include "solving/solving_window.h"

#include "board/locks.h"
#include "platform/window_services.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"

std::atomic<TChessProblem*> g_pSolvedProblem{nullptr};
std::atomic<bool> g_bToolCornerHover{false};
std::atomic<uint8_t> g_cMainLineReplayState{0};
std::atomic<bool> g_bRegressionRequested{false};
std::atomic<bool> g_bProgramClosing{false};
std::atomic<int16_t> g_nPeekedThread{-1};

namespace {

// Written once by the window's start-up before any solving thread runs.
TSolvingWindowHandlers g_Handlers;

} // namespace

void SetSolvingWindowHandlers(const TSolvingWindowHandlers& handlers)
{
    g_Handlers = handlers;
}

void ShowChessboard(TChessboard* board, bool bResetView, bool bNoRepaint)
{
    if (g_Handlers.m_pfnShowChessboard)
        g_Handlers.m_pfnShowChessboard(board, bResetView, bNoRepaint);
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

void ReportSolvingProgress(TChessboard* board, const char* text)
{
    if (g_Handlers.m_pfnReportSolvingProgress)
        g_Handlers.m_pfnReportSolvingProgress(board, text);
}

void RequestStartSolving(bool bAllSolutions)
{
    if (g_Handlers.m_pfnRequestStartSolving)
        g_Handlers.m_pfnRequestStartSolving(bAllSolutions);
    else
        g_cMainLineReplayState = 0;
}
