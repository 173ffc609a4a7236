// The main-window services that the solving threads call, and the state the window's commands
// share with them. Without a window the services do the least (the shown board is recorded, a
// repaint does nothing); the window installs its own handlers at start-up.
#pragma once

#include <atomic>
#include <cstdint>

class TChessboard;
class TChessProblem;

// The problem the solve command started the solving thread for.
extern std::atomic<TChessProblem*> g_pSolvedProblem;
// A button was released in the tool corner: the solve reads the stored results first.
extern std::atomic<bool> g_bToolCornerHover;
// The main-line replay of the solve commands: 0 off, 1 replay the key's main line after the solve.
extern std::atomic<uint8_t> g_cMainLineReplayState;
// A regression test has been asked for.
extern std::atomic<bool> g_bRegressionRequested;
// The window is closing: solving threads that end write their log line and show nothing more.
extern std::atomic<bool> g_bProgramClosing;
// The thread shown in the thread peek of the progress area; -1 none.
extern std::atomic<int16_t> g_nPeekedThread;

// Shows the board (the shown problem's board or a position of it); bResetView clears the
// solve-starting marks, bNoRepaint leaves the window as it is.
void ShowChessboard(TChessboard* board, bool bResetView, bool bNoRepaint);
// Sets the problem's solving clock to 0; true while a regression test goes on.
bool ResetProblemClock(uint32_t problemNumber);
// Starts or stops the problem's one-second clock.
void SetProblemClockTimer(uint32_t problemNumber, bool bOn);
// Brings the progress area up to date at once (posted to the window's thread).
void DrawProgressAreaNow();
// The progress callback of the searches while the window shows them.
void ReportSolvingProgress(TChessboard* board, const char* text);
// Asks the window to start the next solve of the shown problem (the main-line replay goes on);
// without a window the replay has nobody to show it to and ends.
void RequestStartSolving(bool bAllSolutions);

struct TSolvingWindowHandlers {
    void (*m_pfnShowChessboard)(TChessboard* board, bool bResetView, bool bNoRepaint) = nullptr;
    bool (*m_pfnResetProblemClock)(uint32_t problemNumber) = nullptr;
    void (*m_pfnSetProblemClockTimer)(uint32_t problemNumber, bool bOn) = nullptr;
    void (*m_pfnReportSolvingProgress)(TChessboard* board, const char* text) = nullptr;
    void (*m_pfnRequestStartSolving)(bool bAllSolutions) = nullptr;
};
// Installs the window's handlers (null members keep the headless behaviour).
void SetSolvingWindowHandlers(const TSolvingWindowHandlers& handlers);
