// The window tests run inside the program's event loop in a real X server (xvfb-run): the test
// program's wxApp starts the tests from its first event, and the helpers here let the event
// loop run while a test waits.
#pragma once

#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/program_startup.h"
#include "ui/window_state.h"

#include <wx/app.h>
#include "board/text_utils.h"

#include <wx/bitmap.h>
#include <wx/snglinst.h>
#include <wx/utils.h>
#include <wx/image.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

// Lets the event loop run for the given time.
void PumpFor(int milliseconds);
// Lets the event loop run until pred holds; false after the timeout.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMilliseconds = 10000);

// Message boxes that the window asked for, answered by the test's hook.
struct TShownBox {
    std::wstring m_sText;
    std::wstring m_sCaption;
    unsigned m_nButtons;
    wxWindow* m_pOwner = nullptr; // recorded by the usual hook
};
extern std::vector<TShownBox> g_vShownBoxes;
// The answer the hook gives to the next boxes (OK = 1, Yes = 6, No = 7).
extern int g_nBoxAnswer;

// File dialogs that the window asked for, answered by the test's hook with g_sFileDialogAnswer
// (empty: cancelled).
struct TShownFileDialog {
    bool m_bSave;
    std::wstring m_sFilter;
};
extern std::vector<TShownFileDialog> g_vFileDialogs;
extern std::wstring g_sFileDialogAnswer;
// The hook answers the dialogs (the default); off, the real dialogs open.
void UseTestFileDialogs(bool bOn);
// Forgets the boxes and file dialogs shown so far; boxes are answered OK, file dialogs cancelled.
void ForgetShownDialogs();
// The usual message-box hook: each box is recorded in g_vShownBoxes and answered g_nBoxAnswer.
// Every test starts with it, with no boxes or file dialogs of the test before and no window
// (one that a test left open, as a failed ASSERT does, is closed when the test ends).
void UseTestMessageBoxes();

// The working directory of the run (a fresh temporary folder) and files in it.
std::string TestDirectory();
// The program log in the user's folder of the program (a temporary folder in the tests).
std::string ProgramLogPath();
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);

// Starts the program window on the file (empty: the default file) and waits until it is shown.
TMainWindow* OpenWindow(const std::wstring& path);
// Closes the window as the user would and ends the program's run.
void CloseWindow();

// A real key press (wxMOD_ flags) to the focused window; returns when the window has taken it.
void PressKey(int keyCode, int modifiers = 0);
// Chooses the menu-bar item of the command as the user does by keyboard: F10 opens the menu bar,
// Right or Left walks to the item's menu (Right into a submenu), Down or Up to the item, Return
// chooses it. Returns once the window has carried the command out; false, with a test failure,
// when the item is missing or stays disabled or the walk did not get there.
bool ChooseMenuCommand(int id);
// What a modal dialog closed by a real Escape was: whether one came (and was a file dialog), its
// title, and whether the key failed so that it had to be ended by hand.
struct TEscapedDialog {
    bool m_bShown = false;
    bool m_bFileDialog = false;
    wxString m_sTitle;
    bool m_bForced = false;
};
// Runs open, which opens a modal dialog. The dialog runs its own loop: a hook sees it come and a
// timer inside that loop presses a real Escape after escapeAfterTicks tenths of a second, ending
// the dialog by hand only should the key not close it within six seconds.
TEscapedDialog CloseDialogByEscape(const std::function<void()>& open, int escapeAfterTicks = 3);
// The same with another real key (Return: the dialog's default button).
TEscapedDialog CloseDialogByKey(const std::function<void()>& open, int keyCode, int keyAfterTicks = 3);
// A real click (wxMOUSE_BTN_) at a client point; returns when the window has taken the release.
void ClickInWindow(const wxPoint& client, int button = 1);
// A real drag with the left button from one client point to another, through their midpoint;
// returns when the window has taken the release.
void DragInWindow(const wxPoint& from, const wxPoint& to);
// What a popup opened by a real right click offered and whether its item was chosen.
struct TPopupChoice {
    bool m_bOpened = false;
    std::set<int> m_setEnabled; // the items that could be chosen when it opened
    bool m_bChosen = false;
};
// A real right click at the client point opens a popup; a timer inside the popup's loop walks
// it with Down until the item id is highlighted and chooses it by Return, or closes the popup by
// Escape (id wxID_NONE, or a disabled item). Returns once the popup is gone and its command done.
TPopupChoice ChoosePopupMenuItem(const wxPoint& client, int id);
// A point of the description line in the header as painted last (a click there opens its editor).
wxPoint DescriptionPoint();
// Points of the window's tool buttons.
inline const wxPoint SET_UP_TOOL(417, 450);        // set-up mode on or off ("Set" / "OK")
inline const wxPoint MOVE_BACK_BUTTON(444, 109);   // "<<"
inline const wxPoint REDO_MOVE_BUTTON(478, 110);   // ">>"
// The upper half of the stipulation arrows, as painted last.
wxPoint StipulationUpArrow();
// The upper half of the thread-peek button (shown while solving): the next thread.
inline const wxPoint NEXT_PEEKED_THREAD(THREAD_PEEK_LEFT + 4, THREAD_PEEK_TOP + 2);
// What the screen shows of the window's client area.
wxImage TakeScreenshot();
// A solving thread's line of one move, Ra1-a8 from the shown position with the rook on a1, as
// the progress area shows it, and the mouse on that move: true once the window peeks it.
bool HoverPeekedRookMove();
// The client point of the middle of a field (a1 = 0) as the board is shown now.
wxPoint FieldCentre(int field);
