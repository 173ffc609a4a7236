// The watchdog's sleeps end just past the limit: the stop comes once the limit is exceeded, never a
// whole poll after it.
#include "solving/time_limit_watchdog.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(TimeLimitWatchdog, NoSleepReachesPastTheLimit)
{
    const uint64_t noLimit = static_cast<uint64_t>(UINT32_MAX) * 1000;
    const struct {
        uint64_t m_nElapsed, m_nLimit, m_nSleep;
    } cases[] = {
        {0, 64000, TIME_LIMIT_POLL_MS}, // far from the limit: a poll, so a changed limit applies
        {63500, 64000, 501},            // the last sleep ends just past the limit
        {63999, 64000, 2},
        {64000, 64000, 1},              // exactly the limit spent: not yet run out
        {64001, 64000, 0},              // run out: stop now
        {70000, 64000, 0},              // the limit was lowered below the time spent
        {0, 300, 301},
        {0, 0, 1},
        {5000, noLimit, TIME_LIMIT_POLL_MS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeLimitWatchdogSleepMs(c.m_nElapsed, c.m_nLimit), c.m_nSleep) << c.m_nElapsed << " of " << c.m_nLimit;
}
