// The filter's final sort: the order std::sort gives the list, ties included, on many random
// lists and on ordered ones, of every length the filter meets.
#include "board/field_sets.h"
#include "filters/reply_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

void ExpectStdSortOrder(std::vector<TMove> list, const char* kind, int round)
{
    std::vector<TMove> expected = list;
    std::sort(expected.begin(), expected.end(), [](const TMove& a, const TMove& b) { return MoveValueLess(a, b) < 0; });
    SortFilteredReplies(list.data(), static_cast<int>(list.size()));
    ASSERT_TRUE(list.empty() || std::memcmp(expected.data(), list.data(), list.size() * sizeof(TMove)) == 0)
        << kind << ", count " << list.size() << ", round " << round;
}

TEST(ReplySort, MatchesStdSortOnRandomLists)
{
    std::mt19937 random(54);
    // Few distinct values make many ties; the dropped mark and both ends of the signed range
    // are among them.
    const uint8_t values[] = {0x80, 0x81, 0xF8, 0xFE, 0xFF, 0, 1, 2, 4, 126, MOVE_DROPPED};
    for (int count = 0; count <= 130; ++count)
        for (int round = 0; round < 150; ++round) {
            std::vector<TMove> list(static_cast<size_t>(count));
            const int spread = 1 + round % static_cast<int>(sizeof values);
            for (int i = 0; i < count; ++i)
                list[static_cast<size_t>(i)] = TMove{static_cast<uint8_t>(i), static_cast<uint8_t>(random() % 64),
                                                     static_cast<uint8_t>(random() % 32),
                                                     values[random() % static_cast<unsigned>(spread)]};
            ExpectStdSortOrder(list, "random", round);
        }
}

TEST(ReplySort, MatchesStdSortOnOrderedLists)
{
    // Rising, falling, rising then falling and sawtooth values: the pivots' worst cases.
    for (int count = 2; count <= MAX_MOVES; ++count)
        for (int kind = 0; kind < 4; ++kind) {
            std::vector<TMove> list(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                const int rising = i * 253 / count - 127;
                const int value = kind == 0 ? rising : kind == 1 ? -rising : kind == 2 ? (i < count / 2 ? rising : -rising) : i % 7;
                list[static_cast<size_t>(i)] = TMove{static_cast<uint8_t>(i), static_cast<uint8_t>(i / 4), 0,
                                                     static_cast<uint8_t>(static_cast<int8_t>(value))};
            }
            ExpectStdSortOrder(list, "ordered", kind);
        }
}

// Values that drive the median-of-three pivots to their worst split at every step (the
// comparisons fix each value only when std::sort first needs it), so that long lists reach the
// heap sort past the depth limit.
std::vector<int> PivotKillerValues(int count)
{
    const int unset = count;
    std::vector<int> values(static_cast<size_t>(count), unset);
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    int fixed = 0;
    int candidate = 0;
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        auto& vx = values[static_cast<size_t>(x)];
        auto& vy = values[static_cast<size_t>(y)];
        if (vx == unset && vy == unset)
            (x == candidate ? vx : vy) = fixed++;
        if (vx == unset)
            candidate = x;
        else if (vy == unset)
            candidate = y;
        return vx < vy;
    });
    return values;
}

TEST(ReplySort, MatchesStdSortOnPivotKillers)
{
    for (int count = 17; count <= MAX_MOVES; ++count) {
        const std::vector<int> values = PivotKillerValues(count);
        for (int tied = 0; tied < 2; ++tied) {
            std::vector<TMove> list(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                // Halved, each value meets a twin: the heap sort's ties too.
                const int value = (tied ? values[static_cast<size_t>(i)] / 2 : values[static_cast<size_t>(i)]) - 128;
                list[static_cast<size_t>(i)] = TMove{static_cast<uint8_t>(i), static_cast<uint8_t>(i / 4), 0,
                                                     static_cast<uint8_t>(static_cast<int8_t>(value))};
            }
            ExpectStdSortOrder(list, "pivot killer", tied);
        }
    }
}

// The rank sorts count each key's place from the keys above it: values over the whole signed
// range (the keys' extremes), a narrow band at each end of it, and lists all of one value.
TEST(ReplySort, MatchesStdSortOverTheWholeValueRange)
{
    std::mt19937 random(91);
    for (int count = 0; count <= 130; ++count)
        for (int round = 0; round < 60; ++round) {
            std::vector<TMove> list(static_cast<size_t>(count));
            const int kind = round % 4;
            const int one = static_cast<int>(random() % 256) - 128;
            for (int i = 0; i < count; ++i) {
                const int value = kind == 0   ? static_cast<int>(random() % 256) - 128
                                  : kind == 1 ? -128 + static_cast<int>(random() % 3)
                                  : kind == 2 ? 127 - static_cast<int>(random() % 3)
                                              : one;
                list[static_cast<size_t>(i)] = TMove{static_cast<uint8_t>(i), static_cast<uint8_t>(random() % 64),
                                                     static_cast<uint8_t>(random() % 32),
                                                     static_cast<uint8_t>(static_cast<int8_t>(value))};
            }
            ExpectStdSortOrder(list, "whole range", round);
        }
}

} // namespace
