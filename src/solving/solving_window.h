// The main-window services that the solving threads call, and the state the window's commands
// share with them. Without a window the services do the least (the shown board is recorded, a
// repaint does nothing); the window installs its own handlers at start-up.
#pragma once

#include <atomic>
#include <cstdint>

class TChessboard;
class TChessProblem;
struct TMove;
struct TProgressReport;

// The problem the solve command started the solving thread for.
extern std::atomic<TChessProblem*> g_pSolvedProblem;
// A regression test has been asked for.
extern std::atomic<bool> g_bRegressionRequested;
// Position solves, black-to-move analyses and move animations never overlap: each of the first
// two waits until the other kinds are 0 before it counts itself.
extern std::atomic<uint64_t> g_nPositionSolves;
extern std::atomic<uint64_t> g_nBlackDefenceSolves;
extern std::atomic<uint64_t> g_nMoveAnimations;
// The board the solve from the shown position is started for (set by the solve command).
extern std::atomic<TChessboard*> g_pPositionToSolve;
// The black-to-move analysis asked for: 1 quick, 0 more exact.
extern std::atomic<bool> g_bBlackDefenceQuick;
// A play-a-move thread runs; a second one started meanwhile returns at once.
extern std::atomic<bool> g_bPlayMoveRunning;

// Shows the board (the shown problem's board or a position of it); bClearSolveStarting clears the
// solve-starting marks, bNoRepaint leaves the window as it is.
void ShowChessboard(TChessboard* board, bool bClearSolveStarting, bool bNoRepaint);
// Sets the problem's solving clock to 0; true while a regression test goes on.
bool ResetProblemClock(uint32_t problemNumber);
// Starts or stops the problem's one-second clock.
void SetProblemClockTimer(uint32_t problemNumber, bool bOn);
// Brings the progress area up to date at once (posted to the window's thread).
void DrawProgressAreaNow();
// The progress callback of the searches while the window shows them: runs on the reporting
// thread, which makes the report of its own node and hands the window only that report. With
// no board (a fan-out launcher's end of split) the window forgets the worker under the key.
void ReportSolvingProgress(TChessboard* board, const char* key);
// Asks the window to start the next solve of the shown problem (the main-line replay goes on);
// without a window the replay has nobody to show it to and ends.
void RequestStartSolving(bool bAllSolutions);
// The user asked the solve to answer from the stored results (a button released in the tool
// corner of the start button); never without a window.
bool AreStoredResultsWanted();
// The main-line replay of the solve commands runs (the key's main line is played after the
// solve); never without a window.
bool IsMainLineReplayRunning();
// Ends the main-line replay.
void EndMainLineReplay();
// The window is closing: solving threads that end write their log line and show nothing more.
bool IsProgramClosing();
// The callback a solve installs in its problem for the heuristics prompt: the window's dialog,
// or null without a window (nothing is asked).
int (*HeuristicsDialogCallback())(TChessboard* board, uint8_t moveCount, TMove* rootMoves);
// A solve starts: the progress area follows all threads again.
void ForgetPeekedThread();
// A main solve of the problem starts: the window forgets the threads an earlier solve of it
// reported, so the new solve's threads are numbered for the peek from the first slot on.
void ForgetProgressThreads(uint32_t problemNumber);

// ---- One move shown on the shown board ----
// The field drawn highlighted (255 none); UnmarkField clears the mark only while it is still the
// given field.
void SetMarkedField(uint8_t field);
void UnmarkField(uint8_t field);
// Set while a move is being shown: the window's mouse and navigation wait for it.
void SetBoardMoveInProgress(bool bOn);
// Counts a move animation in g_nMoveAnimations, and for the window's handler, while it lives.
class TMoveAnimationCount {
public:
    TMoveAnimationCount();
    ~TMoveAnimationCount();
    TMoveAnimationCount(const TMoveAnimationCount&) = delete;
    TMoveAnimationCount& operator=(const TMoveAnimationCount&) = delete;

private:
    // The handler counted up is the one counted down, even when the handlers change meanwhile.
    void (*m_pfnCount)(bool bStarts);
};

struct TSolvingWindowHandlers {
    void (*m_pfnShowChessboard)(TChessboard* board, bool bClearSolveStarting, bool bNoRepaint) = nullptr;
    bool (*m_pfnResetProblemClock)(uint32_t problemNumber) = nullptr;
    void (*m_pfnSetProblemClockTimer)(uint32_t problemNumber, bool bOn) = nullptr;
    // A progress report in two steps on the reporting thread: the window first sees the report's
    // head (who reports, the counts) and says whether it wants it (null: always); the whole
    // report (with the line and its panels) follows only then.
    bool (*m_pfnAcceptSolvingProgress)(const TProgressReport& head) = nullptr;
    void (*m_pfnReportSolvingProgress)(const TProgressReport& report) = nullptr;
    // A fan-out's worker ended: the window forgets the thread it keeps under the key (the
    // worker's position stack). On the launcher's thread; it takes the display's locks only.
    void (*m_pfnForgetProgressThread)(const char* key) = nullptr;
    void (*m_pfnForgetProgressThreads)(uint32_t problemNumber) = nullptr;
    void (*m_pfnRequestStartSolving)(bool bAllSolutions) = nullptr;
    bool (*m_pfnAreStoredResultsWanted)() = nullptr;
    bool (*m_pfnIsMainLineReplayRunning)() = nullptr;
    void (*m_pfnEndMainLineReplay)() = nullptr;
    bool (*m_pfnIsProgramClosing)() = nullptr;
    void (*m_pfnForgetPeekedThread)() = nullptr;
    // The marks are read by the painting: the window stores them at once (they must be in place
    // before the repaint the caller posts next), so these run on the calling thread.
    void (*m_pfnSetMarkedField)(uint8_t field) = nullptr;
    void (*m_pfnUnmarkField)(uint8_t field) = nullptr;
    void (*m_pfnSetBoardMoveInProgress)(bool bOn) = nullptr;
    void (*m_pfnCountMoveAnimation)(bool bStarts) = nullptr;
    // The heuristics dialog the engine opens at a root preparation (1 goes on, else stop).
    int (*m_pfnHeuristicsDialog)(TChessboard* board, uint8_t moveCount, TMove* rootMoves) = nullptr;
};
// Installs the window's handlers (null members keep the headless behaviour).
void SetSolvingWindowHandlers(const TSolvingWindowHandlers& handlers);
