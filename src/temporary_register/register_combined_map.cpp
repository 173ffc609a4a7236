#include "temporary_register/register_combined_map.h"

#include "platform/threads.h"
#include "platform/window_services.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

// A long clear shows its progress at most this often.
constexpr uint64_t REPAINT_INTERVAL_MS = 599;

} // namespace

TRegisterCombinedMap::~TRegisterCombinedMap()
{
    DropArray();
}

uint64_t TRegisterCombinedMap::WordOf(const void* container, bool bMap)
{
    const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(container)) & ((1ull << 48) - 1);
    return address | (bMap ? MAP_BIT : 0);
}

TRegisterValue* TRegisterCombinedMap::Find(const uint8_t* fields, uint32_t hash) const
{
    if (!m_pBuckets)
        return nullptr;
    const uint64_t word = BucketOf(hash);
    if (word == 0)
        return nullptr;
    if (IsMapWord(word)) {
        TMapBucket& map = *MapOf(word);
        auto it = map.find(TChessboardRegisterItem(fields));
        return it == map.end() ? nullptr : &it->second;
    }
    for (TTemporaryRegisterItem& item : *VectorOf(word)) {
        if (TChessboardRegisterItem::AreEqual(item.m_Key.m_cFields, fields))
            return &item.m_Value;
    }
    return nullptr;
}

TRegisterValue* TRegisterCombinedMap::Add(const uint8_t* fields, uint32_t hash, TRegisterValue value)
{
    uint64_t& bucket = BucketOf(hash);
    if (bucket == 0) {
        auto vector = std::make_unique<TVectorBucket>();
        vector->reserve(VECTOR_BUCKET_ITEMS);
        vector->push_back({TChessboardRegisterItem(fields), value});
        bucket = WordOf(vector.get(), false);
        return &vector.release()->back().m_Value;
    }
    if (IsMapWord(bucket)) {
        auto [it, bInserted] = MapOf(bucket)->emplace(TChessboardRegisterItem(fields), value);
        (void)bInserted;
        return &it->second;
    }
    TVectorBucket& vector = *VectorOf(bucket);
    if (vector.size() < VECTOR_BUCKET_ITEMS) {
        // The room for 8 was reserved at creation: no reallocation, the other items stay put.
        vector.push_back({TChessboardRegisterItem(fields), value});
        return &vector.back().m_Value;
    }
    return ConvertBucketToMap(bucket, fields, value);
}

TRegisterValue* TRegisterCombinedMap::ConvertBucketToMap(uint64_t& bucket, const uint8_t* fields, TRegisterValue value)
{
    std::unique_ptr<TVectorBucket> vector(VectorOf(bucket));
    auto map = std::make_unique<TMapBucket>();
    try {
        for (const TTemporaryRegisterItem& item : *vector)
            map->emplace(item.m_Key, item.m_Value);
    } catch (...) {
        vector.release(); // the bucket still owns it
        throw;
    }
    bucket = WordOf(map.get(), true);
    TMapBucket& converted = *map.release();
    // The vector goes with the unique_ptr; from here a failure leaves a map of the old items.
    return &converted.emplace(TChessboardRegisterItem(fields), value).first->second;
}

uint32_t TRegisterCombinedMap::RemoveNMovers(uint16_t mateBound, uint16_t noMateBound)
{
    auto bRemove = [&](const TRegisterValue& value) {
        return value.MovesMate <= mateBound && value.MovesNoMate <= noMateBound;
    };
    uint32_t nRemoved = 0;
    for (uint32_t i = 0; i < (m_pBuckets ? m_nBucketCount : 0); ++i) {
        const uint64_t word = m_pBuckets[i];
        if (word == 0)
            continue;
        bool bEmptied;
        if (IsMapWord(word)) {
            TMapBucket& map = *MapOf(word);
            for (auto it = map.begin(); it != map.end();) {
                if (bRemove(it->second)) {
                    it = map.erase(it);
                    ++nRemoved;
                } else {
                    ++it;
                }
            }
            bEmptied = map.empty();
        } else {
            // Items behind a removed one move down in order; the one moved into its place
            // is tested next.
            TVectorBucket& vector = *VectorOf(word);
            const size_t before = vector.size();
            std::erase_if(vector, [&](const TTemporaryRegisterItem& item) { return bRemove(item.m_Value); });
            nRemoved += static_cast<uint32_t>(before - vector.size());
            bEmptied = vector.empty();
        }
        // An empty container would keep its memory with no item to count it: the capacity
        // holds the memory only while every container has an item.
        if (bEmptied)
            DestroyBucket(m_pBuckets[i]);
    }
    return nRemoved;
}

uint32_t TRegisterCombinedMap::DestroyBucket(uint64_t& bucket)
{
    const uint64_t word = bucket;
    if (word == 0)
        return 0;
    uint32_t nItems;
    if (IsMapWord(word)) {
        nItems = static_cast<uint32_t>(MapOf(word)->size());
        delete MapOf(word);
    } else {
        nItems = static_cast<uint32_t>(VectorOf(word)->size());
        delete VectorOf(word);
    }
    bucket = 0;
    return nItems;
}

void TRegisterCombinedMap::DropArray()
{
    if (!m_pBuckets)
        return;
    for (uint32_t i = 0; i < m_nBucketCount; ++i)
        DestroyBucket(m_pBuckets[i]);
    delete[] m_pBuckets;
    m_pBuckets = nullptr;
    m_nBucketCount = 0;
}

bool TRegisterCombinedMap::Resize(uint32_t bucketCount)
{
    if (m_pBuckets && bucketCount == m_nBucketCount)
        return false;
    const bool bHadArray = m_pBuckets != nullptr;
    DropArray();
    if (bucketCount == 0)
        return bHadArray;
    m_pBuckets = new uint64_t[bucketCount]();
    m_nBucketCount = bucketCount;
    return true;
}

void TRegisterCombinedMap::Empty(bool bKeepArray, std::atomic<uint32_t>* itemCount, std::atomic<uint32_t>* ownerCount,
                                 bool bNoRepaint)
{
    uint64_t nTick = GetTickCount64();
    uint32_t nRunningTotal = 0;
    for (uint32_t i = 0; i < (m_pBuckets ? m_nBucketCount : 0); ++i) {
        nRunningTotal += DestroyBucket(m_pBuckets[i]);
        if ((i & 0x3FF) == 0x3FF && !bNoRepaint && MainWindowExists() && GetTickCount64() - nTick > REPAINT_INTERVAL_MS) {
            if (itemCount)
                itemCount->fetch_sub(nRunningTotal, std::memory_order_relaxed);
            if (ownerCount)
                ownerCount->fetch_sub(nRunningTotal, std::memory_order_relaxed);
            nRunningTotal = 0;
            RepaintMainWindow();
            nTick = GetTickCount64();
        }
    }
    if (!bKeepArray) {
        delete[] m_pBuckets;
        m_pBuckets = nullptr;
        m_nBucketCount = 0;
    }
}

void TRegisterCombinedMap::FreeBuckets()
{
    Empty(false, nullptr, nullptr, false);
}

void TRegisterCombinedMap::Swap(TRegisterCombinedMap& other)
{
    std::swap(m_pBuckets, other.m_pBuckets);
    std::swap(m_nBucketCount, other.m_nBucketCount);
}
