// The few main-window services the engine needs from its threads: a message box and an
// immediate repaint. The shell installs the real handlers when its window exists; until then
// a message box goes to the standard error stream and a repaint does nothing.
#pragma once

#include <string>

constexpr unsigned MESSAGE_BOX_OK = 0;
constexpr int MESSAGE_BOX_ANSWER_OK = 1;
// Yes/No questions and the icons, combined with the buttons by OR. Without a handler a question
// answers MESSAGE_BOX_ANSWER_OK, which is no Yes.
constexpr unsigned MESSAGE_BOX_YES_NO = 0x4;
constexpr unsigned MESSAGE_BOX_ICON_QUESTION = 0x20;
constexpr unsigned MESSAGE_BOX_ICON_WARNING = 0x30;
constexpr unsigned MESSAGE_BOX_ICON_INFORMATION = 0x40;
constexpr int MESSAGE_BOX_ANSWER_YES = 6;
constexpr int MESSAGE_BOX_ANSWER_NO = 7;

// Shows a modal box without an owner window on the calling thread; returns the button pressed.
using TMessageBoxHandler = int (*)(const std::string& text, const std::string& caption, unsigned buttons);
// Invalidates the main window and paints it at once.
using TRepaintHandler = void (*)();

// Installs the handler (null restores the standard-error one); returns the previous one.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);
void SetMainWindowRepaintHandler(TRepaintHandler handler);

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned buttons = MESSAGE_BOX_OK);
// True when the main window exists.
bool MainWindowExists();
void RepaintMainWindow();
