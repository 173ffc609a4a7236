#include "platform/processor_count.h"
#include "platform/program_options.h"

#include <gtest/gtest.h>

TEST(ProcessorCount, CoresAreCountedOnceAndNeverExceedTheLogicalProcessors)
{
    const uint64_t cores = GetProcessorCount(false, false);
    const uint64_t logical = GetProcessorCount(true, true);
    EXPECT_GE(cores, 1u);
    EXPECT_GE(logical, cores);
    EXPECT_EQ(GetProcessorCount(false, true), cores);
}

// The layout of a solve that no one gives one: a small machine keeps the levels setting, a large
// one (8 cores, or 6 with 12 logical processors) a thread per core, at most 64, on two levels for
// every key and on the levels setting for a first solution.
TEST(DefaultThreadLayout, FollowsTheCoresTheLevelsSettingAndTheMode)
{
    struct Case {
        unsigned nCores, nLogical;
        uint8_t cSetting;
        bool bAll;
        TThreadLayout expected;
    };
    for (const Case& c : {Case{0, 0, 1, true, {1, 1}}, Case{1, 1, 0, true, {1, 1}}, Case{4, 8, 3, true, {4, 3}},
                          Case{6, 6, 1, true, {6, 1}}, Case{6, 12, 1, true, {6, 2}}, Case{6, 12, 1, false, {6, 1}},
                          Case{7, 7, 1, true, {7, 1}}, Case{8, 8, 1, true, {8, 2}}, Case{16, 16, 1, true, {16, 2}},
                          Case{16, 16, 1, false, {16, 1}}, Case{16, 32, 3, true, {16, 2}}, Case{16, 32, 3, false, {16, 3}},
                          Case{64, 128, 1, true, {64, 2}}, Case{96, 96, 1, true, {64, 2}}, Case{96, 96, 0, false, {64, 1}}}) {
        const TThreadLayout layout = DefaultThreadLayout(c.nCores, c.nLogical, c.cSetting, c.bAll);
        EXPECT_EQ(layout.m_nThreadsPerLevel, c.expected.m_nThreadsPerLevel) << c.nCores << "/" << c.nLogical << "/" << c.bAll;
        EXPECT_EQ(layout.m_nLevels, c.expected.m_nLevels) << c.nCores << "/" << c.nLogical << "/" << c.bAll;
    }
}
