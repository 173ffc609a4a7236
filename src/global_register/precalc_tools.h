// The tools of the precalculated data: verification and repair of a type's data, the memory
// status, the survey of the data files, the information on the shown position, stepping through
// a type's positions by index and through its longest mates. They act on the board the caller
// names (the main window's shown board). What they show goes through the window's handlers;
// without a window their boxes and texts are written to standard output.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

class TChessboard;
class TGlobalRegister;

struct TPrecalcToolHandlers {
    // A box or a question; the button pressed (MESSAGE_BOX_ANSWER_...).
    int (*m_pfnShowBox)(const std::string& text, const std::string& caption, unsigned buttons) = nullptr;
    void (*m_pfnSetStatusText)(const std::wstring& text) = nullptr;
    void (*m_pfnRepaint)() = nullptr;
    // Paints the window before it returns when called on the window's thread (a note that must
    // show while that thread is busy), else as m_pfnRepaint.
    void (*m_pfnRepaintAtOnce)() = nullptr;
    // Dispatches the window's queued messages while the window's thread waits for a run.
    void (*m_pfnPumpMessages)() = nullptr;
    // A line of the program log.
    void (*m_pfnWriteLog)(const std::string& line) = nullptr;
    // Marks the shown problem as being solved (or no longer), with the menus refreshed.
    void (*m_pfnMarkProblemSolving)(bool bOn) = nullptr;
    // Empties the shown problem's list of moves taken back.
    void (*m_pfnClearRedoList)() = nullptr;
    void (*m_pfnCopyToClipboard)(const std::string& text) = nullptr;
};
// Installs the window's handlers (null members keep the standard-output behaviour).
void SetPrecalcToolHandlers(const TPrecalcToolHandlers& handlers);

// ---- Verification and repair ----
// The survey runs the verification in batch mode: no question, no box.
extern std::atomic<bool> g_bPrecalcSurveyRunning;
// Set from the start of the parallel phase of a run.
extern std::atomic<bool> g_bVerificationParallelPhase;
// The faults of the last run that reached its parallel phase.
extern std::atomic<uint64_t> g_nVerificationFaults;

// Recomputes every entry of the shown board's type from the entries one move deeper, lists
// the faults in "PrecalcFailures<type>.txt" and repairs them when allowed; bPartial tolerates
// mates longer than the longest one generated so far. The caller's thread waits (pumping the
// window's messages) for the run's own thread and gets 0 however the run ended; an exception
// other than the run's own texts comes back to it after the clean-up. Outside the survey a run
// that went through gives its result line in report.
int VerifyPrecalculatedData(TChessboard& shown, bool bPartial, std::string* report = nullptr);
// The command around it: the problem marked as being solved, its engine running, the type
// held in memory for the run, all undone afterwards; the result in a box.
void RunPrecalcVerificationCommand(TChessboard& shown, bool bPartial);

// ---- Generation ----
// Computes the data of the shown board's type (White to move: 0 no mate, n mate in n moves)
// from the data of the types one capture or promotion away, which must exist, writes the file
// whole (nothing on a stop or a failure) and has the container load it anew. One thread per
// core when threadCount is 0; 0 when written, with the result line in report. The caller's
// thread waits, pumping the window's messages.
int GeneratePrecalculatedData(TChessboard& shown, unsigned threadCount = 0, std::string* report = nullptr);
// The command around it: asks first, the engine running, the result in a box.
void RunPrecalcGenerationCommand(TChessboard& shown);
// The longest mate of the last type generated, in moves.
extern std::atomic<uint16_t> g_nGeneratedLongestMate;

// ---- Information tools ----
void ShowGlobalRegisterStatus();
// Walks the standard types of 3 to 7 men, lists those without data and, with bVerify,
// verifies each type that has data (from the start board's type on, when one is given).
void SurveyPrecalculatedData(TChessboard& shown, bool bVerify, const TChessboard* pStartBoard);
void ShowPositionInfo(TChessboard& shown);
// The nearest position of the type in the direction (+1 or -1) by index.
void GoToAdjacentPositionOfType(TChessboard& shown, int step);
void PastePositionByIndex(TChessboard& shown, const std::string& text);
// The men count and the stored mate of an edited position, in the status text.
void ShowGlobalRegisterInfo(TChessboard& board);
// The next (or previous) position of the type's longest mates.
void ShowMaxMatePosition(TChessboard& shown, bool bPrevious);

// The navigation state of ShowMaxMatePosition.
extern std::set<uint64_t> g_setMaxMateIndexes;
extern std::set<uint64_t>::iterator g_itMaxMateCursor;
extern TGlobalRegister* g_pMaxMateRegister;
extern int64_t g_nMaxMatePositionNumber;

// The next standard type name of n letters (letters non-decreasing in "QRBNPqrbnp" order, the
// pawn letters only with bPawns, the first letter white); false when there is none.
bool NextPositionTypeString(int n, char* text, bool bPawns);
// Types with which White cannot force mate, for which no data are expected.
bool IsPositionTypeWithoutData(const std::string& type);
