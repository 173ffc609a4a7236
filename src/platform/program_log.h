// The program log "dorazEZU.log" in the user's folder of the program: one line per event, the
// local time and the process id in front.
#pragma once

#include <string>

// The log's path, set by the start-up; while empty, "dorazEZU.log" in the user's folder.
extern std::string g_sGuiLogPath;

// Appends "YYYY-mm-dd HH:MM:SS, pid: " and the message: the format with its first "%s" replaced
// by the argument (the format alone without one). The line is written whole or not at all; a
// log that cannot be opened loses it silently.
void WriteGUILog(const char* format, const char* argument = nullptr);

// The format filled with the argument in place of its first "%s" ("%%" is a percent sign);
// the caller's text is never read as a format.
std::string FillLogFormat(const char* format, const char* argument);
