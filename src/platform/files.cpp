#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileAttributes GetFileAttributes(const std::string& path)
{
    TFileAttributes attributes;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        attributes.m_bExists = true;
        attributes.m_bDirectory = S_ISDIR(info.st_mode);
    }
    return attributes;
}

bool DeleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

ERenameResult RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return ERenameResult::Done;
    if (errno == EEXIST)
        return ERenameResult::TargetExists;
    if (errno != EINVAL && errno != ENOSYS)
        return ERenameResult::Failed;

    // The file system cannot rename without replacing: a hard link fails on an existing
    // name just the same, and the old name is dropped once the new one is in place.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno == EEXIST ? ERenameResult::TargetExists : ERenameResult::Failed;
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return ERenameResult::Failed;
    }
    return ERenameResult::Done;
}

bool MoveFileToBackup(const std::string& path, bool bDeleteOldBackup, std::string& backup)
{
    backup.clear();
    const TFileAttributes attributes = GetFileAttributes(path);
    if (!attributes.m_bExists || attributes.m_bDirectory)
        return true;
    const std::string plainBackup = path + ".BAK";
    if (bDeleteOldBackup && GetFileAttributes(plainBackup).m_bExists)
        DeleteFile(plainBackup); // a failure only means a numbered name below

    // Numbered names stay in the file's own folder: dir/1name.BAK, dir/2name.BAK, ...
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string backupName = plainBackup.substr(folder.size());
    constexpr unsigned MAX_NUMBERED_BACKUPS = 100000;

    std::string target = plainBackup;
    for (unsigned n = 1;; ++n) {
        if (!GetFileAttributes(target).m_bExists) {
            const ERenameResult result = RenameNoReplace(path, target);
            if (result == ERenameResult::Done) {
                backup = target;
                return true;
            }
            if (result == ERenameResult::Failed)
                return false;
            // Someone took the name in the meantime: go on with the next number.
        }
        if (n > MAX_NUMBERED_BACKUPS)
            return false;
        target = folder + std::to_string(n) + backupName;
    }
}

std::string ReadWholeFile(const std::string& path, std::string& text)
{
    text.clear();
    // Non-blocking, so that opening a FIFO without a writer does not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "Error opening file: " + path + " (" + std::strerror(errno) + ")";
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return "Error opening file: " + path + " (it is a folder, not a file)";
    }
    const std::string tooLarge = "File " + path + " is larger than " + std::to_string(MAX_READ_FILE_SIZE >> 20) +
                                 " MB and is not read";
    if (S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) > MAX_READ_FILE_SIZE) {
        ::close(fd);
        return tooLarge;
    }
    // A pipe with a writer delivers its data as it comes.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const std::string reason = std::strerror(errno);
            ::close(fd);
            text.clear();
            return "Error reading file: " + path + " (" + reason + ")";
        }
        if (got == 0)
            break;
        if (text.size() + static_cast<std::size_t>(got) > MAX_READ_FILE_SIZE) {
            ::close(fd);
            text.clear();
            return tooLarge;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return std::string();
}
