// The peek slots of the progress area follow the thread numbering: the deepest level's workers
// are slots 1, 2, ... in number order, and a thread of a level above takes the first slot of
// the range its workers would take.
#include "ui/progress_area.h"

#include <gtest/gtest.h>

#include <set>

TEST(ThreadSlots, FollowTheNumbering)
{
    const struct {
        int64_t m_nNumber;
        int m_nLevels;
        uint32_t m_nThreads, m_nWidth;
        int16_t m_nSlot;
    } cases[] = {
        // t = w = 4, three levels: the deepest level's numbers are 20 .. 83.
        {20, 3, 4, 4, 1},
        {83, 3, 4, 4, 64},
        // Thread 5 of the level above (its workers are 24 .. 27, slots 5 .. 8) shows as slot 5.
        {5, 3, 4, 4, 5},
        {24, 3, 4, 4, 5},
        // A solving thread that split only at the second level: its workers 4 .. 7 take the
        // first slots of their ranges.
        {0, 3, 4, 4, 1},
        {4, 3, 4, 4, 1},
        {7, 3, 4, 4, 13},
        // After the engine forced 8 root threads over a chosen 3: the deepest level starts at
        // 8 x (3 + 1) = 32 and its workers are slots 1 .. 96.
        {32, 3, 8, 3, 1},
        {32 + 95, 3, 8, 3, 96},
        // Two levels: the workers of the solving threads.
        {4, 2, 4, 4, 1},
        {19, 2, 4, 4, 16},
        // Below the deepest level (a nested search), no level, one level only: no slot.
        {100, 3, 4, 4, 0},
        {-1, 3, 4, 4, 0},
        {2, 1, 4, 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThreadSlotOfNumber(c.m_nNumber, c.m_nLevels, c.m_nThreads, c.m_nWidth), c.m_nSlot)
            << c.m_nNumber << " of " << c.m_nLevels << " levels, t " << c.m_nThreads << ", w " << c.m_nWidth;
    // Every worker of the deepest level has a slot of its own.
    std::set<int16_t> slots;
    for (int64_t n = 20; n < 84; ++n)
        slots.insert(ThreadSlotOfNumber(n, 3, 4, 4));
    EXPECT_EQ(slots.size(), 64u);
    EXPECT_EQ(*slots.begin(), 1);
}
