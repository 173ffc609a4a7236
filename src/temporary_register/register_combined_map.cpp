#include "temporary_register/register_combined_map.h"

#include "platform/threads.h"
#include "platform/window_services.h"

#include <algorithm>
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

namespace {

bool KeyBefore(const TTemporaryRegisterItem& item, const uint8_t* fields)
{
    for (int i = 0; i < 8; ++i) {
        const uint64_t a = TChessboardRegisterItem::Word(item.m_Key.m_cFields, i);
        const uint64_t b = TChessboardRegisterItem::Word(fields, i);
        if (a != b)
            return a < b;
    }
    return false;
}

// The place of the first item of the map whose key is not below the fields.
size_t LowerBound(const TRegisterCombinedMap::TMapBucket& map, const uint8_t* fields)
{
    size_t first = 0, count = map.size();
    while (count > 0) {
        const size_t half = count / 2;
        if (KeyBefore(map[first + half], fields)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

} // namespace

TRegisterValue* TRegisterCombinedMap::Find(const uint8_t* fields, uint32_t hash) const
{
    if (!m_pBuckets)
        return nullptr;
    const uint64_t word = BucketOf(hash);
    if (word == 0)
        return nullptr;
    if (IsMapWord(word)) {
        TMapBucket& map = *MapOf(word);
        const size_t at = LowerBound(map, fields);
        if (at == map.size() || !TChessboardRegisterItem::AreEqual(map[at].m_Key.m_cFields, fields))
            return nullptr;
        return &map[at].m_Value;
    }
    TVectorBucket& vector = *VectorOf(word);
    const uint32_t* hashes = vector.Hashes();
    for (uint32_t i = 0; i < vector.m_nCount; ++i) {
        if (hashes[i] == hash && TChessboardRegisterItem::AreEqual(vector.Items()[i].m_Key.m_cFields, fields))
            return &vector.Items()[i].m_Value;
    }
    return nullptr;
}

TRegisterValue* TRegisterCombinedMap::Add(const uint8_t* fields, uint32_t hash, TRegisterValue value)
{
    uint64_t& bucket = BucketOf(hash);
    if (bucket == 0) {
        TVectorBucket* vector = TVectorBucket::Create(1);
        bucket = WordOf(vector, false);
        return AppendToVector(*vector, fields, hash, value);
    }
    if (IsMapWord(bucket)) {
        TMapBucket& map = *MapOf(bucket);
        const size_t at = LowerBound(map, fields);
        // A failed growth leaves the array as it was.
        if (map.size() == map.capacity())
            map.reserve(2 * map.capacity());
        auto it = map.insert(map.begin() + static_cast<std::ptrdiff_t>(at), {TChessboardRegisterItem(fields), value});
        return &it->m_Value;
    }
    TVectorBucket* vector = VectorOf(bucket);
    if (vector->m_nCount == VECTOR_BUCKET_ITEMS)
        return ConvertBucketToMap(bucket, fields, value);
    if (vector->m_nCount == vector->m_nRoom) {
        // The larger block first: a failure leaves the bucket as it was.
        TVectorBucket* larger = TVectorBucket::Create(2 * vector->m_nRoom);
        larger->m_nCount = vector->m_nCount;
        std::memcpy(larger->Hashes(), vector->Hashes(), vector->m_nCount * sizeof(uint32_t));
        std::memcpy(larger->Items(), vector->Items(), vector->m_nCount * sizeof(TTemporaryRegisterItem));
        TVectorBucket::Destroy(vector);
        vector = larger;
        bucket = WordOf(vector, false);
    }
    return AppendToVector(*vector, fields, hash, value);
}

TRegisterValue* TRegisterCombinedMap::AppendToVector(TVectorBucket& vector, const uint8_t* fields, uint32_t hash,
                                                     TRegisterValue value)
{
    const uint32_t i = vector.m_nCount++;
    vector.Hashes()[i] = hash;
    vector.Items()[i] = {TChessboardRegisterItem(fields), value};
    return &vector.Items()[i].m_Value;
}

TRegisterValue* TRegisterCombinedMap::ConvertBucketToMap(uint64_t& bucket, const uint8_t* fields, TRegisterValue value)
{
    TVectorBucket* vector = VectorOf(bucket);
    auto map = std::make_unique<TMapBucket>();
    map->reserve(MAP_FIRST_ROOM);
    // The keys of a vector are distinct: sorted, they are the map of the old items.
    map->assign(vector->begin(), vector->end());
    TVectorBucket::Destroy(vector);
    std::sort(map->begin(), map->end(), [](const TTemporaryRegisterItem& a, const TTemporaryRegisterItem& b) {
        return a.m_Key < b.m_Key;
    });
    bucket = WordOf(map.get(), true);
    TMapBucket& converted = *map.release();
    const size_t at = LowerBound(converted, fields);
    auto it = converted.insert(converted.begin() + static_cast<std::ptrdiff_t>(at), {TChessboardRegisterItem(fields), value});
    return &it->m_Value;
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
            // What stays keeps its key order.
            TMapBucket& map = *MapOf(word);
            nRemoved += static_cast<uint32_t>(
                std::erase_if(map, [&](const TTemporaryRegisterItem& item) { return bRemove(item.m_Value); }));
            bEmptied = map.empty();
        } else {
            // Items behind a removed one move down in order; the one moved into its place
            // is tested next.
            TVectorBucket& vector = *VectorOf(word);
            uint32_t* hashes = vector.Hashes();
            TTemporaryRegisterItem* items = vector.Items();
            uint32_t kept = 0;
            for (uint32_t j = 0; j < vector.m_nCount; ++j) {
                if (bRemove(items[j].m_Value))
                    continue;
                hashes[kept] = hashes[j];
                items[kept++] = items[j];
            }
            nRemoved += vector.m_nCount - kept;
            vector.m_nCount = kept;
            bEmptied = kept == 0;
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
        nItems = VectorOf(word)->m_nCount;
        TVectorBucket::Destroy(VectorOf(word));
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
