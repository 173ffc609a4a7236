// Writes a file under a temporary name beside its target and puts it in place only when every
// byte is written, so a failed write leaves no half-written file and keeps any older one.
#pragma once

#include <cstdio>
#include <string>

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
