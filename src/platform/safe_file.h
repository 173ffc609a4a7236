// Writing a file so that a failure never leaves it half-written: the content goes to a new
// file beside it, which then takes the file's name in one step.
#pragma once

#include <cstdio>
#include <string>

// A stream onto a new file beside the target that takes the target's name only when every
// byte is written, so a failed write leaves no half-written file and keeps the older one.
// A symbolic link is followed: its target receives the content and the link stays. The new
// file gets the old file's mode (and owner, where the system allows it). A file that the user
// may not write, or that nobody may write (mode 0444, even for root), is refused, and so is a
// folder without write permission. The temporary file is named ".NAME.PID.N.tmp" after the
// target's NAME; such files that a process no longer running left behind (it was killed while
// writing) are removed when the target is written next.
class CReplacingFile {
public:
    // Checks the target and creates the temporary file; IsOpen tells whether that worked and
    // Error says why not. With bUpdate the stream is also readable (mode "w+b").
    explicit CReplacingFile(const std::string& path, bool bUpdate = false);
    // Removes the temporary file unless Commit succeeded.
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    bool IsOpen() const { return m_pFile != nullptr; }
    std::FILE* Get() const { return m_pFile; }
    bool Write(const void* data, size_t size);

    // Flushes the content to the disk, closes the stream and renames the file onto the
    // target. With bKeepBackup the old file becomes its ".BAK" backup (replacing an older
    // one); the name holds the old or the new file at every moment.
    bool Commit(bool bKeepBackup = false);

    // Why the file could not be written, naming it; empty while nothing failed.
    const std::string& Error() const { return m_sError; }

private:
    std::string CheckTarget();
    std::string MakeBackupLink(std::string& link);
    void Fail(const std::string& reason);
    void FailOpening(const std::string& reason);

    std::string m_sPath;   // as the caller named it
    std::string m_sTarget; // with the symbolic links followed
    std::string m_sTemporary;
    std::string m_sError;
    std::FILE* m_pFile = nullptr;
    bool m_bHasOldFile = false;
    unsigned m_nOldMode = 0;
    unsigned m_nOldOwner = 0;
    unsigned m_nOldGroup = 0;
    bool m_bCommitted = false;
};

// Called by every Commit just before the new file takes the target's name (the old file's
// backup name is made by then); null for none. Lets a test look at the files at that moment.
void SetBeforeReplacingRenameHook(void (*hook)(const std::string& target));

// Writes the whole content through CReplacingFile. Empty result on success, else the reason
// naming the file: "Error opening file: " + path + " (" + reason + ")" when the file cannot be
// created, else "Error writing to file: " + path + " (" + reason + ")".
std::string WriteFileReplacing(const std::string& path, const std::string& content, bool bKeepBackup = false);

// Appends one line (a line feed is added) to a text file in a single write, creating it when
// missing; a short write (a full disk) is cut off again, so the file never ends in half a
// line. False when the line could not be written.
bool AppendLineToFile(const std::string& path, const std::string& line);
// The same for a record of bytes; *pOpenFailed (when given) tells whether the file could not be
// opened or created at all.
bool AppendBytesToFile(const std::string& path, const void* data, size_t size, bool* pOpenFailed = nullptr);
