#include "platform/processor_count.h"

#include <gtest/gtest.h>

TEST(ProcessorCount, CoresAreCountedOnceAndNeverExceedTheLogicalProcessors)
{
    const uint64_t cores = GetProcessorCount(false, false);
    const uint64_t logical = GetProcessorCount(true, true);
    EXPECT_GE(cores, 1u);
    EXPECT_GE(logical, cores);
    EXPECT_EQ(GetProcessorCount(false, true), cores);
}
