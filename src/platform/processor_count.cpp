/*
 * Keeps both counts in process-wide atomics, where a core count of zero means that nothing has
 * been counted yet.
 */
#include "platform/processor_count.h"

#include "platform/system_info.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<uint64_t> s_nLogicalProcessors{0};
std::atomic<uint64_t> s_nProcessorCores{0};
} // namespace

uint64_t GetProcessorCount(bool bLogical, bool bCached)
{
    if (!bCached || s_nProcessorCores.load(std::memory_order_acquire) == 0) {
        // A race between two callers stores the same values twice.
        const uint64_t logical = CountLogicalProcessors();
        uint64_t cores = logical > 1 ? CountPhysicalCores() : logical;
        if (cores == 0 || cores > logical)
            cores = logical;
        s_nLogicalProcessors.store(logical, std::memory_order_release);
        // Stored last, with release order: a caller whose acquire load sees a nonzero core count
        // is then sure to see the logical count too.
        s_nProcessorCores.store(cores, std::memory_order_release);
    }
    return bLogical ? s_nLogicalProcessors.load(std::memory_order_acquire)
                    : s_nProcessorCores.load(std::memory_order_acquire);
}
