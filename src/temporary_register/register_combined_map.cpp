#include "temporary_register/register_combined_map.h"

#include "platform/threads.h"
#include "platform/window_services.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// A long clear shows its progress at most this often.
constexpr uint64_t REPAINT_INTERVAL_MS = 599;

// A bucket array this large goes on huge pages where the system offers them: its words are read
// at random, one a look-up, and on small pages most of those reads also missed the TLB.
constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;
// The smallest page the system may give instead.
constexpr size_t SMALL_PAGE_BYTES = size_t{4} << 10;

size_t BucketArrayBytes(uint32_t bucketCount) { return size_t{bucketCount} * sizeof(uint64_t); }

#if defined(__linux__)
bool IsOnHugePages(uint32_t bucketCount) { return BucketArrayBytes(bucketCount) >= HUGE_PAGE_BYTES; }
size_t MappedBytes(uint32_t bucketCount)
{
    return (BucketArrayBytes(bucketCount) + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
}
#endif

// A zeroed array of that many bucket words, fresh from the system. Throws std::bad_alloc.
uint64_t* AllocateBucketArray(uint32_t bucketCount)
{
#if defined(__linux__)
    if (IsOnHugePages(bucketCount)) {
        // Mapped on its own, aligned by trimming a larger mapping: the system's pages come
        // zeroed, so the array needs no clearing of its own.
        const size_t bytes = MappedBytes(bucketCount);
        void* mapping = mmap(nullptr, bytes + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            throw std::bad_alloc();
        char* const start = static_cast<char*>(mapping);
        char* const array =
            reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1));
        const size_t head = static_cast<size_t>(array - start);
        if (head != 0)
            munmap(start, head);
        if (head != HUGE_PAGE_BYTES)
            munmap(array + bytes, HUGE_PAGE_BYTES - head);
        // Only a hint: refused, the array stays on small pages.
        madvise(array, bytes, MADV_HUGEPAGE);
        // The pages are had here, one write each: the system finds and clears them (2 MiB at a
        // time on huge pages, which took milliseconds) at the first write, and the first item
        // stored in a fresh array is stored under the register's locks, which every look-up
        // of the table then waited for. The callers make their arrays before those locks.
        for (size_t offset = 0; offset < bytes; offset += SMALL_PAGE_BYTES)
            static_cast<volatile char*>(array)[offset] = 0;
        return reinterpret_cast<uint64_t*>(array);
    }
#endif
    void* array = std::calloc(bucketCount, sizeof(uint64_t));
    if (!array)
        throw std::bad_alloc();
    return static_cast<uint64_t*>(array);
}

void FreeBucketArray(uint64_t* buckets, uint32_t bucketCount)
{
#if defined(__linux__)
    if (IsOnHugePages(bucketCount)) {
        munmap(buckets, MappedBytes(bucketCount));
        return;
    }
#endif
    (void)bucketCount;
    std::free(buckets);
}

// A bucket array with its group flags.
struct TBucketArrays {
    uint64_t* m_pBuckets = nullptr;
    uint8_t* m_pGroupUsed = nullptr;
    uint32_t m_nBucketCount = 0;

    size_t Bytes() const { return BucketArrayBytes(m_nBucketCount) + TRegisterCombinedMap::GroupFlagBytes(m_nBucketCount); }
    void Free() const
    {
        FreeBucketArray(m_pBuckets, m_nBucketCount);
        delete[] m_pGroupUsed;
    }
};

// The arrays that tables have let go of, for the next table of the same bucket count. The
// probes' sub-registers come and go by the dozen, each with an array of up to 4 MiB: every fresh
// one cost its zeroing and, with many threads, the page faults in which the system found and
// cleared the memory first. A table lets go of its arrays only with every word and every flag 0
// (its containers are destroyed group by group), so a kept array is as zeroed as a fresh one.
class TBucketArrayStock {
public:
    // Never destroyed: tables of static objects let go of their arrays after main returns.
    static TBucketArrayStock& Instance()
    {
        static TBucketArrayStock* const stock = new TBucketArrayStock;
        return *stock;
    }

    // The last kept arrays of that bucket count (their lines may still be in the caches).
    bool Take(uint32_t bucketCount, TBucketArrays& arrays)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (uint32_t i = m_nCount; i-- > 0;) {
            if (m_aKept[i].m_nBucketCount != bucketCount)
                continue;
            arrays = m_aKept[i];
            m_nBytes -= arrays.Bytes();
            std::copy(m_aKept + i + 1, m_aKept + m_nCount, m_aKept + i);
            --m_nCount;
            return true;
        }
        return false;
    }

    // Keeps the arrays, freeing the oldest kept ones that no longer fit beside them.
    void Keep(const TBucketArrays& arrays)
    {
        assert(IsClear(arrays));
        TBucketArrays freed[MAX_KEPT];
        uint32_t nFreed = 0;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (arrays.Bytes() > MAX_KEPT_BYTES) {
                freed[nFreed++] = arrays;
            } else {
                uint32_t nDropped = 0;
                size_t bytes = m_nBytes;
                while (m_nCount - nDropped == MAX_KEPT || bytes + arrays.Bytes() > MAX_KEPT_BYTES) {
                    bytes -= m_aKept[nDropped].Bytes();
                    freed[nFreed++] = m_aKept[nDropped++];
                }
                std::copy(m_aKept + nDropped, m_aKept + m_nCount, m_aKept);
                m_nCount -= nDropped;
                m_aKept[m_nCount++] = arrays;
                m_nBytes = bytes + arrays.Bytes();
            }
        }
        // Given back to the system outside the lock.
        for (uint32_t i = 0; i < nFreed; ++i)
            freed[i].Free();
    }

private:
    // Room for eight of the large arrays: the solves of the test corpus hold two to four at once.
    static constexpr uint32_t MAX_KEPT = 16;
    static constexpr size_t MAX_KEPT_BYTES = size_t{32} << 20;

    static bool IsClear(const TBucketArrays& arrays)
    {
        return std::all_of(arrays.m_pBuckets, arrays.m_pBuckets + arrays.m_nBucketCount, [](uint64_t w) { return w == 0; }) &&
               std::all_of(arrays.m_pGroupUsed, arrays.m_pGroupUsed + TRegisterCombinedMap::GroupFlagBytes(arrays.m_nBucketCount),
                           [](uint8_t f) { return f == 0; });
    }

    std::mutex m_Mutex;
    TBucketArrays m_aKept[MAX_KEPT]; // the oldest first
    uint32_t m_nCount = 0;
    size_t m_nBytes = 0;
};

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

void TRegisterCombinedMap::Prefetch(const uint32_t* hashes, uint32_t count) const
{
    PrefetchBuckets(hashes, count);
    PrefetchBlocks(hashes, count);
}

void TRegisterCombinedMap::PrefetchBuckets(const uint32_t* hashes, uint32_t count) const
{
    if (!m_pBuckets)
        return;
    for (uint32_t i = 0; i < count; ++i)
        __builtin_prefetch(&BucketOf(hashes[i]));
}

void TRegisterCombinedMap::PrefetchBlocks(const uint32_t* hashes, uint32_t count) const
{
    if (!m_pBuckets)
        return;
    // The first word is waited for; the others have come meanwhile.
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t word = LoadWord(BucketOf(hashes[i]));
        if (word == 0)
            continue;
        const char* block = static_cast<const char*>(AddressOf(word));
        __builtin_prefetch(block);
        __builtin_prefetch(block + 64);
    }
}

TRegisterValue* TRegisterCombinedMap::Add(const uint8_t* fields, uint32_t hash, TRegisterValue value)
{
    uint64_t& bucket = BucketOf(hash);
    if (bucket == 0) {
        TVectorBucket* vector = TVectorBucket::Create(1);
        MarkGroupOf(hash);
        StoreWord(bucket, WordOf(vector, false));
        return AppendItem(*vector, fields, hash, value);
    }
    const bool bMap = IsMapWord(bucket);
    TItemBlock* block = BlockOf(bucket);
    if (!bMap && block->m_nCount == VECTOR_BUCKET_ITEMS)
        return ConvertBucketToMap(bucket, fields, hash, value);
    if (block->m_nCount == block->m_nRoom) {
        // The larger block first: a failure leaves the bucket as it was.
        TItemBlock* larger = TItemBlock::Create(2 * block->m_nRoom);
        CopyItems(*larger, *block);
        TItemBlock::Destroy(block);
        block = larger;
        StoreWord(bucket, WordOf(block, bMap));
    }
    return AppendItem(*block, fields, hash, value);
}

void TRegisterCombinedMap::CopyItems(TItemBlock& to, const TItemBlock& from)
{
    to.m_nCount = from.m_nCount;
    std::memcpy(to.Hashes(), from.Hashes(), from.m_nCount * sizeof(uint32_t));
    std::memcpy(to.Items(), from.Items(), from.m_nCount * sizeof(TTemporaryRegisterItem));
}

TRegisterValue* TRegisterCombinedMap::AppendItem(TItemBlock& block, const uint8_t* fields, uint32_t hash, TRegisterValue value)
{
    const uint32_t i = block.m_nCount++;
    block.Hashes()[i] = hash;
    block.Items()[i] = {TChessboardRegisterItem(fields), value};
    return &block.Items()[i].m_Value;
}

TRegisterValue* TRegisterCombinedMap::ConvertBucketToMap(uint64_t& bucket, const uint8_t* fields, uint32_t hash,
                                                         TRegisterValue value)
{
    TVectorBucket* vector = BlockOf(bucket);
    TMapBucket* map = TMapBucket::Create(MAP_FIRST_ROOM);
    // The keys of a vector are distinct: as they stand, they are the map of the old items.
    CopyItems(*map, *vector);
    TVectorBucket::Destroy(vector);
    StoreWord(bucket, WordOf(map, true));
    return AppendItem(*map, fields, hash, value);
}

uint32_t TRegisterCombinedMap::RemoveNMovers(uint16_t mateBound, uint16_t noMateBound)
{
    auto bRemove = [&](const TRegisterValue& value) {
        return value.MovesMate <= mateBound && value.MovesNoMate <= noMateBound;
    };
    uint32_t nRemoved = 0;
    ForEachUsedGroup([&](uint32_t first, uint32_t end) {
        bool bGroupUsed = false;
        for (uint32_t i = first; i < end; ++i) {
            const uint64_t word = m_pBuckets[i];
            if (word == 0)
                continue;
            // Items behind a removed one move down in order; the one moved into its place is
            // tested next.
            TItemBlock& block = *BlockOf(word);
            uint32_t* hashes = block.Hashes();
            TTemporaryRegisterItem* items = block.Items();
            uint32_t kept = 0;
            for (uint32_t j = 0; j < block.m_nCount; ++j) {
                if (bRemove(items[j].m_Value))
                    continue;
                hashes[kept] = hashes[j];
                items[kept++] = items[j];
            }
            nRemoved += block.m_nCount - kept;
            block.m_nCount = kept;
            // An empty container would keep its memory with no item to count it: the capacity
            // holds the memory only while every container has an item.
            if (kept == 0)
                DestroyBucket(m_pBuckets[i]);
            else
                bGroupUsed = true;
        }
        return bGroupUsed;
    });
    return nRemoved;
}

uint32_t TRegisterCombinedMap::DestroyBucket(uint64_t& bucket)
{
    const uint64_t word = bucket;
    if (word == 0)
        return 0;
    const uint32_t nItems = BlockOf(word)->m_nCount;
    TItemBlock::Destroy(BlockOf(word));
    StoreWord(bucket, 0);
    return nItems;
}

void TRegisterCombinedMap::DropArray()
{
    if (!m_pBuckets)
        return;
    ForEachUsedGroup([this](uint32_t first, uint32_t end) {
        for (uint32_t i = first; i < end; ++i)
            DestroyBucket(m_pBuckets[i]);
        return false;
    });
    FreeArray();
}

void TRegisterCombinedMap::FreeArray()
{
    // Every container is gone, so every word and every flag is 0 again.
    if (m_pBuckets)
        TBucketArrayStock::Instance().Keep({m_pBuckets, m_pGroupUsed, m_nBucketCount});
    SetArray(nullptr, 0);
    m_pGroupUsed = nullptr;
}

bool TRegisterCombinedMap::Resize(uint32_t bucketCount)
{
    if (m_pBuckets && bucketCount == m_nBucketCount)
        return false;
    const bool bHadArray = m_pBuckets != nullptr;
    DropArray();
    if (bucketCount == 0)
        return bHadArray;
    TBucketArrays arrays;
    if (!TBucketArrayStock::Instance().Take(bucketCount, arrays)) {
        arrays.m_nBucketCount = bucketCount;
        arrays.m_pBuckets = AllocateBucketArray(bucketCount);
        try {
            arrays.m_pGroupUsed = new uint8_t[TRegisterCombinedMap::GroupFlagBytes(bucketCount)]();
        } catch (...) {
            FreeBucketArray(arrays.m_pBuckets, bucketCount);
            throw;
        }
    }
    m_pGroupUsed = arrays.m_pGroupUsed;
    SetArray(arrays.m_pBuckets, bucketCount);
    return true;
}

uint32_t TRegisterCombinedMap::Empty(bool bKeepArray, std::atomic<uint32_t>* itemCount, std::atomic<uint32_t>* ownerCount,
                                     bool bNoRepaint)
{
    uint64_t nTick = GetTickCount64();
    uint32_t nRunningTotal = 0, nTakenOff = 0;
    ForEachUsedGroup([&](uint32_t first, uint32_t end) {
        for (uint32_t i = first; i < end; ++i)
            nRunningTotal += DestroyBucket(m_pBuckets[i]);
        if ((end & 0x3FF) == 0 && !bNoRepaint && MainWindowExists() && GetTickCount64() - nTick > REPAINT_INTERVAL_MS) {
            if (itemCount)
                itemCount->fetch_sub(nRunningTotal, std::memory_order_relaxed);
            if (ownerCount)
                ownerCount->fetch_sub(nRunningTotal, std::memory_order_relaxed);
            nTakenOff += nRunningTotal;
            nRunningTotal = 0;
            RepaintMainWindow();
            nTick = GetTickCount64();
        }
        return false;
    });
    if (!bKeepArray)
        FreeArray();
    return nTakenOff;
}

void TRegisterCombinedMap::FreeBuckets()
{
    Empty(false, nullptr, nullptr, false);
}

void TRegisterCombinedMap::Swap(TRegisterCombinedMap& other)
{
    uint64_t* const buckets = m_pBuckets;
    const uint32_t bucketCount = m_nBucketCount;
    SetArray(other.m_pBuckets, other.m_nBucketCount);
    other.SetArray(buckets, bucketCount);
    std::swap(m_pGroupUsed, other.m_pGroupUsed);
}
