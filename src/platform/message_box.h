// Messages for the user from code below the user interface. The shell installs a handler that
// shows a message box; without one the text goes to standard error.
#pragma once

#include <string>

using MessageBoxHandler = void (*)(const std::string& caption, const std::string& text);

// Installs the handler (null restores the standard-error one); returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// A box with no owner window and an OK button.
void ShowMessageBox(const std::string& caption, const std::string& text);
