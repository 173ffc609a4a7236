#include "solving/program_log.h"

#include "board/chessboard.h"
#include "platform/user_folders.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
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

// One write of the whole line; a short write (a full disk) is cut off again, so the log never
// ends in half a line.
void AppendWholeLine(const std::string& path, const std::string& line)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    ssize_t written;
    do
        written = ::write(fd, line.data(), line.size());
    while (written < 0 && errno == EINTR);
    if (written >= 0 && static_cast<size_t>(written) < line.size()) {
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        struct stat status {};
        if (end >= written && ::fstat(fd, &status) == 0 && status.st_size == end)
            (void)::ftruncate(fd, end - written);
    }
    ::close(fd);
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
        std::string(time) + ", " + std::to_string(::getpid()) + ": " + FillFormat(format, argument) + "\n";
    AppendWholeLine(g_sGuiLogPath.empty() ? GetUserDataFolder() + "/dorazEZU.log" : g_sGuiLogPath, line);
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
