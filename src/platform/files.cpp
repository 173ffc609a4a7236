#include "platform/files.h"

#include <cerrno>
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
