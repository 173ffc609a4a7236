/*
 * Checks the ranking of K-element combinations in both directions: index to combination through
 * the stored table, and combination to index through GetIndex. A typed test walks the whole table
 * for eight settings of N, K and L, and two plain tests pin known ranks. GetCombination yields
 * offsets counted from 0 while GetIndex takes fields, which are offsets plus L, so L has to be
 * added before an entry can be ranked again.
 */
#include "packing/combination_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

template <class TMapping>
class CombinationIndexTest : public ::testing::Test {};

// A typed test receives a single type, so this carries the numeric parameters along with the
// mapping they produce.
template <unsigned N_, unsigned K_, unsigned L_>
struct TInstance {
    using TMapping = CMappingCombinationIndexIntoSet<N_, K_, unsigned char, L_>;
    static constexpr unsigned N = N_, K = K_, L = L_;
};

using TInstances = ::testing::Types<TInstance<64, 2, 0>, TInstance<64, 3, 0>, TInstance<64, 4, 0>, TInstance<64, 5, 0>,
                                    TInstance<48, 2, 8>, TInstance<48, 3, 8>, TInstance<48, 4, 8>, TInstance<48, 5, 8>>;
TYPED_TEST_SUITE(CombinationIndexTest, TInstances);

// The table is the C(N,K) ascending combinations in strictly increasing lexicographic order, and
// ranking every entry's fields gives back its index: together, GetIndex is the lexicographic rank.
TYPED_TEST(CombinationIndexTest, TableIsLexicographicAndRankingInvertsIt)
{
    constexpr unsigned N = TypeParam::N, K = TypeParam::K, L = TypeParam::L;
    auto mapping = std::make_unique<typename TypeParam::TMapping>();
    const CMappingCombinationIndexIntoSetBase& base = *mapping;
    const uint64_t count = base.GetCombinationCount();
    uint64_t expected = 1;
    // After step i the product is C(N-K+i, i), so the division is exact as long as the
    // multiplication comes first. For N=48, K=2 it runs 1, 47, 47*48/2 = 1128.
    for (unsigned i = 1; i <= K; ++i)
        expected = expected * (N - K + i) / i;
    ASSERT_EQ(count, expected);
    EXPECT_EQ(mapping->m_nCombinationSize, K);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(mapping->m_pCombinations), base.GetCombination(0));

    const unsigned char* previous = nullptr;
    unsigned char fields[K];
    for (uint64_t index = 0; index < count; ++index) {
        const unsigned char* entry = base.GetCombination(index);
        for (unsigned i = 0; i < K; ++i) {
            ASSERT_LT(entry[i], N);
            if (i > 0) {
                ASSERT_LT(entry[i - 1], entry[i]);
            }
            // Offset 0 with L=8 is field 8; ranking the raw offset would be wrong wherever L is
            // not 0.
            fields[i] = static_cast<unsigned char>(entry[i] + L);
        }
        if (previous) {
            ASSERT_TRUE(std::lexicographical_compare(previous, previous + K, entry, entry + K)) << index;
        }
        previous = entry;
        ASSERT_EQ(base.GetIndex(fields), index);
    }

    for (unsigned i = 0; i < K; ++i)
        fields[i] = static_cast<unsigned char>(L + i);
    EXPECT_EQ(base.GetIndex(fields), 0u);
    // The K highest fields form the last combination: 54 and 55 for N=48, K=2, L=8, with rank
    // 1127.
    for (unsigned i = 0; i < K; ++i)
        fields[i] = static_cast<unsigned char>(L + N - K + i);
    EXPECT_EQ(base.GetIndex(fields), count - 1);
}

TEST(CombinationIndex, KnownRanksOfPairs)
{
    auto pawns = std::make_unique<CMappingCombinationIndexIntoSet<48, 2, unsigned char, 8>>();
    auto pieces = std::make_unique<CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>>();
    struct TCase {
        const CMappingCombinationIndexIntoSetBase* mapping;
        unsigned char x, y;
        uint64_t rank;
    };
    // With 48 fields from 8, the pairs starting on 8 take ranks 0 to 46 (partners 9 to 55), so
    // 9,10 follows at 47. With 64 fields from 0, the lowest field has 63 partners, so 1,2 gets
    // rank 63.
    const TCase cases[] = {
        {pawns.get(), 8, 9, 0}, {pawns.get(), 54, 55, 1127}, {pawns.get(), 8, 55, 46}, {pawns.get(), 9, 10, 47},
        {pieces.get(), 0, 1, 0}, {pieces.get(), 0, 63, 62}, {pieces.get(), 1, 2, 63}, {pieces.get(), 62, 63, 2015},
    };
    for (const TCase& c : cases) {
        const unsigned char fields[2] = {c.x, c.y};
        EXPECT_EQ(c.mapping->GetIndex(fields), c.rank) << int(c.x) << "," << int(c.y);
    }
}

TEST(CombinationIndex, PawnCombinationsAreOffsetsNotFields)
{
    auto mapping = std::make_unique<CMappingCombinationIndexIntoSet<48, 5, unsigned char, 8>>();
    const unsigned char* first = mapping->GetCombination(0);
    EXPECT_EQ(std::vector<int>(first, first + 5), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(mapping->GetCombinationCount(), 1712304u);
    // The first combination holding field 9 (offset 1) as its lowest: every set starting on 8 precedes it.
    const unsigned char fields[5] = {9, 10, 11, 12, 13};
    // The difference is 178365 = C(47,4): the sets that hold offset 0 and four of the other 47.
    EXPECT_EQ(mapping->GetIndex(fields), 1712304u - 1533939u); // C(48,5) - C(47,5)
}

} // namespace
