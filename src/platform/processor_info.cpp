/*
 * Asks the system for its processor counts, with fallbacks: logical processors come from sysconf,
 * then the standard library, then 1; cores come from sysfs, then /proc/cpuinfo. Cores are gathered
 * as a set of package and core pairs, so hardware threads sharing a core count once.
 */
#include "platform/processor_info.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>

uint64_t CountLogicalProcessors()
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0)
        return static_cast<uint64_t>(online);
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
}

namespace {

bool ReadNumber(const std::string& path, long& value)
{
    std::ifstream in(path);
    // A file that does not open leaves value untouched, so the caller's default stands.
    return static_cast<bool>(in >> value);
}

} // namespace

uint64_t CountProcessorCores()
{
    std::set<std::pair<long, long>> cores;
    std::error_code error;
    // With the error argument a missing directory yields an empty loop instead of an exception,
    // and the count moves on to /proc/cpuinfo.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/devices/system/cpu", error)) {
        const std::string name = entry.path().filename().string();
        // Lets "cpu0" and "cpu12" through, but not "cpufreq" or a bare "cpu".
        if (name.size() < 4 || name.compare(0, 3, "cpu") != 0 ||
            name.find_first_not_of("0123456789", 3) != std::string::npos)
            continue;
        long online = 1; // cpu0 often has no "online" file: it cannot be taken off line
        ReadNumber(entry.path().string() + "/online", online);
        long package = 0, core = 0;
        if (online == 0 || !ReadNumber(entry.path().string() + "/topology/core_id", core))
            continue;
        ReadNumber(entry.path().string() + "/topology/physical_package_id", package);
        cores.emplace(package, core);
    }
    if (!cores.empty())
        return cores.size();

    // Without sysfs: the "physical id" and "core id" pairs of /proc/cpuinfo.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    // Carries the last "physical id" over to the "core id" lines after it.
    long package = 0;
    while (std::getline(cpuinfo, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        try {
            if (key == "physical id")
                package = std::stol(line.substr(colon + 1));
            else if (key == "core id")
                cores.emplace(package, std::stol(line.substr(colon + 1)));
        } catch (const std::exception&) {
        }
    }
    return cores.size();
}
