#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using TSub = TTemporaryChessboardRegister<1>;

// A stand-in address per key: the table never follows its pointers.
TSub* FakeSub(uint64_t key) { return reinterpret_cast<TSub*>(static_cast<uintptr_t>(0x1000 + key * 64)); }

// The table and the tree it replaced hold the same entries in the same order.
void ExpectSame(const TSubregisterTable& table, const std::map<uint64_t, TSub*>& model)
{
    ASSERT_EQ(table.size(), model.size());
    EXPECT_EQ(table.empty(), model.empty());
    auto it = model.begin();
    for (const auto& [key, sub] : table) {
        EXPECT_EQ(key, it->first);
        EXPECT_EQ(sub, it->second);
        ++it;
    }
}

} // namespace

TEST(SubregisterTable, AnEmptyTableFindsNothing)
{
    const TSubregisterTable table;
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find(0), table.end());
    EXPECT_EQ(table.count(HeuristicsKey(0x80, 3)), 0u);
    EXPECT_THROW(table.at(1), std::out_of_range);
}

TEST(SubregisterTable, KeysAddedInAnyOrderAreWalkedInKeyOrder)
{
    // Keys as the searches make them: low heuristic bits, parameters in the high word.
    const std::vector<uint64_t> keys = {HeuristicsKey(0x80, 0), HeuristicsKey(0x1, 7),   HeuristicsKey(0x80, 2),
                                        HeuristicsKey(0x0, 1),  HeuristicsKey(0xFFFF, 0), HeuristicsKey(0x40, 0),
                                        ~0ull,                  1};
    TSubregisterTable table;
    std::map<uint64_t, TSub*> model;
    for (const uint64_t key : keys) {
        table.emplace(key, FakeSub(key));
        model.emplace(key, FakeSub(key));
        ExpectSame(table, model);
    }
    for (const uint64_t key : keys) {
        ASSERT_NE(table.find(key), table.end());
        EXPECT_EQ(table.find(key)->first, key);
        EXPECT_EQ(table.at(key), FakeSub(key));
        EXPECT_EQ(table.count(key), 1u);
        // A neighbouring key not added is not found.
        if (model.count(key + 1) == 0) {
            EXPECT_EQ(table.find(key + 1), table.end());
        }
    }
}

TEST(SubregisterTable, AgreesWithTheTreeOverRandomAddsFindsSwapsAndClears)
{
    std::mt19937_64 random(20270102);
    TSubregisterTable table, other;
    std::map<uint64_t, TSub*> model, otherModel;
    for (int step = 0; step < 20000; ++step) {
        // Few distinct keys, as in a solve, so that finds hit often.
        const uint64_t key = HeuristicsKey(static_cast<uint32_t>(random() % 24), static_cast<uint32_t>(random() % 3));
        switch (random() % 16) {
        case 0:
            if (random() % 8 == 0) {
                table.clear();
                model.clear();
            }
            break;
        case 1:
            table.swap(other);
            model.swap(otherModel);
            break;
        case 2:
        case 3:
        case 4:
            if (model.count(key) == 0) {
                table.emplace(key, FakeSub(key + step));
                model.emplace(key, FakeSub(key + step));
            }
            break;
        default: {
            const auto it = table.find(key);
            const auto expected = model.find(key);
            ASSERT_EQ(it == table.end(), expected == model.end()) << key;
            if (it != table.end()) {
                EXPECT_EQ(it->first, key);
                EXPECT_EQ(it->second, expected->second);
                // The found entry can be changed in place, as the owners' walks do.
                TSubregisterTable::iterator mutableIt = table.find(key);
                EXPECT_EQ(&*mutableIt, &*it);
            }
            EXPECT_EQ(table.count(key), model.count(key));
        }
        }
        if (step % 97 == 0) {
            ExpectSame(table, model);
            ExpectSame(other, otherModel);
        }
    }
    ExpectSame(table, model);
    ExpectSame(other, otherModel);
}
