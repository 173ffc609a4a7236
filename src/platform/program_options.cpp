#include "platform/program_options.h"

TProgramOptions g_ProgramOptions;

void ComputeDerivedProgramOptions(TProgramOptions& options, uint64_t physicalMemory)
{
    const uint64_t megabytes = physicalMemory >> 20;
    options.TempRegisterLimitMB = static_cast<uint32_t>(megabytes * options.MaxMemRatioForTempReg / 100);
    options.SchedulerWorkerLimit = static_cast<uint32_t>(megabytes * 20 / 100);
    options.PrecalculatedDataQuota = options.MaxMemRatioForPrecalculatedData * physicalMemory / 100;
}
