// Machine facts of the platform layer: memory and processors.
#pragma once

#include <cstdint>

struct TMemoryStatus {
    uint64_t m_nTotalPhysical = 0;     // bytes
    uint64_t m_nAvailablePhysical = 0; // bytes
};

TMemoryStatus GetMemoryStatus();
// The physical memory alone, asked of the system once (it does not change while the program runs).
uint64_t GetTotalPhysicalMemory();

// The logical processors online; at least 1.
unsigned CountLogicalProcessors();

// The processor cores: the distinct (physical package, core) pairs of the online processors
// listed under cpuRoot. 0 when the topology cannot be read.
unsigned CountPhysicalCores(const char* cpuRoot = "/sys/devices/system/cpu");

// The resident memory of this process in bytes (its working set); 0 when it cannot be read.
uint64_t GetProcessWorkingSetSize();
