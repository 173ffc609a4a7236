/*
 * Collects the data in a uniquely named temporary file and renames it onto the target on commit.
 */
#include "platform/replacing_file.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

CReplacingFile::CReplacingFile(const std::string& target, bool bUpdate) : m_sTarget(target)
{
    // The same folder means the same file system, which rename needs.
    std::string pattern = target + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return;
    m_sTemporary = pattern;
    m_pFile = fdopen(fd, bUpdate ? "w+b" : "wb");
    if (!m_pFile) {
        close(fd);
        std::remove(m_sTemporary.c_str());
    }
}

CReplacingFile::~CReplacingFile()
{
    if (m_pFile)
        std::fclose(m_pFile);
    if (!m_bCommitted && !m_sTemporary.empty())
        std::remove(m_sTemporary.c_str());
}

bool CReplacingFile::Write(const void* data, size_t size)
{
    return m_pFile && std::fwrite(data, 1, size, m_pFile) == size;
}

bool CReplacingFile::Commit()
{
    if (!m_pFile)
        return false;
    // The data is forced to disk before the rename, so the target's name should not come to point
    // at unwritten contents.
    bool ok = std::fflush(m_pFile) == 0 && fsync(fileno(m_pFile)) == 0;
    // fclose stands first so that the stream is closed even after a failed flush.
    ok = std::fclose(m_pFile) == 0 && ok;
    m_pFile = nullptr;
    if (!ok)
        return false;
    // mkstemp makes the file private; give it the usual permissions of a new file.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(m_sTemporary.c_str(), 0666 & ~mask);
    if (std::rename(m_sTemporary.c_str(), m_sTarget.c_str()) != 0)
        return false;
    m_bCommitted = true;
    return true;
}
