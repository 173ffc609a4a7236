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

// Makes the directory the user's data folder for the scope: the program keeps its own files (the
// program log, the settings, the solved-problem files) in its "velmora" folder.
class TUserDataScope {
public:
    explicit TUserDataScope(const std::string& path)
    {
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            m_sPrevious = previous;
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~TUserDataScope() { ::setenv("XDG_DATA_HOME", m_sPrevious.c_str(), 1); }
    TUserDataScope(const TUserDataScope&) = delete;
    TUserDataScope& operator=(const TUserDataScope&) = delete;

private:
    std::string m_sPrevious;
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
