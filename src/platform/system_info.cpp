/*
 * Asks sysconf and the kernel's text files under /proc and /sys for memory sizes and processor
 * counts. Page counts become bytes through a 64-bit multiplication by the page size. A figure that
 * cannot be had comes out as 0, except the logical processors, which fall back to 1.
 */
#include "platform/system_info.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <unistd.h>

namespace {

// Reads "MemAvailable:  123 kB" from /proc/meminfo; 0 when it is missing (old kernels).
uint64_t ReadAvailableFromMeminfo()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    // Takes three words per entry, so each line before the wanted one must carry a unit; the first
    // number that fails to parse ends the loop.
    while (meminfo >> key >> value >> unit) {
        if (key == "MemAvailable:")
            return value * 1024;
    }
    return 0;
}

bool ReadNumber(const std::filesystem::path& file, long& out)
{
    std::ifstream in(file);
    return static_cast<bool>(in >> out);
}

} // namespace

TMemoryStatus GetMemoryStatus()
{
    TMemoryStatus status;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    if (pageSize > 0 && pages > 0)
        status.m_nTotalPhysical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    status.m_nAvailablePhysical = ReadAvailableFromMeminfo();
    // Free pages leave out cache the kernel could reclaim, so this fallback usually reads lower
    // than MemAvailable.
    if (status.m_nAvailablePhysical == 0) {
        const long freePages = ::sysconf(_SC_AVPHYS_PAGES);
        if (pageSize > 0 && freePages > 0)
            status.m_nAvailablePhysical = static_cast<uint64_t>(freePages) * static_cast<uint64_t>(pageSize);
    }
    return status;
}

uint64_t GetTotalPhysicalMemory()
{
    // The first call computes this once, even with several threads calling; a failed 0 is kept
    // too.
    static const uint64_t total = [] {
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        return pageSize > 0 && pages > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : uint64_t{0};
    }();
    return total;
}

unsigned CountLogicalProcessors()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

unsigned CountPhysicalCores(const char* cpuRoot)
{
    namespace fs = std::filesystem;
    std::set<std::pair<long, long>> cores;
    std::error_code error;
    for (fs::directory_iterator it(cpuRoot, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Lets "cpu12" through but not "cpufreq" or a bare "cpu".
        if (name.size() < 4 || name.compare(0, 3, "cpu") != 0 ||
            name.find_first_not_of("0123456789", 3) != std::string::npos)
            continue;
        // A processor without a readable "online" file counts as online.
        long online = 1;
        if (ReadNumber(it->path() / "online", online) && online == 0)
            continue;
        long package = 0;
        long core = 0;
        // Core ids may repeat across packages, so the pair is the key: hyperthreads (0,0) and
        // (0,0) plus (1,0) make two cores.
        if (ReadNumber(it->path() / "topology" / "physical_package_id", package) &&
            ReadNumber(it->path() / "topology" / "core_id", core))
            cores.emplace(package, core);
    }
    return static_cast<unsigned>(cores.size());
}

uint64_t GetProcessWorkingSetSize()
{
    // /proc/self/statm: total pages, then resident pages.
    std::ifstream statm("/proc/self/statm");
    uint64_t total = 0, resident = 0;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!(statm >> total >> resident) || pageSize <= 0)
        return 0;
    return resident * static_cast<uint64_t>(pageSize);
}
