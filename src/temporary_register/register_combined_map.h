// The hash table under every temporary register: an array of bucket words, each empty, a
// small vector of items or (once a 9th item arrived) an ordered map. It has no lock of its
// own; the owning register's table lock guards every call.
// Both containers are one block of items with their 32-bit hashes in front, so a look-up reads
// the dense hashes before it touches an item, and never a second header: a vector holds up to
// 8 items, a map any number, both in the order they came. Both walk as the containers they
// stand for: a map's items are put in key order by its walk. An add then writes only the end of
// the block, where keeping the order moved the items behind the new one's place and first
// found that place by halves, a cache miss at every step.
#pragma once

#include "temporary_register/register_item.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// What the heap takes for a block (glibc on 64 bits): the request with its 8-byte header in
// 16-byte steps, at least 32 bytes.
constexpr size_t HeapBytes(size_t request)
{
    return std::max<size_t>(32, (request + 8 + 15) & ~size_t{15});
}

// A vector bucket's block with room for that many items: count and room, the hashes, the items.
constexpr size_t VectorBucketBytes(uint32_t room)
{
    return 2 * sizeof(uint32_t) + room * (sizeof(uint32_t) + sizeof(TTemporaryRegisterItem));
}

class TRegisterCombinedMap {
public:
    static constexpr size_t VECTOR_BUCKET_ITEMS = 8;

    // Items with their hashes in front, in a block with room for a power of two of them: a
    // vector's grows to room for 1, 2, 4 and 8 (so a sparse table stays small enough for the
    // caches), a map's from MAP_FIRST_ROOM on by doubling.
    class TItemBlock {
    public:
        static constexpr size_t BytesFor(uint32_t room) { return VectorBucketBytes(room); }
        // Throws std::bad_alloc.
        static TItemBlock* Create(uint32_t room)
        {
            TItemBlock* block = static_cast<TItemBlock*>(::operator new(BytesFor(room)));
            block->m_nCount = 0;
            block->m_nRoom = room;
            return block;
        }
        static void Destroy(TItemBlock* block) { ::operator delete(block); }

        uint32_t m_nCount;
        uint32_t m_nRoom;

        uint32_t* Hashes() { return reinterpret_cast<uint32_t*>(this + 1); }
        const uint32_t* Hashes() const { return reinterpret_cast<const uint32_t*>(this + 1); }
        TTemporaryRegisterItem* Items() { return reinterpret_cast<TTemporaryRegisterItem*>(Hashes() + m_nRoom); }
        const TTemporaryRegisterItem* Items() const
        {
            return reinterpret_cast<const TTemporaryRegisterItem*>(reinterpret_cast<const uint32_t*>(this + 1) + m_nRoom);
        }
        TTemporaryRegisterItem* begin() { return Items(); }
        TTemporaryRegisterItem* end() { return Items() + m_nCount; }
        const TTemporaryRegisterItem* begin() const { return Items(); }
        const TTemporaryRegisterItem* end() const { return Items() + m_nCount; }
    };
    using TVectorBucket = TItemBlock;
    // The items as they came, walked in key order.
    using TMapBucket = TItemBlock;

    // A map starts with room for twice the items it takes over and doubles when full.
    static constexpr uint32_t MAP_FIRST_ROOM = 2 * VECTOR_BUCKET_ITEMS;
    // An item left alone in its bucket by the removals pays for the whole block it grew.
    static constexpr size_t LONE_ITEM_BYTES = HeapBytes(VectorBucketBytes(VECTOR_BUCKET_ITEMS));
    // A map item with its hash and the room a doubling block may hold free, and its share of
    // the block's header and heap header.
    static constexpr size_t MAP_ITEM_BYTES =
        2 * (sizeof(uint32_t) + sizeof(TTemporaryRegisterItem)) + HeapBytes(2 * sizeof(uint32_t)) / (VECTOR_BUCKET_ITEMS + 1) + 16;
    // The most one item can cost (bucket words aside): the capacity counts every item at this,
    // so that no spread of the items over the buckets takes the table past its memory.
    static constexpr size_t MAX_ITEM_BYTES = std::max(LONE_ITEM_BYTES, MAP_ITEM_BYTES);
    static_assert(LONE_ITEM_BYTES >= MAP_ITEM_BYTES, "a lone item in a vector is the dearest");

    // Bucket word: 0 empty; else the container's address in bits 0-47 and its kind in bit 63.
    // Written atomically (SetArray): PrefetchBucket reads them without a stripe.
    uint64_t* m_pBuckets = nullptr; // null while unsized
    uint32_t m_nBucketCount = 0;    // a power of two; 0 while unsized
    // The buckets fall into groups of 1 << GROUP_BITS (two lines of bucket words), each with a
    // flag that an add sets when it fills one of the group's buckets (a removal walk clears it
    // again for a group it leaves empty). The walks over the whole table skip the groups
    // without a flag: a large table mostly holds a few thousand items, and it is cleared after
    // every pass.
    static constexpr uint32_t GROUP_BITS = 4;
    uint8_t* m_pGroupUsed = nullptr; // one flag a group, with the bucket array
    // The bytes of the flags of that many buckets: they are read eight at a time, so the array
    // has room for whole words.
    static constexpr uint32_t GroupFlagBytes(uint32_t bucketCount)
    {
        return (((bucketCount + (1u << GROUP_BITS) - 1) >> GROUP_BITS) + 7) & ~7u;
    }

    TRegisterCombinedMap() = default;
    TRegisterCombinedMap(const TRegisterCombinedMap&) = delete;
    TRegisterCombinedMap& operator=(const TRegisterCombinedMap&) = delete;
    ~TRegisterCombinedMap();

    bool IsSized() const { return m_pBuckets != nullptr; }

    // The value of the position's item, or null.
    TRegisterValue* Find(const uint8_t* fields, uint32_t hash) const;
    // Hints only: asks the caches for the bucket words of the hashes, then for the head of each
    // block they name, so that the look-ups coming one after another find their lines there. The
    // caller holds a stripe, so the array stays; a block freed meanwhile costs only a wasted hint.
    void Prefetch(const uint32_t* hashes, uint32_t count) const;
    // Prefetch in its two steps, so that the bucket words of two tables are on their way at once:
    // the bucket words, then (waiting for the first word) the blocks they name.
    void PrefetchBuckets(const uint32_t* hashes, uint32_t count) const;
    void PrefetchBlocks(const uint32_t* hashes, uint32_t count) const;
    // A hint for one look-up, given before its stripe is taken, so that the bucket word comes
    // while the lock is acquired. Without the stripe the array may be changing under it: the
    // array's address and size are read as they are, and a stale pair costs only a wasted hint.
    void PrefetchBucket(uint32_t hash) const
    {
        const uint64_t* buckets =
            std::atomic_ref<uint64_t*>(const_cast<uint64_t*&>(m_pBuckets)).load(std::memory_order_relaxed);
        const uint32_t count =
            std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_nBucketCount)).load(std::memory_order_relaxed);
        __builtin_prefetch(buckets + (hash & (count - 1)));
    }
    // Whether the hash's bucket holds no item, read without its stripe: an add or removal
    // running meanwhile only makes the answer one from just before or after it. The caller
    // keeps the array from being freed (a sub-register's changes only under its owner's
    // m_Lock held exclusively).
    bool IsBucketEmpty(uint32_t hash) const { return !m_pBuckets || LoadWord(BucketOf(hash)) == 0; }
    // Adds an item that Find did not find; returns its value. Throws std::bad_alloc, leaving
    // the bucket with the items it had. Must not be called on an unsized table.
    TRegisterValue* Add(const uint8_t* fields, uint32_t hash, TRegisterValue value);

    // Removes the items with MovesMate <= mateBound and MovesNoMate <= noMateBound; returns
    // how many went. A container left empty is freed (its bucket is empty again).
    uint32_t RemoveNMovers(uint16_t mateBound, uint16_t noMateBound);

    // A different count (or an unsized table) drops every item and gets a zeroed array of that
    // many buckets (none for 0); returns whether anything changed. An array a table let go of
    // (by a resize, an emptying that frees it or its end) is kept for the next table of its
    // size: it comes back as zeroed as a fresh one, without the system's page faults.
    bool Resize(uint32_t bucketCount);

    // Destroys every container, freeing the array unless bKeepArray. While a long run goes on
    // with the main window present, it takes what it has destroyed so far off the given
    // counters and repaints the window, so the shown size shrinks; the caller sets the
    // counters' final values. Returns how many items it took off the counters so.
    uint32_t Empty(bool bKeepArray, std::atomic<uint32_t>* itemCount, std::atomic<uint32_t>* ownerCount, bool bNoRepaint);
    void FreeBuckets();

    void Swap(TRegisterCombinedMap& other);

    // The 68-byte .tmpReg records of the items of one level (the larger of their two values),
    // in walk order, to a file or into a buffer at offset bytesWritten. False once no room for
    // another record is left below byteLimit (a buffer is never written past it). A failed
    // file write throws a text.
    bool SaveExact(std::FILE* file, uint64_t byteLimit, uint64_t& bytesWritten, uint16_t level) const;
    bool CopyLevel(uint8_t* buffer, uint64_t byteLimit, uint64_t& bytesWritten, uint16_t level) const;

    // Visits the items bucket by bucket: a vector's in vector order, a map's in key order.
    // Throws std::bad_alloc.
    template <class TVisit>
    void ForEachItem(TVisit&& visit) const
    {
        std::vector<const TTemporaryRegisterItem*> inKeyOrder;
        ForEachUsedGroup([&](uint32_t first, uint32_t end) {
            for (uint32_t i = first; i < end; ++i) {
                const uint64_t word = m_pBuckets[i];
                if (word == 0)
                    continue;
                const TItemBlock& block = *BlockOf(word);
                if (!IsMapWord(word)) {
                    for (const TTemporaryRegisterItem& item : block)
                        visit(item.m_Key, item.m_Value);
                    continue;
                }
                // The keys are distinct: their order is one.
                inKeyOrder.clear();
                for (const TTemporaryRegisterItem& item : block)
                    inKeyOrder.push_back(&item);
                std::sort(inKeyOrder.begin(), inKeyOrder.end(),
                          [](const TTemporaryRegisterItem* a, const TTemporaryRegisterItem* b) { return a->m_Key < b->m_Key; });
                for (const TTemporaryRegisterItem* item : inKeyOrder)
                    visit(item->m_Key, item->m_Value);
            }
            return true;
        });
    }

private:
    static constexpr uint64_t MAP_BIT = 1ull << 63;

    static bool IsMapWord(uint64_t word) { return (word & MAP_BIT) != 0; }
    static void* AddressOf(uint64_t word)
    {
        // The low 48 bits as a signed value.
        return reinterpret_cast<void*>(static_cast<int64_t>(word << 16) >> 16);
    }
    static TItemBlock* BlockOf(uint64_t word) { return static_cast<TItemBlock*>(AddressOf(word)); }
    // A bucket word is read by Prefetch under another stripe than the one its writer holds.
    static uint64_t LoadWord(const uint64_t& bucket)
    {
        return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(bucket)).load(std::memory_order_relaxed);
    }
    static void StoreWord(uint64_t& bucket, uint64_t word)
    {
        std::atomic_ref<uint64_t>(bucket).store(word, std::memory_order_relaxed);
    }
    static uint64_t WordOf(const void* container, bool bMap);

    uint64_t& BucketOf(uint32_t hash) const { return m_pBuckets[hash & (m_nBucketCount - 1)]; }
    // An add of another stripe may set a flag of the same group at the same time.
    void MarkGroupOf(uint32_t hash) const
    {
        std::atomic_ref<uint8_t> flag(m_pGroupUsed[(hash & (m_nBucketCount - 1)) >> GROUP_BITS]);
        if (flag.load(std::memory_order_relaxed) == 0)
            flag.store(1, std::memory_order_relaxed);
    }
    // Calls visit(first, end) for the bucket range of every flagged group, in bucket order;
    // visit returns whether the group still holds a container, else its flag is cleared. The
    // caller holds the whole table, so no add sets a flag meanwhile.
    template <class TVisit>
    void ForEachUsedGroup(TVisit&& visit) const
    {
        if (!m_pBuckets)
            return;
        const uint32_t flagBytes = GroupFlagBytes(m_nBucketCount);
        for (uint32_t w = 0; w < flagBytes; w += 8) {
            uint64_t flags;
            std::memcpy(&flags, m_pGroupUsed + w, sizeof(flags));
            if (flags == 0)
                continue;
            for (uint32_t g = w; g < w + 8; ++g) {
                if (m_pGroupUsed[g] == 0)
                    continue;
                const uint32_t first = g << GROUP_BITS;
                if (!visit(first, std::min(m_nBucketCount, first + (1u << GROUP_BITS))))
                    m_pGroupUsed[g] = 0;
            }
        }
    }
    // The item at the block's end; the block has room for it.
    static TRegisterValue* AppendItem(TItemBlock& block, const uint8_t* fields, uint32_t hash, TRegisterValue value);
    // The items and their hashes into a block with room for them.
    static void CopyItems(TItemBlock& to, const TItemBlock& from);
    TRegisterValue* ConvertBucketToMap(uint64_t& bucket, const uint8_t* fields, uint32_t hash, TRegisterValue value);
    // Destroys the bucket's container; returns how many items it held.
    static uint32_t DestroyBucket(uint64_t& bucket);
    void DropArray();
    void FreeArray();
    void SetArray(uint64_t* buckets, uint32_t bucketCount)
    {
        std::atomic_ref<uint64_t*>(m_pBuckets).store(buckets, std::memory_order_relaxed);
        std::atomic_ref<uint32_t>(m_nBucketCount).store(bucketCount, std::memory_order_relaxed);
    }
};

// In line: every look-up calls it, and the call cost more than a miss in an empty bucket.
inline TRegisterValue* TRegisterCombinedMap::Find(const uint8_t* fields, uint32_t hash) const
{
    if (!m_pBuckets)
        return nullptr;
    const uint64_t word = LoadWord(BucketOf(hash));
    if (word == 0)
        return nullptr;
    // A vector and a map are searched alike: their keys are distinct, so the one item with the
    // board is found in either order.
    TItemBlock& block = *BlockOf(word);
    // The first item's key mostly lies in the block's second line: asked for now, it comes
    // while the first line (count, room, hashes) is on its way, not after it.
    __builtin_prefetch(reinterpret_cast<const char*>(&block) + 64);
    const uint32_t* itemHash = block.Hashes();
    const uint32_t* const end = itemHash + block.m_nCount;
    TTemporaryRegisterItem* item = block.Items();
    // A block in a bucket holds one item at least: one left empty is freed at once.
    do {
        if (*itemHash == hash && TChessboardRegisterItem::AreEqual(item->m_Key.m_cFields, fields))
            return &item->m_Value;
        ++item;
    } while (++itemHash != end);
    return nullptr;
}
