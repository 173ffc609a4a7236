/*
 * Builds a log line from the local time, the process id and the filled message, and hands it to
 * the line appender.
 */
#include "platform/program_log.h"

#include "platform/safe_file.h"
#include "platform/user_folders.h"

#include <ctime>
#include <unistd.h>

std::string g_sGuiLogPath;

std::string FillLogFormat(const char* format, const char* argument)
{
    std::string out;
    bool bFilled = false;
    for (const char* p = format; *p; ++p) {
        // Tested before "%s", so "%%s" comes out as "%s" and does not take the argument.
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else if (argument && !bFilled && p[0] == '%' && p[1] == 's') {
            // The argument is copied unscanned, and a second "%s" stays as it is: "%s, %s" with
            // "a" gives "a, %s".
            out += argument;
            bFilled = true;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void WriteGUILog(const char* format, const char* argument)
{
    if (!format)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char time[128];
    if (std::strftime(time, sizeof(time), "%Y-%m-%d %H:%M:%S", &local) == 0)
        time[0] = 0;
    const std::string line =
        std::string(time) + ", " + std::to_string(::getpid()) + ": " + FillLogFormat(format, argument);
    AppendLineToFile(g_sGuiLogPath.empty() ? GetUserDataFolder() + "/dorazEZU.log" : g_sGuiLogPath, line);
}
