// The main window: a frame that draws the board, the palette, the moves panel and the
// progress area itself, hit-tests every click, and dispatches the commands of its menus and
// accelerators by id.
#pragma once

#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include "problems/variant.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class wxCheckBox;
class wxComboBox;
class wxDC;
class TChessProblem;
class TChessboard;
class TChessProblemCollection;
class wxMenuBar;

class TMainWindow : public wxFrame {
public:
    TMainWindow();
    ~TMainWindow() override;

    // The menu bar, put in when the start-up has read the problem file (the Help menu's extra
    // item depends on the keys held at that moment).
    void InstallMenus();
    // Carries out a command of the menus, the accelerators or the popups.
    void ExecuteCommand(int id);
    // The per-problem one-second clock timers.
    void SetClockTimer(uint32_t problemNumber, bool bOn);

    // Mouse releases handled so far (left, middle and right button).
    uint64_t GetHandledReleases() const { return m_nHandledReleases; }
    // The cursor the window shows now: the drag cursor while a figure is dragged, the hand over
    // a link, else the arrow.
    wxStockCursor GetShownCursor() const { return m_eShownCursor; }
    // Key presses (other than the modifier keys) that reached the window so far.
    uint64_t GetHandledKeys() const { return m_nHandledKeys; }

    // Draws the whole client area into dc (the paint handler and screenshots).
    void DrawClientArea(wxDC& dc);
    // Every control has a fixed place: a frame would stretch a sole visible control over its
    // whole client area at each resize.
    bool Layout() override { return true; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMiddleUp(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnFilePollTimer(wxTimerEvent& event);
    void OnClockTimer(wxTimerEvent& event);
    // The manual engine control popup of a move of the line under analysis.
    void ShowThreadPeekMenu(const wxPoint& point);
    // The cursor for the point, after the drag state changed or the mouse moved.
    void ShowCursorAt(const wxPoint& point);

    wxTimer m_FilePollTimer;
    uint64_t m_nHandledReleases = 0;
    uint64_t m_nHandledKeys = 0;
    wxStockCursor m_eShownCursor = wxCURSOR_ARROW;
    wxCheckBox* m_pShowPliesLeft = nullptr;
    std::wstring m_sToolTip; // the tip of the area under the mouse
    std::map<int, std::unique_ptr<wxTimer>> m_mapClockTimers; // timer id -> timer
};

wxMenuBar* CreateMainMenuBar();
// Links of a problem's description open only as http or https addresses without blanks or
// control characters; anything else (file:, javascript:, a program path) is refused.
bool IsOpenableLink(const std::string& address);
// Opens the address in the default browser when it is openable; false otherwise.
bool OpenLink(const std::string& address);
// A board line (file or rank 0-7) as the screen shows it: mirrored while the board is turned.
int ToScreenLine(int line);
// The painted square of a field (file, rank 0-7) and its repaint without erasing.
wxRect BoardFieldScreenRect(int file, int rank);
void InvalidateBoardField(int file, int rank);
// The clipboard's text (UTF-8); empty, after a note to the user, when the clipboard cannot be
// opened or holds no text.
std::string GetClipboardText();
// Enlarges the progress area (bToggle) or brings the window to the size its area needs.
void ToggleProgressAreaSize(bool bToggle);
// The tool tip of the drawn area at a client point, in the interface language; empty where the
// area shows no tip now.
std::wstring ToolTipTextAt(int x, int y);
// The tool tip of the remaining-moves check box, in the same form.
std::wstring RemainingMovesBoxToolTip();
// The lines of the set-up help box as painted last (the text wrapped to the box); empty when the
// last painting showed no box.
std::vector<std::wstring> SetupHelpLinesDrawn();
// The address of the description link drawn at the client point; empty where there is none.
std::string DescriptionLinkAt(int x, int y);
// The hint drawn in place of an empty description.
std::wstring DescriptionHintText();
// Opens the description link drawn at the client point; false when there is none.
bool OpenDescriptionLinkAt(int x, int y);
std::wstring MenuLabelForToolkit(const std::wstring& text);
int PriorityItemOfNiceness(int niceness);

// ---- Shown problem (shown_problem.cpp) ----
// Records the shown problem as saved, for IsCurrentProblemModified; bNew: the shown problem is
// new and was never saved (g_bSavedStateIsNew), so that discarding its changes removes it.
void SnapshotCurrentProblem(bool bNew = false);
extern bool g_bSavedStateIsNew;
bool IsCurrentProblemModified();
// Gives the main variant of the shown problem's saved state the name of the language.
void RenameSavedMainVariant(int languageId);
// Puts the saved state back into the shown problem; a new, never-saved problem is removed and
// the problem with the highest number shown instead (true then).
bool RevertCurrentProblemChanges();
// Opens a problem file as the File commands do: asks to stop every solve and waits for them,
// asks to save the shown problem's changes, then reads the file and makes it the open
// collection once it has loaded whole. An empty path asks for one (bNewFile: the save dialog,
// and the file is created with one sample problem, its replacement asked for when it exists).
// After a read error the open collection stays; at start, when none is open, one problem 1
// with the kings on e1 and e8, #2, without a file name stands in. bCreateIfMissing creates a
// missing file with the sample problem. Returns false when nothing was opened.
bool OpenProblemFile(const std::wstring& path, bool bCreateIfMissing, bool bNewFile = false);
// The second half of opening: the problems read from the path (or the error of reading it) become
// the open file. On the GUI thread.
bool InstallProblemFile(const std::wstring& path, TChessProblemCollection&& collection, const std::wstring& error);
// When anything is being solved (or a regression test runs): asks to stop it all and waits,
// keeping the window's events flowing, until every solving thread has ended; false when the
// user declined. Whatever frees or replaces problems asks this first.
bool AskToStopAllSolvingAndWait();
// The text of the error an action throws (a chess exception, a narrow or wide text, a standard
// exception); empty when it throws nothing.
std::wstring ErrorText(const std::function<void()>& action);
// The default problem file "myChessProblems.cp" in the user's folder of the program, and the
// sample problems that come with the program.
std::wstring GetDefaultProblemFilePath();
std::wstring GetSampleProblemFilePath();
// Reads the open file again after a change by another program.
void ReloadProblemFile();
// The main loop's poll of the open file (a no-op while anything is being solved).
void CheckProblemFileChange();
// Goes to another problem: by number, or the next (nTarget >= 0) or previous (< 0) one; the
// previous of the first is the last, the next of the last offers a new problem.
// bAddToHistory: the problem shown is added to the problem history; bClearStatus goes to the
// main-variant replay.
void GoToProblem(int32_t nTarget, bool bByNumber, bool bAddToHistory = true, bool bClearStatus = true);
// Appends a new problem (kings on e1 and e8, #2, never saved) and shows it.
void CreateNewProblem();
// The problems visited, in order, and the entry of the shown one (-1: empty).
extern std::vector<int32_t> g_vProblemHistory;
extern int32_t g_nProblemHistoryCursor;
void AddToProblemHistory(int32_t number);
// Removes every entry of the number; the cursor keeps to the entry it was on.
void RemoveFromProblemHistory(int32_t number);
// Back and forward in the problem history (commands 167 and 168).
void GoBackInProblemHistory();
void GoForwardInProblemHistory();
// The highest problem number of the open collection, -1 when it is empty.
int GetLastProblemNumber();
void AppendUsageHint(std::wstring& text);
// "The opened file contains N chess problem(s)" and the usage hint: the status after an open or reload.
std::wstring GetOpenedFileStatusText(size_t count);

// ---- Regression tests (regression_tests.cpp) ----
// Commands 184 and 215 (bQuick: 64 seconds per solve): refuses while anything is solved, asks
// about the mirror images, keeps the old log as "RegressionTest.log.BAK" and starts the test.
void StartRegressionTest(bool bQuick);
// Renames "RegressionTest.log" to "RegressionTest.log.BAK" (three retries after a failure).
void RotateRegressionLog();
// Ends the test (the running solve is stopped by the caller) and waits for its thread.
void StopRegressionTestAndWait();
void JoinRegressionTestThread();

// ---- Problem file commands (problem_file_commands.cpp) ----
// The save question of the shown problem's changes: 0 go on, 1 stay, -1 a new problem was
// discarded. bNoDiscard offers only OK/Cancel (a solve of the problem goes on). bLeavesFile: the
// caller drops the open file's problems (close, open), so changes kept unwritten at the
// duplicate-position question keep it where it is (1).
int8_t AskToSaveProblemChanges(bool bNoDiscard, bool bLeavesFile = false);
// Writes the collection to its problem file (safely: the old file stays until the new one is
// whole); asks first when the shown problem's position is another problem's too (No: true,
// nothing written; Cancel: false, nothing written, and the save question of a close or a
// navigation then stays), and asks for a name when the file has none. False after an error,
// which has been shown with the file and the reason, or when the name was not given.
bool SaveProblemFile();
// Asks for a name and writes the file under it; false when nothing was written.
bool SaveProblemFileAs();
void CreateNewProblemFile();
// "number. #moves description" of the first other problem with the same start fields; empty
// when there is none.
std::wstring FindProblemWithSamePosition(uint32_t number);
// The file dialogs of an extension (a leading dot is skipped); empty when cancelled.
std::wstring ShowOpenFileDialog(const std::wstring& extension);
std::wstring ShowSaveFileDialog(const std::wstring& extension);
// The one filter entry of the dialogs: "CP Files (*.cp)" with the pattern "*.cp" for "cp".
std::wstring FormatFileDialogFilter(const std::wstring& extension);
// Tests answer the file dialogs through this hook (bSave, the filter) instead of a modal dialog.
using TFileDialogHook = std::function<std::wstring(bool bSave, const std::wstring& filter)>;
void SetFileDialogHook(TFileDialogHook hook);
// "Velmora - Zerur Areduzidud", followed by " - " and the path when there is one.
void SetProblemFileWindowTitle(const std::wstring& path);

// The problem whose position was last made the shown one (another one: its tablebase answers
// are read).
extern std::atomic<TChessProblem*> g_pLastShownProblem;
// The moves panel shows the tab "Position details" instead of "Moves made so far"; the tabs exist
// only while the shown position has details. Problem navigation clears it.
extern bool g_bShowPositionDetails;
// Completion of a tablebase query for a shown board (any thread): repaints when an answer
// arrived for the position shown.
void OnTablebaseAnswerArrived(const char* key, uint8_t status);
// Asks the online tablebase about the board on a thread of its own; the answer comes to
// OnTablebaseAnswerArrived.
void StartTablebaseQuery(const TChessboard& board);

// The shown problem's start board was replaced by its solve (a forced thread count): the window
// shows the new one. Installed on the shown problem by ShowChessboardInWindow.
void OnCurrentProblemBoardReplaced(TChessProblem* problem, uint8_t forcedThreads);

// ---- Position editing (position_editing.cpp) ----
bool TogglePositionSetupMode();
void TakeBackMove(bool bClearStatus, bool bNoRepaint);
void RedoMove(bool bNoRepaint);
bool ChangeStipulation(int delta);

// ---- Undo and redo of problem edits (edit_undo.cpp) ----
// One recorded state of the shown problem.
struct TEditUndoSnapshot {
    int16_t m_shPlies = 1; // the stipulation made odd: ((plies + 1) / 2) x 2 - 1
    uint8_t m_cFields[64] = {};
    std::wstring m_sDescription;
    TVariantMap m_Variants;
    std::set<std::wstring> m_Tags;
};
// Always about the shown problem (most recent at the back); showing another one empties both.
extern std::deque<std::unique_ptr<TEditUndoSnapshot>> g_EditUndoStack;
extern std::deque<std::unique_ptr<TEditUndoSnapshot>> g_EditRedoStack;
// Every edit records the problem of the start board before it changes anything (bClearRedo:
// a new edit, the redo stack is emptied); a description or variants given are recorded in
// place of the problem's (the state before an editor's change).
void PushEditUndoSnapshot(TChessboard* start, bool bClearRedo, const std::wstring* description = nullptr,
                          const TVariantMap* variants = nullptr);
// An edit that was recorded failed: its snapshot goes.
void DiscardLastEditUndoSnapshot();
void ClearEditUndoStacks();
// Commands 208 and 209. While the problem is solved only a change of the description or the
// tags is taken back or made again (the solve reads the rest).
void UndoLastEdit();
void RedoLastEdit();
bool CanUndoWhileSolving();
bool CanRedoWhileSolving();

// The long text of the move that led to the board ("" at the start board).
std::string LastMoveLongText(const TChessboard& board);
// Takes back every move of the shown line into the redo list; then empties it when asked.
void TakeBackAllMoves(bool bClearRedoList, bool bClearStatus);
// A new problem of the collection without stipulation, at the initial position, in set-up mode.
void NewProblemFromInitialPosition();

// ---- Variants and tags (variants.cpp) ----
class TVariant;
// The presentation of a variant: 0 none, 1 running, 2 paused; a stop request ends it after the
// move in progress.
extern std::atomic<uint8_t> g_cVariantAnimationState;
extern std::atomic<bool> g_bStopVariantAnimation;
// Variant replays in progress.
extern std::atomic<int> g_nVariantReplays;
// Plays the variant from the start position of the shown problem: at once (bRewind: taken back
// again into the redo list) or presented move by move (on a presentation thread). False when a
// move of the variant is refused.
bool ReplayVariant(const TVariant& variant, bool bRewind, bool bAnimate, bool bClearStatus);
// The same for the main variant; without bForce only at the start position with no redo moves.
void ReplayMainVariant(bool bForce, bool bRewind, bool bAnimate, bool bClearStatus);
void PresentMainVariant();
void StopVariantPresentation();
// The line from the start position to the shown board, with the comments of stored variants.
void BuildVariantFromDisplayedLine(TVariant& variant);
// Stores the variant under its name (asking before a different one is replaced).
bool StoreVariant(const TVariant& variant);
void StoreMainVariant();
// The variant-name editor: 0 store as, 1 show, 2 present, 3 delete, 4 rename.
void OpenVariantEditor(uint8_t mode);
void CommitVariantEditor();
void CloseVariantEditor();
bool IsVariantEditorOpen();
// The variant that the shown moves (with the redo list) follow further than the main variant;
// empty when none does.
std::wstring FindVariantToRename();
// The rename editor of that variant.
void OpenRenameVariantEditor();
// The tag editor: insert a tag (a known one at once, a new one after a question) or delete one.
void OpenTagEditor(bool bDelete);
void CommitTagEditor();
void CloseTagEditor();
bool IsTagEditorOpen();
void ShowThreadsNote();
// The tags known are those of the open file: after a file is opened (or failed to open, when the
// reader had added tags of the failed file) they are collected anew.
void RecollectAllTags();
// The comment editor of a move of a stored variant: the last move played (command 176) in the
// main variant where the line follows it, else in the variant that follows it furthest. Every
// change is the comment at once; "]" is taken out.
void EditLastMoveComment();
// The move with index k of the shown line (0 the first; the redo moves follow the moves made)
// edits: a move of the main variant, else of the variant the line follows furthest; false, with
// the box that says so, for a move of no variant.
bool SelectCommentedMove(int k);
// A right click on a cell of the moves list: the menu that edits that move's comment. False when
// the point is on no cell of a listed move.
bool ShowMoveCommentMenu(int x, int y);
void OpenCommentEditor();
void UpdateCommentFromEditor();
// bAsIs: only the editor goes; the comment stays as typed, with no undo step.
void CloseCommentEditor(bool bCancel, bool bAsIs = false);
bool IsCommentEditorOpen();
// The window is going: its variant, tag and comment editors go with it.
void ForgetVariantAndTagEditors();

// ---- Inline editors (inline_editors.cpp) ----
// The problem-number editor: a combo box of the numbers (bList: with stipulation and
// description) over the problem number; Enter goes to the typed number.
void OpenProblemNumberEditor(bool bList);
void CommitProblemNumberEditor();
void CloseProblemNumberEditor();
bool IsProblemNumberEditorOpen();
// The combo box editor closes (close), while bMayClose holds, once the focus has left it for
// another control of the window or its list has closed without a choice; a message box is no
// leaving.
void CloseComboEditorWhenLeft(wxComboBox* editor, std::function<bool()> bMayClose, void (*close)());
// The description editor: every change is the problem's description at once; Enter keeps it
// (one undo step when it differs from before), Escape gives the old one back.
void OpenDescriptionEditor();
void UpdateDescriptionFromEditor();
// bAsIs: only the editor goes; the description stays as typed, with no undo step.
void CloseDescriptionEditor(bool bCancel, bool bAsIs = false);
bool IsDescriptionEditorOpen();
// The window is going: its child editors go with it.
void ForgetInlineEditors();
// Enter and Escape of the window's key handling; true when an editor took the key.
bool HandleEditorEnter();
bool HandleEditorEscape();
// The rectangles of the problem number and the description as last painted.
bool IsPointOnProblemNumber(int x, int y);
bool IsPointOnDescription(int x, int y);
void SetProblemNumberRect(int left, int top, int right, int bottom);
void SetDescriptionRect(int left, int top, int right, int bottom);
// The stipulation arrows and the thread-peek icon as last painted; the icon's rectangle is
// empty while it is not drawn.
struct TRect;
const TRect& StipulationArrowsRect();
const TRect& ThreadPeekIconRect();

// ---- Solving commands (solving_commands.cpp) ----
// Hands the Ctrl+Shift state to the precalculated-data loaders (the dump of unpacked data);
// called where the window starts work that may load such data.
void NoteUnpackedDumpKeys();
void StartSolving(bool bAllSolutions);
// Set while the start of a main solve empties the problem's temporary register.
extern std::atomic<bool> g_bClearingRegisterOnStart;
// The solving threads' request for the next solve of the main-line replay: run on the window's
// thread once the requesting thread has ended, unless the replay was stopped meanwhile.
void RequestStartSolvingInWindow(bool bAllSolutions);
void StopSolving();
void PauseSolving(bool bOneThread);
void ResumeSolving();
void RequestSkipMove(uint16_t depth, int16_t thread, uint8_t action);
bool ConfirmQuitWhileSolving();
bool CanCloseProgram();
void StopAllSolving();
// Stops every solve and waits, keeping the window's events flowing, until their threads ended.
void StopAllSolvingAndWait();
// The stack of the thread of a main solve or a played move: 2048 bytes per ply of the largest
// odd stipulation not above the problem's, at least 1 MiB.
std::size_t StackSizeForStipulation(uint16_t plies);
// Solving threads that have not ended yet (for one problem, or all with -1).
int CountRunningSolvingThreads(int64_t problemNumber);
class TChessProblem;
// The problem and the request of the main solve being started; its thread takes them over.
constexpr uint16_t SKIP_DEPTH_ROOT = 599;
