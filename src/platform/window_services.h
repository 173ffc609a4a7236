// The few main-window services the engine needs from its threads: a message box and an
// immediate repaint. The shell installs the real handlers when its window exists; until then
// a message box goes to the standard error stream and a repaint does nothing.
#pragma once

#include <string>

constexpr unsigned MESSAGE_BOX_OK = 0;
constexpr int MESSAGE_BOX_ANSWER_OK = 1;
// Yes/No questions and the icons, combined with the buttons by OR. Without a handler a question
// answers MESSAGE_BOX_ANSWER_OK, which is no Yes.
constexpr unsigned MESSAGE_BOX_OK_CANCEL = 0x1;
constexpr unsigned MESSAGE_BOX_YES_NO_CANCEL = 0x3;
constexpr unsigned MESSAGE_BOX_YES_NO = 0x4;
constexpr unsigned MESSAGE_BOX_ICON_ERROR = 0x10;
constexpr unsigned MESSAGE_BOX_ICON_QUESTION = 0x20;
constexpr unsigned MESSAGE_BOX_ICON_WARNING = 0x30;
constexpr unsigned MESSAGE_BOX_ICON_INFORMATION = 0x40;
constexpr int MESSAGE_BOX_ANSWER_YES = 6;
constexpr int MESSAGE_BOX_ANSWER_NO = 7;
constexpr int MESSAGE_BOX_ANSWER_CANCEL = 2;

// Shows a modal box without an owner window on the calling thread; returns the button pressed.
using TMessageBoxHandler = int (*)(const std::string& text, const std::string& caption, unsigned buttons);
// Invalidates the main window and paints it at once.
using TRepaintHandler = void (*)();

// Installs the handler (null restores the standard-error one); returns the previous one.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);
void SetMainWindowRepaintHandler(TRepaintHandler handler);

// The refresh of menus, tool-tip texts and check marks after a change of what is shown or runs.
using TMenuRefreshHandler = void (*)();
// Sets the main window's big and small icons (and the notification-area icon when it exists)
// to the icon resources named; 0 leaves that icon as it is.
using TWindowIconHandler = void (*)(int bigIcon, int smallIcon);
// Starts a timer of the main window with the id (milliseconds > 0) or kills it (0).
using TWindowTimerHandler = void (*)(unsigned id, unsigned milliseconds);
// Dispatches the main window's queued messages (used on the window's thread while it waits).
using TMessagePumpHandler = void (*)();

void SetMenuRefreshHandler(TMenuRefreshHandler handler);
void SetWindowIconHandler(TWindowIconHandler handler);
void SetWindowTimerHandler(TWindowTimerHandler handler);
void SetMessagePumpHandler(TMessagePumpHandler handler);

void RefreshMenusAndButtons();
void SetMainWindowIcons(int bigIcon, int smallIcon);
void SetMainWindowTimer(unsigned id, unsigned milliseconds);
void PumpMainWindowMessages();

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned buttons = MESSAGE_BOX_OK);
// True when the main window exists.
bool MainWindowExists();
void RepaintMainWindow();
