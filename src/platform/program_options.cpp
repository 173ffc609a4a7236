#include "platform/program_options.h"

TProgramOptions g_ProgramOptions;
std::atomic<uint32_t> g_nSchedulerWorkerCap{0};

void ComputeDerivedProgramOptions(TProgramOptions& options, uint64_t physicalMemory)
{
    const uint64_t megabytes = physicalMemory >> 20;
    options.TempRegisterLimitMB = static_cast<uint32_t>(megabytes * options.MaxMemRatioForTempReg / 100);
    g_nSchedulerWorkerCap.store(static_cast<uint32_t>(megabytes * 20 / 100));
    options.PrecalculatedDataQuota = options.MaxMemRatioForPrecalculatedData * physicalMemory / 100;
}
