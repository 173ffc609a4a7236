#include "platform/program_options.h"

#include <algorithm>

TProgramOptions g_ProgramOptions;
std::atomic<uint32_t> g_nSchedulerWorkerCap{0};

void ComputeDerivedProgramOptions(TProgramOptions& options, uint64_t physicalMemory)
{
    const uint64_t megabytes = physicalMemory >> 20;
    options.TempRegisterLimitMB = static_cast<uint32_t>(megabytes * options.MaxMemRatioForTempReg / 100);
    g_nSchedulerWorkerCap.store(static_cast<uint32_t>(megabytes * 20 / 100));
    options.PrecalculatedDataQuota = options.MaxMemRatioForPrecalculatedData * physicalMemory / 100;
}

TThreadLayout DefaultThreadLayout(unsigned physicalCores, unsigned logicalProcessors, uint8_t levelsSetting)
{
    const unsigned cores = std::max(1u, physicalCores);
    if (!(cores >= 8 || (cores >= 6 && logicalProcessors >= 12)))
        return {cores, std::max<uint8_t>(1, levelsSetting)};
    // A thread per core at the root and as many under each split node of the next full move: on
    // 16 cores every key of the corpus came about 1.6 times as fast so as with 4 threads on two
    // levels, and the longest solves as fast as with the 16 root threads alone or faster. At most
    // 64, as the options allow.
    return {std::min(cores, 64u), 2};
}
