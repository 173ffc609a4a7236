/*
 * Answers from two process-wide caches, and takes both counts anew when asked to or while the core
 * cache still holds 0.
 */
#include "search/processor_count.h"

#include "platform/processor_info.h"

#include <atomic>

namespace {

std::atomic<uint64_t> g_nLogicalProcessorsCache{0};
std::atomic<uint64_t> g_nProcessorCoresCache{0};

} // namespace

uint64_t GetProcessorCount(bool bLogical, bool bCached)
{
    if (!bCached || g_nProcessorCoresCache.load(std::memory_order_relaxed) == 0) {
        const uint64_t logical = CountLogicalProcessors();
        g_nLogicalProcessorsCache.exchange(logical);
        // A single logical processor needs no core query; it takes the fallback below and counts
        // as one core.
        uint64_t cores = logical > 1 ? CountProcessorCores() : 0;
        if (cores == 0)
            cores = logical;
        g_nProcessorCoresCache.exchange(cores);
    }
    return bLogical ? g_nLogicalProcessorsCache.load(std::memory_order_relaxed)
                    : g_nProcessorCoresCache.load(std::memory_order_relaxed);
}
