// State and services of the program window shared by its parts (start-up, menus, painting,
// mouse, solving commands, dialogs). Everything here lives on the GUI thread unless a comment
// says otherwise.
#pragma once

#include "board/chessboard.h"
#include "platform/critical_section.h"
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "search/passes/progress_report.h"
#include "search/passes/solving_pass.h"
#include "solving/program_log.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_thread.h"
#include "solving/solving_window.h"
#include "tablebase/lichess_cache.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class wxFrame;
class wxWindow;
class TChessProblem;

// ---- Process and start-up ----
// g_bSecondInstance: tablebase/lichess_cache.h.
// The window is closing: solving threads that end write their log line and show nothing more.
extern std::atomic<bool> g_bProgramClosing;
// The main-line replay of the solve commands: 0 off, 1 running (the key's main line is played
// after each solve), 2 paused.
extern std::atomic<uint8_t> g_cMainLineReplayState;
extern std::wstring g_sProgramDirectory;  // the user's folder of the program's own files
extern std::wstring g_sProgramPath;       // the program's own file
// Written on the GUI thread; solving threads read both (relaxed) to decide whether to post.
extern std::atomic<bool> g_bStartupDone;      // menus installed; refreshes do something from now on
extern bool g_bToolTipsRefreshed;             // the tips took their texts from the menu state once
extern std::atomic<wxFrame*> g_pMainWindow;   // null while no window exists

// The lock of what the window shows: the shown board, the status text, the current line.
// Lock order: g_csDisplay, then g_csProgressTexts.

// The regression test's thread runs (from its start command until its last step).
extern std::atomic<bool> g_bRegressionThreadActive;

// ---- Board interaction (GUI thread) ----
extern int8_t g_cDragSourceField;
extern std::atomic<int8_t> g_cHighlightedField; // solving threads clear it when they change the board
extern int8_t g_cDragTargetField;
extern bool g_bDragTargetIllegal;
extern bool g_bDragShowsPromotion;
extern uint8_t g_cFigureInHand;
extern bool g_bPositionAccepted; // 0 while the start position is open for set-up
extern bool g_bBoardFlipped;
// A button was released in the tool corner: the solve reads the stored results first.
extern std::atomic<bool> g_bToolCornerHover;
// The field drawn highlighted (255 none) and the flag set while a move is shown on the board
// (mouse and navigation wait); solving threads set both through their window handlers.
extern std::atomic<uint8_t> g_cMarkedField;
extern std::atomic<bool> g_bBoardMoveInProgress;
// The worker slot whose reports the progress area follows (-1: all threads) and the thread
// number that last reported under it; the progress callback reads them on solving threads,
// and every solve starts with -1.
extern std::atomic<int16_t> g_nPeekedThread;
extern std::atomic<int16_t> g_nPeekedThreadNumber;
extern bool g_bProgressAreaEnlarged;
// Painting saw the header text taller than at 100 % display scaling; the question about it is
// asked once a run (and never again once dismissed in the settings file).
extern bool g_bNonStandardScaling;
extern bool g_bScalingQuestionAsked;
// The line under analysis is numbered by the plies left instead of the move numbers (the check
// box beside the progress area, shown while solving).
extern std::atomic<bool> g_bShowRemainingMoves;
constexpr int ID_SHOW_PLIES_LEFT = 502;
// How much lower the bottom of the enlarged progress area lies (by the shown stipulation).
int ProgressAreaExtraHeight();

// ---- Status text and progress snapshot (under g_csDisplay) ----
extern std::wstring g_sDisplayedSolutionsText;
extern uint8_t g_cDisplayedRelaxationStep;
// The last progress report the window took: the area draws it and the hit tests read its line
// (the drawing fills in the line's rectangles). Only a copy: no worker's board or context.
extern TProgressReport g_DisplayedProgress;

// ---- Window geometry (client coordinates) ----
constexpr int BOARD_LEFT = 0;
constexpr int BOARD_TOP = 31;
constexpr int BOARD_BOTTOM = 430; // inclusive
constexpr int FIELD_SIZE = 50;
constexpr int PALETTE_LEFT = 430;
constexpr int PALETTE_TOP = 30;
constexpr int PALETTE_RIGHT = 623;
constexpr int PALETTE_BOTTOM = 95;
// The palette as drawn: columns of 32 pixels, White's row at y 30 and Black's at y 57, 28 high.
constexpr int PALETTE_COLUMN_WIDTH = 32, PALETTE_ROW_HEIGHT = 28, PALETTE_BLACK_ROW_TOP = 57;
constexpr int MAIN_WINDOW_WIDTH = 640;
constexpr int MAIN_WINDOW_HEIGHT = 557;
// The client area of the 640 x 557 window without the frame and the menu bar.
constexpr int MAIN_CLIENT_HEIGHT = 520;
// The window while the start-up reads the problem file, and its repaint meanwhile.
constexpr int STARTUP_WINDOW_WIDTH = 200;
constexpr int STARTUP_WINDOW_HEIGHT = 80;
constexpr int STARTUP_REPAINT_MILLISECONDS = 250;

// Laid-out buttons.
constexpr int THREAD_COUNT_LEFT = 562, THREAD_COUNT_RIGHT = 589, THREAD_COUNT_TOP = 93, THREAD_COUNT_BOTTOM = 125;
// The stipulation arrows follow the header text (their rectangle is the one last painted).
constexpr int STIPULATION_ARROWS_WIDTH = 22, STIPULATION_ARROWS_HEIGHT = 30;
constexpr int TAG_BUTTON_LEFT = 498, TAG_BUTTON_TOP = 93, TAG_BUTTON_RIGHT = 530, TAG_BUTTON_BOTTOM = 125;
// The start button's face and its hit rectangle (the upper 31 rows); the temporary-register
// counts are drawn over the face's lower part.
constexpr int START_BUTTON_LEFT = 0, START_BUTTON_TOP = 463, START_BUTTON_WIDTH = 51, START_BUTTON_HEIGHT = 39;
constexpr int START_BUTTON_HIT_HEIGHT = 31;
constexpr int OPTIONS_BUTTON_LEFT = 532, OPTIONS_BUTTON_TOP = 95, OPTIONS_BUTTON_WIDTH = 28, OPTIONS_BUTTON_HEIGHT = 26;
constexpr int REGISTER_COUNTS_LEFT = 1, REGISTER_COUNTS_TOP = 492;
// The number of levels on the thread-count button (colours 0x00BBGGRR).
constexpr uint32_t THREAD_LEVELS_FIT_COLOUR = 0x00FF00, THREAD_LEVELS_LOGICAL_COLOUR = 0x226DDB, THREAD_LEVELS_OVER_COLOUR = 0x0000FF;
// The thread-peek icon (10 x 11) and its label beside it.
constexpr int THREAD_PEEK_LEFT = 610, THREAD_PEEK_TOP = 480, THREAD_PEEK_RIGHT = 619, THREAD_PEEK_BOTTOM = 490;
constexpr int THREAD_PEEK_LABEL_LEFT = 620, THREAD_PEEK_LABEL_TOP = 477, THREAD_PEEK_LABEL_WIDTH = 25, THREAD_PEEK_LABEL_HEIGHT = 20;

// Field colours of the board.
constexpr unsigned char LIGHT_FIELD_RGB[3] = {238, 220, 180};
constexpr unsigned char DARK_FIELD_RGB[3] = {181, 135, 99};
// The frames of the marked move's fields: while setting up, a legal move, an illegal one.
constexpr unsigned char MARK_SETUP_RGB[3] = {0, 150, 0};
constexpr unsigned char MARK_LEGAL_RGB[3] = {0, 0, 242};
constexpr unsigned char MARK_ILLEGAL_RGB[3] = {255, 0, 0};
// The frame of the figure chosen in the palette, and the frames of the top and bottom bars.
constexpr unsigned char PALETTE_CHOICE_RGB[3] = {255, 0, 0};
constexpr unsigned char BAR_FRAME_RGB[3] = {150, 150, 150};

// ---- Window services ----
// The shown problem (the collection entry g_itCurrentProblem) or null.
TChessProblem* GetCurrentProblem();
// Makes the board the shown one (g_pDisplayedChessboard and the problem's current board),
// refreshes menus and buttons and repaints unless told not to.
// The window's ShowChessboard (installed as the solving threads' handler).
void ShowChessboardInWindow(TChessboard* board, bool bClearSolveStarting, bool bNoRepaint);
// What the window draws and tests of the shown board, copied under g_csDisplay: a solving
// thread may replace and free the shown board (a new start board for another thread count) at
// any time, so the window's thread never reads the board itself outside that lock.
struct TShownBoardCopy {
    uint8_t m_cFields[64] = {};
    uint16_t m_shPliesLeft = 0;
    uint16_t m_shPliesAtRoot = 0;
    bool m_bStartBoard = false; // the problem's start board is shown
    bool m_bRedoMoves = false;  // the problem's redo list is not empty

    bool IsWhiteToMove() const { return (m_shPliesLeft & 1) != 0; }
};
// Copies the shown board of the problem; false when no board is shown.
bool CopyShownBoard(const TChessProblem& problem, TShownBoardCopy& out);
// The shown board's address, read under g_csDisplay. The window's thread reads the board itself
// outside the lock only while the shown problem is not being solved.
TChessboard* GetShownBoard();
// Invalidates the whole main window; callable from any thread (posted from other threads).
void InvalidateMainWindow();
// Runs fn on the GUI thread: at once on it, else posted.
void RunOnGuiThread(std::function<void()> fn);
bool IsGuiThread();
// Handles the window's pending events until pred holds (the GUI-side wait that keeps the
// event loop running); on another thread it only sleeps between the tests.
void PumpMessagesUntil(const std::function<bool()>& pred, int pauseMilliseconds = 5);
// A box over the main window in the user-interface language's caption; any thread.
int ShowWindowMessageBox(const std::wstring& text, const std::wstring& caption, unsigned buttons);
// The same box over one of the window's dialogs; GUI thread only.
int ShowMessageBoxOver(wxWindow* owner, const std::wstring& text, const std::wstring& caption, unsigned buttons);
// The captions by language.
std::wstring InformationCaption();
std::wstring QuestionCaption();
std::wstring WarningCaption();
std::wstring ErrorCaption();
// Picks one of three literal texts by LanguageId (0 Polish, 2 Ukrainian, else English).
std::wstring Tr(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian);

// Tests answer the window's message boxes through this hook instead of a modal dialog; it
// gets the text, the caption and the buttons and returns the button pressed.
using TMessageBoxHook = std::function<int(const std::wstring&, const std::wstring&, unsigned)>;
void SetMessageBoxHook(TMessageBoxHook hook);
// The window that owns the box being shown (the main window unless a dialog asked), for a hook.
wxWindow* MessageBoxOwner();

// Connects the engine's message-box and repaint hooks of the platform layer to the window.
void InstallWindowServices();
void RemoveWindowServices();

// ---- Menus (menus.cpp) ----
void BuildLocalizedMenus();
// The skip command of the Advanced menu in the language in force, offered only with manual
// engine control on; the state table of the next refresh sets it again.
void LocalizeThreadPeekMenu();
void UpdateMenusAndButtons();
// The text the main menu shows for a command id, without the accelerator part; empty when the
// id is no item of the menus.
std::wstring GetMenuItemText(int id);
bool IsMenuItemEnabled(int id);
bool IsMenuItemChecked(int id);
std::wstring GetMenuBarTitle(int position);
