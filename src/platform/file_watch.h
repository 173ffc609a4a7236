// Change notifications on a directory and file times, over inotify. A notification fires for
// changes of any entry of the directory (not its subdirectories): new, removed or renamed
// entries, and written or touched files.
#pragma once

#include <cstdint>
#include <string>

using TChangeNotificationHandle = int;
constexpr TChangeNotificationHandle INVALID_CHANGE_NOTIFICATION = -1;

// INVALID_CHANGE_NOTIFICATION when the directory cannot be watched.
TChangeNotificationHandle OpenChangeNotification(const std::string& directory);
// Whether a change happened since the notification was opened or last re-armed; never waits.
bool IsChangeNotificationSignalled(TChangeNotificationHandle handle);
// Forgets the changes seen so far, so that only later ones signal.
void RearmChangeNotification(TChangeNotificationHandle handle);
// An invalid handle is skipped.
void CloseChangeNotification(TChangeNotificationHandle handle);

// The last-write time of a file in 100-ns units since 1601-01-01 (the Windows file time);
// 0 when the file cannot be opened for reading.
uint64_t GetFileLastWriteTimeStamp(const std::string& path);
