// How a split node's moves are dealt to its workers: every move to exactly one worker, in turn,
// each slice inside the dealt table, also for the layouts that pass the end of a fixed
// 248-entry table (the sanitizer build checks the reach).
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TMove Numbered(int i)
{
    return TMove{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 64), 0, static_cast<uint8_t>(i)};
}

struct TLayout {
    int m_nMoves;
    int m_nWorkers;
};

// 10 over 4 is the small example; 100 over 64 and 190 over 63 need more than 248 entries when
// slices are laid out at a fixed stride (64 x 2 = 128 would do, 63 x 4 = 252 would not).
const TLayout LAYOUTS[] = {{10, 4}, {100, 64}, {190, 63}, {255, 64}, {64, 64}, {65, 64}, {1, 1}};

} // namespace

TEST(FanOutLayout, EveryMoveGoesToOneWorkerInTurnInsideTheTable)
{
    TMove moves[255];
    for (int i = 0; i < 255; ++i)
        moves[i] = Numbered(i);
    for (const TLayout& layout : LAYOUTS) {
        const int m = layout.m_nMoves, n = layout.m_nWorkers;
        SCOPED_TRACE(std::to_string(m) + " over " + std::to_string(n));
        TFanOutDeal deal;
        deal.Deal(moves, static_cast<uint8_t>(m), n);
        const TMove* begin = deal.m_vDealt.data();
        const TMove* end = begin + deal.m_vDealt.size();
        std::vector<int> seen(m, 0);
        int total = 0;
        for (int w = 0; w < n; ++w) {
            const int c = deal.m_cCounts[w];
            // Worker w gets moves w, w + n, w + 2n ...: the first m mod n workers one more.
            EXPECT_EQ(c, (m - w + n - 1) / n) << "worker " << w;
            ASSERT_GE(c, 1);
            const TMove* slice = deal.Slice(w);
            ASSERT_GE(slice, begin);
            ASSERT_LE(slice + c, end);
            for (int j = 0; j < c; ++j) {
                EXPECT_EQ(slice[j].m_cValue, (w + j * n) % 256) << "worker " << w << " entry " << j;
                ++seen[slice[j].m_cValue];
            }
            total += c;
        }
        EXPECT_EQ(total, m);
        for (int i = 0; i < m; ++i)
            EXPECT_EQ(seen[i], 1) << "move " << i;
        // Nothing is dealt beyond the workers' counts.
        for (int w = n; w < FAN_OUT_MAX_WORKERS; ++w)
            EXPECT_EQ(deal.m_cCounts[w], 0);
    }
}
