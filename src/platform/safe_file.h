// Writing a file so that a failure never leaves it half-written: the content goes to a new
// file beside it, which then takes the file's name in one step.
#pragma once

#include <cstdio>
#include <string>

// Creates a new, empty file in the folder of path, named after it, and returns its name;
// empty when no file could be created there.
std::string CreateTemporaryFileBeside(const std::string& path);

// Writes the whole content to the file, flushes it to the disk and closes it; false on any
// failed or short write, or when the flush or the close fails.
bool WriteWholeFile(const std::string& path, const std::string& content);

// Gives the file 'from' the name 'to', replacing a file of that name in one step.
bool ReplaceFileByRename(const std::string& from, const std::string& to);

// A stream onto a file beside the target that takes the target's name only when every byte is
// written, so a failed write leaves no half-written file and keeps any older one.
class CReplacingFile {
public:
    // Creates the temporary file; IsOpen tells whether that worked. With bUpdate the stream is
    // also readable (mode "w+b").
    explicit CReplacingFile(const std::string& target, bool bUpdate = false);
    // Removes the temporary file unless Commit succeeded.
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    bool IsOpen() const { return m_pFile != nullptr; }
    std::FILE* Get() const { return m_pFile; }
    bool Write(const void* data, size_t size);

    // Flushes and closes the stream, then renames the file onto the target.
    bool Commit();

private:
    std::string m_sTarget;
    std::string m_sTemporary;
    std::FILE* m_pFile = nullptr;
    bool m_bCommitted = false;
};

// Appends one line to a text file so that the file is never left half-written: the old content
// and the line go to a new file beside it, which then takes its name. Appends of the whole
// process are serialised. False when the file could not be written; the old file then stays.
bool AppendLineToFile(const std::string& path, const std::string& line);
