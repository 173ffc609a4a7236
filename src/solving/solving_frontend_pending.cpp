// Stand-ins for services of the main window and its solve commands, so that the problem
// solving thread runs without a window.
#include "board/chessboard.h"

#include "platform/window_services.h"
#include "solving/shown_board.h"

// STAND-IN: the solve command sets the problem it starts the solving thread for.
TChessProblem* g_pSolvedProblem = nullptr;
// STAND-IN: set by the mouse handling when a button is released in the tool corner.
bool g_bToolCornerHover = false;
// STAND-IN: the main-line replay state of the solve commands (0 off).
uint8_t g_cMainLineReplayState = 0;
// STAND-IN: set while a regression test is requested.
bool g_bRegressionRequested = false;
// STAND-IN: the thread shown in the thread peek of the progress panel.
int16_t g_nPeekedThread = -1;

void ShowChessboard(TChessboard* board, bool, bool)
{
    // STAND-IN: the real routine also tracks changes of the shown problem and repaints.
    g_pDisplayedChessboard = board;
}

bool ResetProblemClock(uint32_t)
{
    // STAND-IN: the real routine also sets the problem's solving seconds to 0.
    return g_bRegressionRequested;
}

void SetProblemClockTimer(uint32_t, bool)
{
    // STAND-IN: the real routine starts or stops the problem's one-second clock timer.
}

void DrawProgressAreaNow()
{
    // STAND-IN: the real routine draws the progress area at once.
    RepaintMainWindow();
}

void ReportSolvingProgress(TChessboard*, const char*)
{
    // STAND-IN: the real routine updates the progress lines and the thread peek of the window.
}
