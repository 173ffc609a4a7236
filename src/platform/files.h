// File services of the platform layer. Paths are narrow UTF-8 text.
#pragma once

#include <cstddef>
#include <string>

struct TFileAttributes {
    bool m_bExists = false;
    bool m_bDirectory = false;
};

// What the path names, following symbolic links.
TFileAttributes GetFileAttributes(const std::string& path);

// Deletes a file (never a directory); false when it could not.
bool DeleteFile(const std::string& path);

enum class ERenameResult { Done, TargetExists, Failed };

// Moves a file to a new name, never replacing an object that already has that name.
ERenameResult RenameNoReplace(const std::string& from, const std::string& to);

// Moves the file at path aside as path + ".BAK" before its writer replaces it. With
// bDeleteOldBackup an old backup is deleted first; a backup that stays in the way makes the
// name "1" + name + ".BAK" in the same folder (or 2, 3, ...). backup gets the name used, empty
// when path names no file (or a folder). False when the file could not be moved aside.
bool MoveFileToBackup(const std::string& path, bool bDeleteOldBackup, std::string& backup);

// The largest file that the program reads whole.
constexpr std::size_t MAX_READ_FILE_SIZE = 64u << 20;

// Reads a whole file of at most MAX_READ_FILE_SIZE bytes. Empty result on success, else the
// reason naming the path: a folder, a file that cannot be opened or read, or one too large.
// A FIFO or a device is read like a file, bounded the same way, and opening it never waits.
std::string ReadWholeFile(const std::string& path, std::string& text);
