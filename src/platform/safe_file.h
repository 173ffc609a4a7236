// Writing a file so that a failure never leaves it half-written: the content goes to a new
// file beside it, which then takes the file's name in one step.
#pragma once

#include <string>

// Creates a new, empty file in the folder of path, named after it, and returns its name;
// empty when no file could be created there.
std::string CreateTemporaryFileBeside(const std::string& path);

// Writes the whole content to the file, flushes it to the disk and closes it; false on any
// failed or short write, or when the flush or the close fails.
bool WriteWholeFile(const std::string& path, const std::string& content);

// Gives the file 'from' the name 'to', replacing a file of that name in one step.
bool ReplaceFileByRename(const std::string& from, const std::string& to);
