// File services of the platform layer. Paths are narrow UTF-8 text.
#pragma once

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
