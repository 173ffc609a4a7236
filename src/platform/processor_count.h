// Processor counts that size the multithreading.
#pragma once

#include <cstdint>

// With bLogical the logical processors, else the processor cores (the logical count when the
// cores cannot be counted). Both are counted afresh unless bCached is set and the core count
// is already known. Safe to call from any thread and from static initialisers.
uint64_t GetProcessorCount(bool bLogical, bool bCached);
