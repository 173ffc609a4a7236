#include "solving/program_log.h"

#include "board/chessboard.h"
#include "platform/safe_file.h"
#include "platform/user_folders.h"

#include <ctime>
#include <unistd.h>

std::string g_sGuiLogPath;

namespace {

// The format filled with the argument in place of its first "%s" ("%%" is a percent sign);
// the caller's text is never read as a format.
std::string FillFormat(const char* format, const char* argument)
{
    std::string out;
    bool bFilled = false;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else if (argument && !bFilled && p[0] == '%' && p[1] == 's') {
            out += argument;
            bFilled = true;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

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
        std::string(time) + ", " + std::to_string(::getpid()) + ": " + FillFormat(format, argument);
    AppendLineToFile(g_sGuiLogPath.empty() ? GetUserDataFolder() + "/dorazEZU.log" : g_sGuiLogPath, line);
}

void TChessboard::LogSolveResult(const char* resultFormat, const char* text, bool bAllSolutions) const
{
    std::string placement;
    GetFEN(placement, true);
    std::string message = placement + " #" + std::to_string(m_shPliesLeft / 2 + 1) +
                          (bAllSolutions ? " (AllSolutions) " : "") + ": " + FillFormat(resultFormat, text ? text : "");
    // The whole message is the format of the log line, so '%' in it must stay literal.
    std::string escaped;
    for (char c : message)
        escaped += c == '%' ? std::string("%%") : std::string(1, c);
    WriteGUILog(escaped.c_str());
}
