#include "platform/safe_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<unsigned> g_nTemporaryFileCounter{0};

} // namespace

std::string CreateTemporaryFileBeside(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "." + name + "." + std::to_string(::getpid()) + "." +
                                      std::to_string(g_nTemporaryFileCounter.fetch_add(1)) + ".tmp";
        // The usual mode of a new file (the umask applies), as the old way of writing gave.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            break;
    }
    return std::string();
}

bool WriteWholeFile(const std::string& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool bOk = true;
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            bOk = false;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (bOk && ::fsync(fd) != 0)
        bOk = false;
    if (::close(fd) != 0)
        bOk = false;
    return bOk;
}

bool ReplaceFileByRename(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

CReplacingFile::CReplacingFile(const std::string& target, bool bUpdate) : m_sTarget(target)
{
    m_sTemporary = CreateTemporaryFileBeside(target);
    if (m_sTemporary.empty())
        return;
    m_pFile = std::fopen(m_sTemporary.c_str(), bUpdate ? "w+b" : "wb");
    if (!m_pFile) {
        std::remove(m_sTemporary.c_str());
        m_sTemporary.clear();
    }
}

CReplacingFile::~CReplacingFile()
{
    if (m_pFile)
        std::fclose(m_pFile);
    if (!m_bCommitted && !m_sTemporary.empty())
        std::remove(m_sTemporary.c_str());
}

bool CReplacingFile::Write(const void* data, size_t size)
{
    return m_pFile && std::fwrite(data, 1, size, m_pFile) == size;
}

bool CReplacingFile::Commit()
{
    if (!m_pFile)
        return false;
    bool ok = std::fflush(m_pFile) == 0 && ::fsync(::fileno(m_pFile)) == 0;
    ok = std::fclose(m_pFile) == 0 && ok;
    m_pFile = nullptr;
    if (!ok || !ReplaceFileByRename(m_sTemporary, m_sTarget))
        return false;
    m_bCommitted = true;
    return true;
}

#include <fstream>
#include <sstream>
#include <mutex>

namespace {

// 1 a regular file, 0 nothing there, -1 something else (a folder, a device ...).
int ProbeAppendTarget(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? 0 : -1;
    return S_ISREG(status.st_mode) ? 1 : -1;
}

} // namespace

bool AppendLineToFile(const std::string& path, const std::string& line)
{
    static std::mutex appendLock;
    std::lock_guard<std::mutex> guard(appendLock);
    std::string content;
    const int target = ProbeAppendTarget(path);
    if (target < 0)
        return false; // never replace what is not a plain file by the line alone
    if (target > 0) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad())
            return false;
        content = text.str();
    }
    content += line;
    content += '\n';
    CReplacingFile file(path);
    return file.IsOpen() && file.Write(content.data(), content.size()) && file.Commit();
}
