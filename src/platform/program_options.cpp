#include "platform/program_options.h"

#include <algorithm>

TProgramOptions g_ProgramOptions;

void ComputeDerivedProgramOptions(TProgramOptions& options, uint64_t physicalMemory)
{
    const uint64_t megabytes = physicalMemory >> 20;
    options.TempRegisterLimitMB = static_cast<uint32_t>(megabytes * options.MaxMemRatioForTempReg / 100);
    std::atomic_ref<uint32_t>(options.SchedulerWorkerLimit).store(static_cast<uint32_t>(megabytes * 20 / 100));
    options.PrecalculatedDataQuota = options.MaxMemRatioForPrecalculatedData * physicalMemory / 100;
}

TThreadLayout DefaultThreadLayout(unsigned physicalCores, unsigned logicalProcessors, uint8_t levelsSetting, bool bAllSolutions)
{
    const unsigned cores = std::max(1u, physicalCores);
    const bool bLarge = cores >= 8 || (cores >= 6 && logicalProcessors >= 12);
    if (!bLarge || !bAllSolutions)
        return {std::min(cores, 64u), std::max<uint8_t>(1, levelsSetting)};
    // A thread per core at the root and as many under each split node of the next full move: on
    // 16 cores every key of the corpus came 1.05 times as fast as with the root threads alone
    // (the bare part 1.13 times) and 1.8 times as fast as with 4 threads on two levels. A first
    // solution came slower with them (the bare part 0.85 times): it keeps the levels setting. At most
    // 64 threads, as the options allow.
    return {std::min(cores, 64u), 2};
}
