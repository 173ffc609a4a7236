// The peek slots of the progress area follow the thread numbering: the deepest level's workers
// are slots 1, 2, ... in number order from its first thread on; a thread of a level above has
// no slot.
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
        // Threads of the levels above (the solving threads 0 .. 3, their workers 4 .. 19) have
        // no slot; worker 24 of thread 5 has slot 5.
        {5, 3, 4, 4, 0},
        {24, 3, 4, 4, 5},
        {0, 3, 4, 4, 0},
        {4, 3, 4, 4, 0},
        {19, 3, 4, 4, 0},
        // After the engine forced 8 root threads over a chosen 3: the deepest level starts at
        // 8 x (3 + 1) = 32 and its workers are slots 1 .. 96.
        {32, 3, 8, 3, 1},
        {32 + 95, 3, 8, 3, 96},
        // Two levels: the workers of the solving threads.
        {4, 2, 4, 4, 1},
        {19, 2, 4, 4, 16},
        // Two levels: a solving thread has no slot.
        {3, 2, 4, 4, 0},
        // Numbers after the deepest level's go on counting; no number, one level only: no slot.
        {100, 3, 4, 4, 81},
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
