// A fresh directory under the system's temporary folder, removed with everything in it when the
// test ends; tests that write files work there and never in the source tree.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TTempDir {
public:
    TTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-solving-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_sPath = pattern;
    }
    ~TTempDir()
    {
        std::error_code ignored;
        if (!m_sPath.empty())
            std::filesystem::remove_all(m_sPath, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return m_sPath; }
    std::string File(const std::string& name) const { return m_sPath + "/" + name; }

private:
    std::string m_sPath;
};

// Makes the directory the current one for the scope (the program keeps its files there).
class TCurrentDirScope {
public:
    explicit TCurrentDirScope(const std::string& path) : m_Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~TCurrentDirScope()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_Previous, ignored);
    }
    TCurrentDirScope(const TCurrentDirScope&) = delete;
    TCurrentDirScope& operator=(const TCurrentDirScope&) = delete;

private:
    std::filesystem::path m_Previous;
};

inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
