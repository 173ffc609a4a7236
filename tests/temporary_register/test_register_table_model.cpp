// The table against a plain model of its buckets: a vector keeps its items in the order they
// came, a map (from the 9th item on, until the bucket is emptied) in key order; look-ups, adds
// and removal walks in any mix answer as the model does.
#include "register_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace register_test;

namespace {

struct TModelBucket {
    bool m_bMap = false;
    std::vector<std::pair<TChessboardRegisterItem, TRegisterValue>> m_Items; // in arrival order
};

class TTableModel {
public:
    explicit TTableModel(uint32_t buckets) : m_Buckets(buckets) {}

    TRegisterValue* Find(const TChessboardRegisterItem& key, uint32_t hash)
    {
        for (auto& [k, v] : Bucket(hash).m_Items)
            if (k == key)
                return &v;
        return nullptr;
    }
    void Add(const TChessboardRegisterItem& key, uint32_t hash, TRegisterValue value)
    {
        TModelBucket& bucket = Bucket(hash);
        if (bucket.m_Items.size() == TRegisterCombinedMap::VECTOR_BUCKET_ITEMS)
            bucket.m_bMap = true;
        bucket.m_Items.emplace_back(key, value);
    }
    uint32_t RemoveNMovers(uint16_t mateBound, uint16_t noMateBound)
    {
        uint32_t removed = 0;
        for (TModelBucket& bucket : m_Buckets) {
            removed += static_cast<uint32_t>(std::erase_if(bucket.m_Items, [&](const auto& item) {
                return item.second.MovesMate <= mateBound && item.second.MovesNoMate <= noMateBound;
            }));
            if (bucket.m_Items.empty())
                bucket.m_bMap = false;
        }
        return removed;
    }
    void Empty()
    {
        for (TModelBucket& bucket : m_Buckets)
            bucket = {};
    }
    std::vector<std::pair<TChessboardRegisterItem, TRegisterValue>> Walk() const
    {
        std::vector<std::pair<TChessboardRegisterItem, TRegisterValue>> out;
        for (const TModelBucket& bucket : m_Buckets) {
            auto items = bucket.m_Items;
            if (bucket.m_bMap)
                std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            out.insert(out.end(), items.begin(), items.end());
        }
        return out;
    }
    bool IsMap(uint32_t bucket) const { return m_Buckets[bucket].m_bMap; }

private:
    TModelBucket& Bucket(uint32_t hash) { return m_Buckets[hash & (m_Buckets.size() - 1)]; }
    std::vector<TModelBucket> m_Buckets;
};

std::vector<std::pair<TChessboardRegisterItem, TRegisterValue>> WalkOf(const TRegisterCombinedMap& table)
{
    std::vector<std::pair<TChessboardRegisterItem, TRegisterValue>> out;
    table.ForEachItem([&](const TChessboardRegisterItem& key, const TRegisterValue& value) { out.emplace_back(key, value); });
    return out;
}

bool SameWalk(const std::vector<std::pair<TChessboardRegisterItem, TRegisterValue>>& a,
              const std::vector<std::pair<TChessboardRegisterItem, TRegisterValue>>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.MovesMate == y.second.MovesMate && x.second.MovesNoMate == y.second.MovesNoMate;
    });
}

} // namespace

TEST(RegisterTableModel, AnyMixOfAddsFindsAndRemovalsAnswersAsTheModel)
{
    // 1 bucket: one crowded map; 8: a few maps and vectors; 64: mostly vectors; 4096: sparse
    // groups of buckets, some never used, some emptied by the removals; the large count: an
    // array on huge pages where the system has them.
    for (const uint32_t buckets : {1u, 8u, 64u, 4096u, REGISTER_BUCKETS_LARGE}) {
        TRegisterCombinedMap table;
        table.Resize(buckets);
        TTableModel model(buckets);
        std::mt19937 random(buckets);
        for (int step = 0; step < 6000; ++step) {
            // Numbers below 700 recur, so look-ups find items and removed ones come back.
            const auto board = NumberedBoard(random() % 700);
            const TChessboardRegisterItem key(*board);
            const uint32_t hash = TChessboard::CalculateHash(*board);
            // A hint changes nothing, for a bucket about to be asked or any other.
            table.PrefetchBucket(hash);
            table.PrefetchBucket(static_cast<uint32_t>(random()));
            TRegisterValue* got = table.Find(board->m_cFields, hash);
            TRegisterValue* want = model.Find(key, hash);
            ASSERT_EQ(got != nullptr, want != nullptr) << buckets << " buckets, step " << step;
            if (got) {
                ASSERT_EQ(got->MovesMate, want->MovesMate);
                ASSERT_EQ(got->MovesNoMate, want->MovesNoMate);
                got->MovesNoMate = want->MovesNoMate = static_cast<uint16_t>(got->MovesNoMate + 2); // an update in place
            } else {
                const TRegisterValue value{static_cast<uint16_t>(1 + random() % 9), 0};
                TRegisterValue* added = table.Add(board->m_cFields, hash, value);
                ASSERT_EQ(added->MovesMate, value.MovesMate);
                model.Add(key, hash, value);
            }
            if (step % 1000 == 999) {
                const uint16_t bound = static_cast<uint16_t>(1 + random() % 9);
                ASSERT_EQ(table.RemoveNMovers(bound, 8), model.RemoveNMovers(bound, 8)) << buckets << " buckets";
            }
            if (step % 2200 == 2199) {
                table.Empty(true, nullptr, nullptr, true);
                model.Empty();
            }
            if (step % 250 == 0) {
                ASSERT_TRUE(SameWalk(WalkOf(table), model.Walk())) << buckets << " buckets, step " << step;
                for (uint32_t b = 0; b < buckets; ++b)
                    ASSERT_EQ(table.m_pBuckets[b] >> 63, model.IsMap(b) ? 1u : 0u) << "bucket " << b;
            }
        }
        EXPECT_TRUE(SameWalk(WalkOf(table), model.Walk())) << buckets << " buckets";
    }
}

TEST(RegisterTableModel, ABucketTellsItsBoardsApartWhateverTheirHashes)
{
    // Boards of one bucket with equal and with different hashes: only the board itself decides.
    TRegisterCombinedMap table;
    table.Resize(2);
    const auto a = NumberedBoard(1), b = NumberedBoard(2), c = NumberedBoard(3);
    table.Add(a->m_cFields, 4, {3, 0});
    table.Add(b->m_cFields, 4, {5, 0}); // the same hash as a
    table.Add(c->m_cFields, 6, {7, 0}); // the same bucket, another hash
    EXPECT_EQ(table.Find(a->m_cFields, 4)->MovesMate, 3);
    EXPECT_EQ(table.Find(b->m_cFields, 4)->MovesMate, 5);
    EXPECT_EQ(table.Find(c->m_cFields, 6)->MovesMate, 7);
    EXPECT_EQ(table.Find(NumberedBoard(4)->m_cFields, 4), nullptr);
}
