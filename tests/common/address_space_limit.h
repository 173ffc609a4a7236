// An address-space limit for a child process of a test: allocations beyond it fail as they do
// when the machine's memory runs out.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

#include <sys/resource.h>

// Lets the calling process grow by at most bytes from its size now; false when the limit could
// not be set.
inline bool LimitAddressSpaceGrowth(size_t bytes)
{
    std::ifstream status("/proc/self/status");
    size_t kilobytes = 0;
    for (std::string key; status >> key;)
        if (key == "VmSize:") {
            status >> kilobytes;
            break;
        }
    const rlimit limit{kilobytes * 1024 + bytes, kilobytes * 1024 + bytes};
    return kilobytes != 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}
