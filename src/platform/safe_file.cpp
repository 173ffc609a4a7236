#include "platform/safe_file.h"

#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<unsigned> g_nTemporaryFileCounter{0};
std::atomic<void (*)(const std::string&)> g_pfnBeforeReplacingRename{nullptr};

// A copy of the file's bytes, for a file system without hard links.
bool CopyFileBytes(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            done += put;
        }
    }
    struct stat info;
    if (ok && ::fstat(in, &info) == 0)
        (void)::fchmod(out, info.st_mode & 07777);
    ok = ok && ::fsync(out) == 0;
    ::close(in);
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    if (!ok && out >= 0)
        std::remove(to.c_str());
    return ok;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that a chain of symbolic links ends in (the path itself when it is no link, or
// names nothing yet), so that a save writes the target and leaves the link in place.
std::string FollowSymbolicLinks(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return path;
        target.resize(static_cast<std::size_t>(length));
        path = target[0] == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

// The process number in a temporary file name of this program for name, ".NAME.PID.N.tmp"
// (decimal numbers as written, without leading zeros); 0 for any other name.
pid_t TemporaryFileOwner(const char* entry, const std::string& name)
{
    // At most ten digits: both numbers fit 32 bits.
    const auto number = [](const char*& p, unsigned long long max, unsigned long long& value) {
        const char* start = p;
        value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            if (p - start == 10)
                return false;
            value = value * 10 + static_cast<unsigned>(*p - '0');
        }
        return p > start && (*start != '0' || p - start == 1) && value <= max;
    };
    if (entry[0] != '.' || std::strncmp(entry + 1, name.c_str(), name.size()) != 0 || entry[1 + name.size()] != '.')
        return 0;
    const char* p = entry + name.size() + 2;
    unsigned long long pid = 0, counter = 0;
    if (!number(p, 0x7FFFFFFF, pid) || pid == 0 || *p++ != '.' || !number(p, ~0u, counter) ||
        std::strcmp(p, ".tmp") != 0)
        return 0;
    return static_cast<pid_t>(pid);
}

// A write cut short by the end of its process (a kill, a crash, a power cut) leaves its
// temporary file beside the target; the next write of the target removes those of processes that
// no longer run. Only regular files of ours named so go, never through a symbolic link.
void RemoveStaleTemporaryFiles(const std::string& folder, const std::string& name)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return;
    }
    while (const struct dirent* entry = ::readdir(entries)) {
        const pid_t owner = TemporaryFileOwner(entry->d_name, name);
        if (owner == 0 || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        struct stat info;
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        (void)::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(entries);
}

// Root may write anything; a file or folder without any write permission counts as
// write-protected for root as well.
bool IsWriteProtected(const std::string& path, const struct stat& info, int mode)
{
    return (info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0;
}

} // namespace

void SetBeforeReplacingRenameHook(void (*hook)(const std::string& target))
{
    g_pfnBeforeReplacingRename.store(hook);
}

// A second name beside the target for the old file (a hard link, or a copy where links are
// not possible); empty when there is no old file. The reason when it cannot be made.
std::string CReplacingFile::MakeBackupLink(std::string& link)
{
    link.clear();
    const std::size_t slash = m_sTarget.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string() : m_sTarget.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_sTarget : m_sTarget.substr(slash + 1);
    const auto newName = [&] {
        return prefix + "." + name + "." + std::to_string(::getpid()) + "." +
               std::to_string(g_nTemporaryFileCounter.fetch_add(1)) + ".bak";
    };
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = newName();
        if (::link(m_sTarget.c_str(), candidate.c_str()) == 0) {
            link = candidate;
            return std::string();
        }
        const int error = errno;
        if (error == ENOENT)
            return std::string(); // no old file any more: nothing to keep
        if (error == EEXIST)
            continue;
        if (error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP) {
            const std::string copy = newName();
            if (CopyFileBytes(m_sTarget, copy)) {
                link = copy;
                return std::string();
            }
        }
        return "its backup copy cannot be made: " + std::string(std::strerror(error));
    }
    return "its backup copy cannot be made";
}

// Why the target or its folder may not be written; empty when they may. Notes the old file's
// mode and owner.
std::string CReplacingFile::CheckTarget()
{
    struct stat info;
    if (::stat(m_sTarget.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return "it is a folder";
        if (!S_ISREG(info.st_mode))
            return "it is not a regular file";
        if (IsWriteProtected(m_sTarget, info, W_OK))
            return "the file is write-protected";
        m_bHasOldFile = true;
        m_nOldMode = info.st_mode & 07777;
        m_nOldOwner = info.st_uid;
        m_nOldGroup = info.st_gid;
    }
    const std::string folder = FolderOf(m_sTarget);
    struct stat folderInfo;
    if (::stat(folder.c_str(), &folderInfo) != 0)
        return "the folder " + folder + " cannot be written: " + std::strerror(errno);
    if (IsWriteProtected(folder, folderInfo, W_OK | X_OK))
        return "the folder " + folder + " cannot be written: it is write-protected";
    return std::string();
}

CReplacingFile::CReplacingFile(const std::string& path, bool bUpdate) : m_sPath(path)
{
    m_sTarget = FollowSymbolicLinks(path);
    const std::string refusal = CheckTarget();
    if (!refusal.empty()) {
        FailOpening(refusal);
        return;
    }
    const std::string folder = FolderOf(m_sTarget);
    const std::size_t slash = m_sTarget.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string() : m_sTarget.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_sTarget : m_sTarget.substr(slash + 1);
    RemoveStaleTemporaryFiles(folder, name);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_sTemporary = prefix + "." + name + "." + std::to_string(::getpid()) + "." +
                       std::to_string(g_nTemporaryFileCounter.fetch_add(1)) + ".tmp";
        // Private until it has the old file's mode; a new file gets the usual mode (umask).
        fd = ::open(m_sTemporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, m_bHasOldFile ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        m_sTemporary.clear();
        FailOpening("the folder " + folder + " cannot be written: " + std::strerror(errno));
        return;
    }
    m_pFile = ::fdopen(fd, bUpdate ? "w+b" : "wb");
    if (!m_pFile) {
        const int error = errno;
        ::close(fd);
        std::remove(m_sTemporary.c_str());
        m_sTemporary.clear();
        FailOpening(std::strerror(error));
    }
}

CReplacingFile::~CReplacingFile()
{
    if (m_pFile)
        std::fclose(m_pFile);
    if (!m_bCommitted && !m_sTemporary.empty())
        std::remove(m_sTemporary.c_str());
}

void CReplacingFile::Fail(const std::string& reason)
{
    if (m_sError.empty())
        m_sError = "Error writing to file: " + m_sPath + " (" + reason + ")";
}

// The file could not be created: nothing was written.
void CReplacingFile::FailOpening(const std::string& reason)
{
    if (m_sError.empty())
        m_sError = "Error opening file: " + m_sPath + " (" + reason + ")";
}

bool CReplacingFile::Write(const void* data, size_t size)
{
    if (!m_pFile)
        return false;
    if (std::fwrite(data, 1, size, m_pFile) == size)
        return true;
    Fail(std::strerror(errno));
    return false;
}

bool CReplacingFile::Commit(bool bKeepBackup)
{
    if (!m_pFile)
        return false;
    const int fd = ::fileno(m_pFile);
    bool ok = std::fflush(m_pFile) == 0 && ::fsync(fd) == 0;
    if (ok && m_bHasOldFile) {
        // The owner first: changing it may clear the set-id bits that the mode then restores.
        if (::fchown(fd, m_nOldOwner, m_nOldGroup) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), m_nOldGroup);
        ok = ::fchmod(fd, m_nOldMode) == 0;
    }
    if (!ok)
        Fail(std::strerror(errno));
    if (std::fclose(m_pFile) != 0 && ok) {
        ok = false;
        Fail(std::strerror(errno));
    }
    m_pFile = nullptr;
    if (!ok)
        return false;

    // The old file gets a second name first, which becomes its backup once the new file holds
    // the name: the name is never missing.
    std::string backupLink;
    if (bKeepBackup) {
        const std::string reason = MakeBackupLink(backupLink);
        if (!reason.empty()) {
            Fail(reason);
            return false;
        }
    }
    if (auto hook = g_pfnBeforeReplacingRename.load())
        hook(m_sTarget);
    if (std::rename(m_sTemporary.c_str(), m_sTarget.c_str()) != 0) {
        Fail(std::strerror(errno));
        if (!backupLink.empty())
            std::remove(backupLink.c_str());
        return false;
    }
    // One step that replaces an older backup: saves at the same time leave one ".BAK".
    // A rename onto a name of the same file does nothing and keeps both names: the second
    // name goes in any case.
    if (!backupLink.empty()) {
        (void)std::rename(backupLink.c_str(), (m_sTarget + ".BAK").c_str());
        (void)::unlink(backupLink.c_str());
    }
    m_bCommitted = true;
    // The new name itself reaches the disk.
    const int folder = ::open(FolderOf(m_sTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

std::string WriteFileReplacing(const std::string& path, const std::string& content, bool bKeepBackup)
{
    CReplacingFile file(path);
    if (file.IsOpen() && file.Write(content.data(), content.size()) && file.Commit(bKeepBackup))
        return std::string();
    return file.Error();
}

bool AppendLineToFile(const std::string& path, const std::string& line)
{
    const std::string whole = line + '\n';
    return AppendBytesToFile(path, whole.data(), whole.size());
}

bool AppendBytesToFile(const std::string& path, const void* data, size_t size, bool* pOpenFailed)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (pOpenFailed)
        *pOpenFailed = fd < 0;
    if (fd < 0)
        return false;
    ssize_t written;
    do
        written = ::write(fd, data, size);
    while (written < 0 && errno == EINTR);
    if (written >= 0 && static_cast<size_t>(written) < size) {
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        struct stat status {};
        if (end >= written && ::fstat(fd, &status) == 0 && status.st_size == end)
            (void)::ftruncate(fd, end - written);
    }
    const bool ok = ::close(fd) == 0 && written == static_cast<ssize_t>(size);
    return ok;
}
