// Processor counts as the system reports them.
#pragma once

#include <cstdint>

// Online logical processors; at least 1.
uint64_t CountLogicalProcessors();
// Processor cores (distinct package and core ids of the online processors); 0 when unknown.
uint64_t CountProcessorCores();
