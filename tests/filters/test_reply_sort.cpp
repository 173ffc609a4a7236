// The filter's final sort: the order std::sort gives the list, ties included, on many random
// lists of every length the filter meets.
#include "filters/filter_defences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(ReplySort, MatchesStdSortOnRandomLists)
{
    std::mt19937 random(54);
    // Few distinct values make many ties; the dropped mark and both ends of the signed range
    // are among them.
    const uint8_t values[] = {0x80, 0x81, 0xF8, 0xFE, 0xFF, 0, 1, 2, 4, 126, MOVE_DROPPED};
    for (int count = 0; count <= 40; ++count)
        for (int round = 0; round < 300; ++round) {
            std::vector<TMove> list(static_cast<size_t>(count));
            const int spread = 1 + round % static_cast<int>(sizeof values);
            for (int i = 0; i < count; ++i)
                list[static_cast<size_t>(i)] = TMove{static_cast<uint8_t>(i), static_cast<uint8_t>(random() % 64),
                                                     static_cast<uint8_t>(random() % 32),
                                                     values[random() % static_cast<unsigned>(spread)]};
            std::vector<TMove> expected = list;
            std::sort(expected.begin(), expected.end(), [](const TMove& a, const TMove& b) { return MoveValueLess(a, b) < 0; });
            SortFilteredReplies(list.data(), count);
            ASSERT_EQ(0, count == 0 ? 0 : std::memcmp(expected.data(), list.data(), list.size() * sizeof(TMove)))
                << "count " << count << ", round " << round;
        }
}

} // namespace
