// Processor counts for choosing thread numbers.
#pragma once

#include <cstdint>

// With bLogical the logical processors, else the processor cores (the logical count when the
// cores cannot be counted). With bCached a count taken earlier is returned without asking the
// system again.
uint64_t GetProcessorCount(bool bLogical, bool bCached);
