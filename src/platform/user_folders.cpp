/*
 * Builds paths from the environment, the account database and /proc/self/exe, looked up afresh on
 * each call. A failed lookup yields a fallback or an empty path, not an error code.
 */
#include "platform/user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

// An empty HOME counts as unset.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // No HOME (a service, a cleared environment): the account's own entry.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

} // namespace

std::string GetUserDataFolder()
{
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base-directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.local/share";
    const std::string folder = base + "/velmora";
    std::error_code ignored;
    // The error_code overload reports failure without throwing, so the path is still returned.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::string GetExecutablePath()
{
    char buffer[4096];
    // readlink writes no terminating zero, so the returned length bounds the string.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

std::string GetProgramDataFile(const std::string& name)
{
    const std::filesystem::path executable = GetExecutablePath();
    // Folded as text: /opt/v/bin/app and a.txt give /opt/v/share/velmora/a.txt. An empty
    // executable path leaves ../share/velmora/a.txt, relative to the working directory.
    const std::string installed = (executable.parent_path() / ".." / "share" / "velmora" / name).lexically_normal().string();
    std::error_code ignored;
    if (std::filesystem::is_regular_file(installed, ignored))
        return installed;
#ifdef VELMORA_SOURCE_DATA_DIR
    const std::string source = std::string(VELMORA_SOURCE_DATA_DIR) + "/" + name;
    if (std::filesystem::is_regular_file(source, ignored))
        return source;
#endif
    return installed;
}
