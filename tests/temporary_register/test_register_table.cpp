#include "register_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace register_test;

namespace {

TRegisterValue Value(uint16_t mate, uint16_t noMate) { return {mate, noMate}; }

bool IsMapBucket(const TRegisterCombinedMap& table, uint32_t bucket) { return (table.m_pBuckets[bucket] >> 63) != 0; }

} // namespace

TEST(RegisterItem, OrderReadsLittleEndianWords)
{
    TChessboardRegisterItem a{}, b{};
    // a1 is the lowest byte of word 0, so a figure on b1 outweighs one on a1.
    a.m_cFields[0] = WHITE_KING;
    b.m_cFields[1] = WHITE_KING;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);

    // A black figure on h1 sorts after an empty h1 whatever follows.
    TChessboardRegisterItem emptyH1{}, blackH1{};
    emptyH1.m_cFields[63] = BLACK_QUEEN;
    blackH1.m_cFields[7] = BLACK_KING;
    EXPECT_TRUE(emptyH1 < blackH1);
    EXPECT_FALSE(blackH1 < emptyH1);

    EXPECT_FALSE(a < a);
    EXPECT_TRUE(a == TChessboardRegisterItem(a.m_cFields));
    EXPECT_FALSE(a == b);
}

// Keys that differ in one bit of one field, on every field and every bit, at every offset of the
// compared copies (the look-ups compare keys inside items, which are not aligned).
TEST(RegisterItem, EqualityMissesNoDifferingByte)
{
    uint8_t base[64];
    for (int i = 0; i < 64; ++i)
        base[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : 0x40 + i);
    alignas(16) uint8_t buffer[64 + 16];
    int compared = 0;
    for (int offset = 0; offset < 16; ++offset) {
        uint8_t* other = buffer + offset;
        std::copy(std::begin(base), std::end(base), other);
        EXPECT_TRUE(TChessboardRegisterItem::AreEqual(base, other)) << offset;
        for (int field = 0; field < 64; ++field) {
            for (int bit = 0; bit < 8; ++bit) {
                other[field] ^= static_cast<uint8_t>(1u << bit);
                EXPECT_FALSE(TChessboardRegisterItem::AreEqual(base, other)) << offset << ' ' << field << ' ' << bit;
                EXPECT_FALSE(TChessboardRegisterItem::AreEqual(other, base)) << offset << ' ' << field << ' ' << bit;
                other[field] ^= static_cast<uint8_t>(1u << bit);
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 16 * 64 * 8);
}

TEST(RegisterItem, HashIsWeightedSumOfFields)
{
    TChessboard board;
    EXPECT_EQ(TChessboard::CalculateHash(board), 0u);
    board.m_cFields[0] = WHITE_KING;  // weight 1
    board.m_cFields[63] = BLACK_KING; // weight 64 * 64
    board.m_cFields[9] = BLACK_BLOCKED_PAWN; // weight 100
    EXPECT_EQ(TChessboard::CalculateHash(board), 0x41u + 0x81u * 4096u + 0xA2u * 100u);
    // Side to move, castling and en-passant state are no part of it.
    board.m_shPliesLeft = 6;
    board.m_LastMove = {52, 36, 0, 1};
    EXPECT_EQ(TChessboard::CalculateHash(board), 0x41u + 0x81u * 4096u + 0xA2u * 100u);
}

// The largest codes on every field, and codes that differ on every field: the sum stays exact.
TEST(RegisterItem, HashIsExactForEveryCodeOnEveryField)
{
    TChessboard board;
    std::fill(std::begin(board.m_cFields), std::end(board.m_cFields), 0xFF);
    EXPECT_EQ(TChessboard::CalculateHash(board), 255u * (64u * 65u * 129u / 6u));
    uint32_t expected = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        board.m_cFields[i] = static_cast<uint8_t>(37 * i + 11);
        expected += board.m_cFields[i] * (i + 1) * (i + 1);
    }
    EXPECT_EQ(TChessboard::CalculateHash(board), expected);
}

TEST(RegisterTable, UnsizedTableFindsNothing)
{
    TRegisterCombinedMap table;
    auto board = NumberedBoard(1);
    EXPECT_EQ(table.Find(board->m_cFields, 0), nullptr);
    EXPECT_TRUE(table.IsBucketEmpty(0));
    EXPECT_EQ(table.RemoveNMovers(255, 255), 0u);
    table.Empty(true, nullptr, nullptr, true);
    EXPECT_FALSE(table.IsSized());
}

TEST(RegisterTable, NinthItemTurnsBucketIntoMapThatStays)
{
    TRegisterCombinedMap table;
    ASSERT_TRUE(table.Resize(1)); // every board lands in bucket 0
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (uint32_t i = 0; i < 9; ++i)
        boards.push_back(NumberedBoard(i + 1));

    for (uint32_t i = 0; i < 8; ++i) {
        ASSERT_EQ(table.Find(boards[i]->m_cFields, 0), nullptr);
        table.Add(boards[i]->m_cFields, 0, Value(static_cast<uint16_t>(i + 1), 0));
    }
    EXPECT_FALSE(IsMapBucket(table, 0));
    table.Add(boards[8]->m_cFields, 0, Value(99, 0));
    EXPECT_TRUE(IsMapBucket(table, 0));
    for (uint32_t i = 0; i < 9; ++i) {
        const TRegisterValue* value = table.Find(boards[i]->m_cFields, 0);
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(value->MovesMate, i < 8 ? i + 1 : 99u);
    }
    // A map walks in key order.
    std::vector<TChessboardRegisterItem> keys;
    table.ForEachItem([&](const TChessboardRegisterItem& key, const TRegisterValue&) { keys.push_back(key); });
    ASSERT_EQ(keys.size(), 9u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // Removing 8 leaves a map with one item.
    EXPECT_EQ(table.RemoveNMovers(8, 0), 8u);
    EXPECT_TRUE(IsMapBucket(table, 0));
    EXPECT_EQ(CountItems(table), 1u);
    EXPECT_NE(table.Find(boards[8]->m_cFields, 0), nullptr);
}

TEST(RegisterTable, RemovalTestsTheItemThatMovesIntoAGap)
{
    TRegisterCombinedMap table;
    table.Resize(1);
    auto a = NumberedBoard(1), b = NumberedBoard(2), c = NumberedBoard(3), d = NumberedBoard(4);
    table.Add(a->m_cFields, 0, Value(3, 0));
    table.Add(b->m_cFields, 0, Value(0, 5));
    table.Add(c->m_cFields, 0, Value(9, 0));
    table.Add(d->m_cFields, 0, Value(5, 6)); // the no-mate bound keeps it
    EXPECT_EQ(table.RemoveNMovers(5, 5), 2u);
    std::vector<uint16_t> remaining;
    table.ForEachItem([&](const TChessboardRegisterItem&, const TRegisterValue& v) { remaining.push_back(v.MovesMate); });
    EXPECT_EQ(remaining, (std::vector<uint16_t>{9, 5}));
    EXPECT_FALSE(table.IsBucketEmpty(0));
    // An emptied vector is freed: no container stays without an item; the bucket takes new ones.
    EXPECT_EQ(table.RemoveNMovers(255, 255), 2u);
    EXPECT_EQ(table.m_pBuckets[0], 0u);
    EXPECT_TRUE(table.IsBucketEmpty(0));
    table.Add(a->m_cFields, 0, Value(7, 0));
    EXPECT_EQ(table.Find(a->m_cFields, 0)->MovesMate, 7);
}

TEST(RegisterTable, ResizeDropsItemsOnlyWhenTheCountChanges)
{
    TRegisterCombinedMap table;
    table.Resize(16);
    auto board = NumberedBoard(7);
    const uint32_t hash = TChessboard::CalculateHash(*board);
    table.Add(board->m_cFields, hash, Value(5, 0));
    EXPECT_FALSE(table.Resize(16));
    EXPECT_NE(table.Find(board->m_cFields, hash), nullptr);
    EXPECT_TRUE(table.Resize(32));
    EXPECT_EQ(table.Find(board->m_cFields, hash), nullptr);
    EXPECT_EQ(table.m_nBucketCount, 32u);
}

TEST(RegisterTable, EmptyKeepsOrFreesTheArray)
{
    TRegisterCombinedMap table;
    table.Resize(4);
    for (uint32_t i = 1; i <= 40; ++i) {
        auto board = NumberedBoard(i);
        table.Add(board->m_cFields, TChessboard::CalculateHash(*board), Value(5, 0));
    }
    std::atomic<uint32_t> items{40}, owner{40};
    table.Empty(true, &items, &owner, true);
    EXPECT_TRUE(table.IsSized());
    EXPECT_EQ(CountItems(table), 0u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(table.m_pBuckets[i], 0u);
    table.Empty(false, &items, &owner, true);
    EXPECT_FALSE(table.IsSized());
    EXPECT_EQ(table.m_nBucketCount, 0u);
}

namespace {

// Adds the boards numbered first.. first + count - 1 with their numbers as no-mate plies, some
// buckets growing into maps; returns their model.
std::map<TChessboardRegisterItem, uint16_t> FillNumbered(TRegisterCombinedMap& table, uint32_t first, uint32_t count)
{
    std::map<TChessboardRegisterItem, uint16_t> model;
    for (uint32_t i = first; i < first + count; ++i) {
        auto board = NumberedBoard(i);
        const uint32_t hash = TChessboard::CalculateHash(*board);
        if (!table.Find(board->m_cFields, hash))
            table.Add(board->m_cFields, hash, Value(0, static_cast<uint16_t>(i)));
        model[TChessboardRegisterItem(*board)] = static_cast<uint16_t>(i);
    }
    return model;
}

// The table holds what the model holds, no more.
void ExpectTableHolds(const TRegisterCombinedMap& table, const std::map<TChessboardRegisterItem, uint16_t>& model,
                      const std::string& name)
{
    std::map<TChessboardRegisterItem, uint16_t> walked;
    table.ForEachItem([&](const TChessboardRegisterItem& key, const TRegisterValue& value) { walked[key] = value.MovesNoMate; });
    EXPECT_EQ(walked, model) << name;
    for (const auto& [key, plies] : model) {
        const TRegisterValue* value = table.Find(key.m_cFields, TChessboard::CalculateHash(*NumberedBoard(plies)));
        ASSERT_NE(value, nullptr) << name << ", " << plies;
        EXPECT_EQ(value->MovesNoMate, plies) << name;
    }
}

} // namespace

TEST(RegisterTable, AnArrayLetGoOfServesTheNextTableOfItsSizeAsAFreshOneWould)
{
    // A small array and one of the large (huge-page) kind, let go of in each way a table has:
    // by a resize to another count, by an emptying that frees the array and by its end. The
    // next table of that size gets the same array back, all 0, and stores and finds in it
    // exactly what a model holds.
    enum EWay { RESIZE, EMPTY, DESTROY };
    for (const uint32_t buckets : {64u, REGISTER_BUCKETS_LARGE}) {
        for (const EWay way : {RESIZE, EMPTY, DESTROY}) {
            const std::string name = std::to_string(buckets) + " buckets, way " + std::to_string(way);
            const uint64_t* given = nullptr;
            {
                auto table = std::make_unique<TRegisterCombinedMap>();
                ASSERT_TRUE(table->Resize(buckets));
                ASSERT_TRUE(IsArrayClear(*table)) << name;
                given = table->m_pBuckets;
                ExpectTableHolds(*table, FillNumbered(*table, 1, 3000), name);
                if (way == RESIZE)
                    table->Resize(buckets / 2);
                else if (way == EMPTY)
                    table->Empty(false, nullptr, nullptr, true);
            }
            TRegisterCombinedMap next;
            ASSERT_TRUE(next.Resize(buckets));
            EXPECT_EQ(next.m_pBuckets, given) << name;
            EXPECT_TRUE(IsArrayClear(next)) << name;
            EXPECT_EQ(CountItems(next), 0u) << name;
            ExpectTableHolds(next, FillNumbered(next, 2000, 3000), name);
        }
    }
}

TEST(RegisterTable, AGrowingMapOfNearlyEqualKeysFindsAndWalksInKeyOrder)
{
    // Keys that differ in one square only (so in their last word, their first, or in the middle
    // of a word), with one hash for all or one each; 200 of them take a map through several
    // growths, added in a scrambled order.
    struct TCase {
        int m_nSquare;
        bool m_bOneHash;
    };
    for (const TCase c : {TCase{63, true}, TCase{63, false}, TCase{0, true}, TCase{0, false}, TCase{35, true}}) {
        TRegisterCombinedMap table;
        table.Resize(1);
        constexpr uint32_t COUNT = 200;
        std::vector<TChessboardRegisterItem> keys;
        for (uint32_t i = 0; i < COUNT; ++i) {
            TChessboardRegisterItem key{};
            std::fill(std::begin(key.m_cFields), std::end(key.m_cFields), WHITE_PAWN);
            key.m_cFields[c.m_nSquare] = static_cast<uint8_t>((i * 73) % COUNT + 1); // scrambled, distinct
            keys.push_back(key);
        }
        auto hashOf = [&](uint32_t i) { return c.m_bOneHash ? 5u : 5u + (i << 1); }; // the bucket stays 0
        const std::string name = "square " + std::to_string(c.m_nSquare) + (c.m_bOneHash ? ", one hash" : "");
        for (uint32_t i = 0; i < COUNT; ++i) {
            ASSERT_EQ(table.Find(keys[i].m_cFields, hashOf(i)), nullptr) << name << ", " << i;
            table.Add(keys[i].m_cFields, hashOf(i), Value(static_cast<uint16_t>(1 + i % 2), static_cast<uint16_t>(i)));
        }
        ASSERT_TRUE(IsMapBucket(table, 0)) << name;
        auto expectWalkInOrder = [&](uint32_t count) {
            std::vector<TChessboardRegisterItem> walked;
            table.ForEachItem([&](const TChessboardRegisterItem& key, const TRegisterValue&) { walked.push_back(key); });
            EXPECT_EQ(walked.size(), count) << name;
            EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end())) << name;
        };
        expectWalkInOrder(COUNT);
        for (uint32_t i = 0; i < COUNT; ++i) {
            const TRegisterValue* value = table.Find(keys[i].m_cFields, hashOf(i));
            ASSERT_NE(value, nullptr) << name << ", " << i;
            EXPECT_EQ(value->MovesNoMate, i) << name;
        }

        // The items with a mate in 1 go; the others stay where they are found, and the gone
        // ones come back.
        EXPECT_EQ(table.RemoveNMovers(1, 255), COUNT / 2) << name;
        expectWalkInOrder(COUNT / 2);
        for (uint32_t i = 0; i < COUNT; ++i) {
            const TRegisterValue* value = table.Find(keys[i].m_cFields, hashOf(i));
            ASSERT_EQ(value != nullptr, i % 2 == 1) << name << ", " << i;
            if (value) {
                EXPECT_EQ(value->MovesNoMate, i) << name;
            }
        }
        for (uint32_t i = 0; i < COUNT; i += 2)
            table.Add(keys[i].m_cFields, hashOf(i), Value(7, static_cast<uint16_t>(i)));
        expectWalkInOrder(COUNT);
        for (uint32_t i = 0; i < COUNT; ++i) {
            const TRegisterValue* value = table.Find(keys[i].m_cFields, hashOf(i));
            ASSERT_NE(value, nullptr) << name << ", " << i;
            EXPECT_EQ(value->MovesMate, i % 2 == 0 ? 7u : 2u) << name;
        }
    }
}

// A map walks in key order however its items came: the same items added to one bucket in rising,
// falling and shuffled key order, through the change into a map and several growths, walk and
// write their file records alike, and so after a removal and new adds.
TEST(RegisterTable, AMapWalksAndWritesAlikeWhateverOrderItsItemsCame)
{
    constexpr uint32_t COUNT = 300;
    std::vector<std::pair<TChessboardRegisterItem, TRegisterValue>> items;
    std::mt19937 random(77);
    for (uint32_t i = 0; i < COUNT; ++i) {
        TChessboardRegisterItem key{};
        // Distinct keys that differ in several words.
        for (int square : {3, 12, 30, 45, 60})
            key.m_cFields[square] = static_cast<uint8_t>(random() % 3 == 0 ? 0 : 0x41 + random() % 6);
        key.m_cFields[20] = static_cast<uint8_t>(i & 0xFF);
        key.m_cFields[52] = static_cast<uint8_t>(i >> 8);
        items.push_back({key, Value(static_cast<uint16_t>(1 + 2 * (i % 3)), static_cast<uint16_t>(2 * (i % 4)))});
    }
    auto sorted = items;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto falling = sorted;
    std::reverse(falling.begin(), falling.end());

    using TWalk = std::vector<std::pair<TChessboardRegisterItem, TRegisterValue>>;
    auto walkOf = [](const TRegisterCombinedMap& table) {
        TWalk walk;
        table.ForEachItem([&](const TChessboardRegisterItem& key, const TRegisterValue& value) { walk.push_back({key, value}); });
        return walk;
    };
    auto sameWalk = [](const TWalk& a, const TWalk& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.first == y.first && x.second.MovesMate == y.second.MovesMate && x.second.MovesNoMate == y.second.MovesNoMate;
        });
    };
    auto recordsOf = [](const TRegisterCombinedMap& table) {
        std::vector<uint8_t> records;
        for (uint16_t level = 1; level <= 9; ++level) {
            std::vector<uint8_t> buffer(COUNT * 68 + 68);
            uint64_t written = 0;
            EXPECT_TRUE(table.CopyLevel(buffer.data(), buffer.size(), written, level));
            records.insert(records.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written));
        }
        return records;
    };

    TWalk expected;
    std::vector<uint8_t> expectedRecords;
    int order = 0;
    for (const auto* list : {&sorted, &falling, &items}) {
        const std::string name = "order " + std::to_string(order++);
        TRegisterCombinedMap table;
        table.Resize(1);
        for (uint32_t i = 0; i < COUNT; ++i) {
            const auto& [key, value] = (*list)[i];
            ASSERT_EQ(table.Find(key.m_cFields, i), nullptr) << name;
            table.Add(key.m_cFields, i, value);
            if (i == 8) {
                EXPECT_TRUE(IsMapBucket(table, 0)) << name;
            }
            if (i == 8 || i == 16 || i == 17 || i == 100 || i == COUNT - 1) {
                // The walk so far is the items added so far in key order.
                TWalk so(list->begin(), list->begin() + i + 1);
                std::sort(so.begin(), so.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
                EXPECT_TRUE(sameWalk(walkOf(table), so)) << name << ", " << i;
            }
        }
        // A removal of the mates in 1 with no-mates up to 2, then the removed items back with
        // another value.
        const uint32_t removed = table.RemoveNMovers(1, 2);
        EXPECT_EQ(removed, std::count_if(list->begin(), list->end(), [](const auto& item) {
                      return item.second.MovesMate <= 1 && item.second.MovesNoMate <= 2;
                  })) << name;
        uint32_t back = 0;
        for (const auto& [key, value] : *list) {
            if (value.MovesMate <= 1 && value.MovesNoMate <= 2) {
                table.Add(key.m_cFields, 1000 + back++, Value(9, 0));
            }
        }
        EXPECT_EQ(back, removed) << name;
        const TWalk walk = walkOf(table);
        const std::vector<uint8_t> records = recordsOf(table);
        if (expected.empty()) {
            expected = walk;
            expectedRecords = records;
            EXPECT_EQ(walk.size(), COUNT);
            EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
            EXPECT_FALSE(records.empty());
        } else {
            EXPECT_TRUE(sameWalk(walk, expected)) << name;
            EXPECT_EQ(records, expectedRecords) << name;
        }
    }
}
