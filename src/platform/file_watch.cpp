/*
 * The directory watch is an inotify descriptor holding one watch, and the kernel's queue of unread
 * events serves as its signalled state. Polling looks at the queue without consuming it, so a
 * change keeps signalling until re-arming reads the queue empty. The time stamp function shares no
 * state with the watch.
 */
#include "platform/file_watch.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

TChangeNotificationHandle OpenChangeNotification(const std::string& directory)
{
    // Re-arming needs the non-blocking mode: its read loop ends when the empty queue gives EAGAIN,
    // where a blocking descriptor would wait for the next change.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return INVALID_CHANGE_NOTIFICATION;
    // Written, touched or resized files, and entries created, removed or renamed.
    constexpr uint32_t mask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                              IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
    if (::inotify_add_watch(fd, directory.c_str(), mask) < 0) {
        ::close(fd);
        return INVALID_CHANGE_NOTIFICATION;
    }
    return fd;
}

bool IsChangeNotificationSignalled(TChangeNotificationHandle handle)
{
    if (handle == INVALID_CHANGE_NOTIFICATION)
        return false;
    pollfd entry{handle, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&entry, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & POLLIN) != 0;
}

void RearmChangeNotification(TChangeNotificationHandle handle)
{
    if (handle == INVALID_CHANGE_NOTIFICATION)
        return;
    // The events are read only to be discarded; the buffer has room for many, each a header and a
    // name of varying length.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(handle, buffer, sizeof(buffer));
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: drained
    }
}

void CloseChangeNotification(TChangeNotificationHandle handle)
{
    if (handle != INVALID_CHANGE_NOTIFICATION)
        ::close(handle);
}

uint64_t GetFileLastWriteTimeStamp(const std::string& path)
{
    // Non-blocking: a pipe named as the file must not hold the window until a writer comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info;
    const bool ok = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    if (!ok)
        return 0;
    // Seconds between 1601-01-01 and 1970-01-01.
    constexpr uint64_t EPOCH_DIFFERENCE = 11644473600ULL;
    const uint64_t seconds = static_cast<uint64_t>(info.st_mtim.tv_sec) + EPOCH_DIFFERENCE;
    // One second and 500 ns after the start of 1970 gives 11644473601 * 10000000 + 5.
    return seconds * 10000000ULL + static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100;
}
