/*
 * Builds, loads, saves and reads tables cut into blocks that decode independently. Pack fills one
 * image in m_pImage, and Load fills the same member, either wholly or with just the header and
 * offset table while m_pFile stays open. Reads follow one path: AcquireSlot claims a decoding
 * slot, DecodeBlock finds the coded bytes in the image or file, and storing -1 in nBlock gives the
 * slot back. PackFileInChunks runs Pack on one chunk after another and joins the results into one
 * file. Pack or Load must succeed before entries can be read.
 */
#include "packing/random_access_lzw_buffer.h"

#include "platform/safe_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace RandomAccessLZWBuffer {

namespace {

// Holds the critical section for the guard's lifetime, so early returns and exceptions leave it
// too. Copying is deleted because a second guard on the same section would call Leave twice for
// one Enter.
class CLockGuard {
public:
    explicit CLockGuard(CCriticalSection& cs) : m_cs(cs) { m_cs.Enter(); }
    ~CLockGuard() { m_cs.Leave(); }
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    CCriticalSection& m_cs;
};

// Serialises the seek and read of every on-demand block read of every buffer.
CCriticalSection& FileReadLock()
{
    // A function-local static is constructed once, on first use, even when several threads arrive
    // together.
    static CCriticalSection cs(4000);
    return cs;
}

// Starts at the highest byte and shifts down to p[0], so the result depends on neither the host's
// byte order nor the alignment of p. Bytes 01 02 followed by six zeros give 2 * 256 + 1 = 513.
uint64_t ReadU64(const unsigned char* p)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

uint32_t ReadU32(const unsigned char* p)
{
    // Each byte is widened to unsigned before its shift; a plain p[3] << 24 would be done in
    // signed int and overflow for bytes of 128 and above.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Writes the lowest byte first, the mirror of ReadU64: 513 becomes 01 02 and six zeros.
void WriteU64(unsigned char* p, uint64_t value)
{
    for (int i = 0; i < 8; ++i, value >>= 8)
        p[i] = static_cast<unsigned char>(value);
}

void WriteU32(unsigned char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i, value >>= 8)
        p[i] = static_cast<unsigned char>(value);
}

void WriteU16(unsigned char* p, uint16_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

} // namespace

template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::CRandomAccessLZWBuffer(bool bPlainStartDictionary)
    : m_StartDictionary(bPlainStartDictionary), m_bPlainStartDictionary(bPlainStartDictionary)
{
    // The slots are created in the body because each decoder keeps a reference to
    // m_StartDictionary, which is declared after m_pSlots and so is constructed later than it.
    m_pSlots.reset(new std::unique_ptr<TSlot>[S]);
    for (uint32_t i = 0; i < S; ++i) {
        m_pSlots[i] = std::make_unique<TSlot>(m_StartDictionary);
        m_pSlots[i]->pDecoded.reset(new TElement[B]);
    }
}

// m_pFile is a plain pointer that no member destructor closes, hence the explicit call.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::~CRandomAccessLZWBuffer()
{
    Release();
}

// Returns the object to the empty state: no image, no file, zero counts. The slots and their
// pDecoded arrays stay, since Pack uses slot 0's array right after calling this. It takes no lock,
// so no read of this object may be under way, and Load, Pack and the destructor share that rule.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
void CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::Release()
{
    m_pImage.reset();
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    for (uint32_t i = 0; i < S; ++i)
        m_pSlots[i]->pReadBuffer.reset();
    m_nElementCount = 0;
    m_nBlockCount = 0;
}

// Needs an image. The size lives only in the image's first field, so changing that field also
// moves the end of the last block.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
uint64_t CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::ImageSize() const
{
    return ReadU64(m_pImage.get()) & ~PLAIN_DICTIONARY_BIT;
}

// Entry `block` of the offset table: block 2 is read from byte 32 + 8 * 2 = 48 of the image.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
uint64_t CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::BlockOffset(uint32_t block) const
{
    return ReadU64(m_pImage.get() + PACKED_HEADER_SIZE + 8 * static_cast<size_t>(block));
}

// Every block but the last is full. With 20000 elements and B = 8192, block 2 starts at 16384 and
// has 3616. The block must be below m_nBlockCount, or the subtraction would wrap around.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
uint32_t CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::BlockElements(uint32_t block) const
{
    const uint64_t first = static_cast<uint64_t>(block) * B;
    return static_cast<uint32_t>(std::min<uint64_t>(B, m_nElementCount - first));
}

// Offsets must ascend inside the image, behind the offset table.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
bool CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::OffsetsAreSound() const
{
    // With two blocks the table ends at 32 + 16 = 48, so the first offset must be at least 48.
    // Equal neighbours pass. DecodeBlock relies on this check when it subtracts an offset from the
    // next one, as a descending pair would wrap to a huge length.
    uint64_t previous = PACKED_HEADER_SIZE + 8 * static_cast<uint64_t>(m_nBlockCount);
    for (uint32_t block = 0; block < m_nBlockCount; ++block) {
        const uint64_t offset = BlockOffset(block);
        if (offset < previous)
            return false;
        previous = offset;
    }
    return previous <= ImageSize();
}

// Claims a free slot for the caller, spinning until there is one. nBlock is the claim itself: -1
// means free and a block number means taken. The caller must store -1 when done, also after a
// failed decode, or later callers could wait forever.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
typename CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::TSlot&
CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::AcquireSlot(uint32_t block)
{
    if constexpr (LK != 0) {
        // The lock makes finding and marking a free slot one step, so two threads cannot claim the
        // same one. It stays held while spinning, which cannot deadlock because a slot is given
        // back by an atomic store that needs no lock.
        CLockGuard lock(m_csSlotSelection);
        for (;;)
            for (uint32_t i = 0; i < S; ++i)
                if (m_pSlots[i]->nBlock.load(std::memory_order_acquire) == -1) {
                    // Relaxed order is enough here, as other claimants are kept out by the lock.
                    // The acquire load above pairs with the release store that freed the slot, so
                    // the previous user's work on its buffers is finished and visible.
                    m_pSlots[i]->nBlock.store(static_cast<int32_t>(block), std::memory_order_relaxed);
                    return *m_pSlots[i];
                }
    } else {
        // The instances without locking check and mark in two separate steps, so they must be used
        // by one thread at a time.
        TSlot& slot = *m_pSlots[0];
        while (slot.nBlock.load(std::memory_order_acquire) != -1) {
        }
        slot.nBlock.store(static_cast<int32_t>(block), std::memory_order_relaxed);
        return slot;
    }
}

// Finds the coded bytes of a block and hands them to the slot's own decoder. The caller must hold
// the slot, because the decoder's arrays and pReadBuffer are working space for one decode at a
// time.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
bool CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::DecodeBlock(TSlot& slot, uint32_t block, size_t wanted,
                                                                     TElement* output)
{
    const uint64_t offset = BlockOffset(block);
    // The table stores no lengths: a block ends where the next begins, and the last one at the end
    // of the image. The range may therefore include padding, which does no harm since decoding
    // stops once `wanted` elements are produced.
    const uint64_t end = block + 1 < m_nBlockCount ? BlockOffset(block + 1) : ImageSize();
    const unsigned char* coded;
    size_t length;
    if (m_pFile) {
        // Codes past READ_BUFFER_SIZE bytes cannot belong to a sound block.
        const size_t wantedBytes = static_cast<size_t>(std::min<uint64_t>(end - offset, READ_BUFFER_SIZE));
        // Seek and read share the file's single position, so another thread's seek in between
        // would fetch the wrong block. The lock ends with this branch, and decoding runs outside
        // it.
        CLockGuard lock(FileReadLock());
        if (fseeko(m_pFile, static_cast<off_t>(offset), SEEK_SET) != 0)
            return false;
        // A short read is not rejected here. The smaller length goes to the decoder, which fails
        // only if it needs codes beyond it.
        length = std::fread(slot.pReadBuffer.get(), 1, wantedBytes, m_pFile);
        coded = slot.pReadBuffer.get();
    } else {
        coded = m_pImage.get() + offset;
        length = static_cast<size_t>(end - offset);
    }
    size_t produced;
    return slot.decoder.Decode(coded, length, wanted, output, BlockElements(block), produced);
}

// Checks the header against the file's real size before allocating, then reads the image or just
// its table, and validates the offsets last, since that needs the table and counts in place. The
// previous table is dropped as soon as the new file opens, so a later failure leaves the buffer
// empty, while a file that cannot be opened leaves the old table usable.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
bool CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::Load(const std::string& fileName, bool bOnDemand)
{
    ResetCache();
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return false;
    Release();
    // Once the read-on-demand mode is chosen a failure leaves the file with the buffer, which
    // closes it when it is destroyed or loads again; nothing of the failed image is kept.
    bool bKeepFile = false;
    // m_pFile is still null whenever this runs, so Release does not close `file`, and exactly one
    // of the two branches below decides what becomes of it.
    auto fail = [&] {
        Release();
        if (bKeepFile)
            m_pFile = file;
        else
            std::fclose(file);
        return false;
    };

    unsigned char header[PACKED_HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, file) != sizeof header)
        return fail();
    const uint64_t imageSize = ReadU64(header) & ~PLAIN_DICTIONARY_BIT;
    // The image in memory carries the plain size, without the dictionary bit. Save sets the bit
    // again from m_bPlainStartDictionary.
    WriteU64(header, imageSize);
    const uint64_t count = ReadU64(header + 8);
    // Rounds up without computing count + B - 1, which could overflow for a huge count: 8193
    // elements with B = 8192 give 1 + 1 = 2 blocks.
    const uint64_t blocks = count / B + (count % B != 0);
    if (blocks > UINT32_MAX)
        return fail();
    const uint64_t tableEnd = PACKED_HEADER_SIZE + 8 * blocks;
    if (fseeko(file, 0, SEEK_END) != 0)
        return fail();
    const off_t fileSize = ftello(file);
    // The image must have room for its own table, which also keeps the later `held -
    // PACKED_HEADER_SIZE` from wrapping, and must not be longer than the file. Extra bytes after
    // the image are accepted.
    if (fileSize < 0 || imageSize < tableEnd || imageSize > static_cast<uint64_t>(fileSize) ||
        fseeko(file, static_cast<off_t>(PACKED_HEADER_SIZE), SEEK_SET) != 0)
        return fail();

    bool bWhole = false;
    if (!bOnDemand) {
        m_pImage.reset(static_cast<unsigned char*>(std::malloc(static_cast<size_t>(imageSize))));
        bWhole = m_pImage != nullptr;
    }
    // Reached on request or when the full allocation failed. Only the header and table are kept,
    // and the blocks are then read from the file.
    if (!bWhole)
        m_pImage.reset(static_cast<unsigned char*>(std::malloc(static_cast<size_t>(tableEnd))));
    if (!m_pImage)
        return fail();
    bKeepFile = !bWhole;
    const uint64_t held = bWhole ? imageSize : tableEnd;
    std::memcpy(m_pImage.get(), header, sizeof header);
    const size_t rest = static_cast<size_t>(held - PACKED_HEADER_SIZE);
    if (std::fread(m_pImage.get() + PACKED_HEADER_SIZE, 1, rest, file) != rest)
        return fail();
    // Both counts must be set before OffsetsAreSound, which walks m_nBlockCount entries.
    m_nElementCount = count;
    m_nBlockCount = static_cast<uint32_t>(blocks);
    if (ReadU32(header + 16) != B || !OffsetsAreSound())
        return fail();

    if (bWhole) {
        std::fclose(file);
        return true;
    }
    try {
        for (uint32_t i = 0; i < S; ++i)
            m_pSlots[i]->pReadBuffer.reset(new unsigned char[READ_BUFFER_SIZE]);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    // Set only now that every slot has its read buffer, because a non-null m_pFile is what sends
    // DecodeBlock to the file.
    m_pFile = file;
    return true;
}

// Writes the flags into the image in memory first, so they stay there even if writing the file
// fails.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
bool CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::Save(const std::string& fileName, bool bPrepare,
                                                              uint16_t flags)
{
    if (!m_pImage || m_pFile) // the read-on-demand mode holds no coded blocks
        return false;
    if (bPrepare)
        PrepareForSave();
    unsigned char* image = m_pImage.get();
    WriteU16(image + 24, flags);
    WriteU16(image + 26, 0);
    WriteU32(image + 28, 0);

    CReplacingFile out(fileName);
    if (!out.IsOpen())
        return false;
    const uint64_t imageSize = ImageSize();
    unsigned char sizeField[8];
    // The first field is written separately so that the dictionary bit reaches the file but not
    // the image, and the rest follows from byte 8. Commit runs only if both writes succeeded.
    WriteU64(sizeField, imageSize | (m_bPlainStartDictionary ? PLAIN_DICTIONARY_BIT : 0));
    return out.Write(sizeField, sizeof sizeField) && out.Write(image + 8, static_cast<size_t>(imageSize - 8)) &&
           out.Commit();
}

// Decodes from the start of the block up to the wanted entry, as a block has no later entry point.
// With B = 8192, index 20000 is position 3616 of block 2, so 3617 elements are enough unless
// bWholeBlock is set. Nothing is kept for the next call.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
uint16_t CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::Get(uint64_t index, bool bWholeBlock)
{
    if (!m_pImage || index >= m_nElementCount)
        return UNKNOWN_MARK;
    const uint32_t block = static_cast<uint32_t>(index / B);
    const uint32_t position = static_cast<uint32_t>(index % B);
    TSlot& slot = AcquireSlot(block);
    const size_t wanted = bWholeBlock ? BlockElements(block) : position + 1;
    TElement value = UNKNOWN_MARK;
    if (DecodeBlock(slot, block, wanted, slot.pDecoded.get()))
        value = slot.pDecoded[position];
    // The value has been copied out by now; after this store another thread may overwrite
    // pDecoded.
    slot.nBlock.store(-1, std::memory_order_release);
    return value;
}

// The exception is a std::string, so a handler for std::exception does not catch it.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
void CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::Update(uint64_t, uint16_t)
{
    throw std::string("Call to Update for non-update'able instance of CRandomAccessLZWBuffer.");
}

// Decodes each block straight into its place in the result, using the slot only for its decoder
// and read buffer. m_csBuffer keeps out other whole-table scans; Get does not take it and can run
// in between, since slots are claimed block by block.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
std::pair<void*, uint64_t> CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::UnpackAll(bool* pbDecodeFailed)
{
    std::optional<CLockGuard> lock;
    if constexpr (LK != 0)
        lock.emplace(m_csBuffer);
    if (!m_pImage)
        return {nullptr, 0};
    const uint64_t bytes = m_nElementCount * sizeof(TElement);
    // At least one byte is requested so that an empty table yields a non-null pointer with count
    // 0, distinct from the (null, 0) of a failure.
    std::unique_ptr<TElement, TFreeDeleter> data(
        static_cast<TElement*>(std::malloc(static_cast<size_t>(std::max<uint64_t>(bytes, 1)))));
    if (!data)
        return {nullptr, 0};
    for (uint32_t block = 0; block < m_nBlockCount; ++block) {
        TSlot& slot = AcquireSlot(block);
        const bool ok = DecodeBlock(slot, block, BlockElements(block), data.get() + static_cast<uint64_t>(block) * B);
        slot.nBlock.store(-1, std::memory_order_release);
        if (!ok) {
            if (pbDecodeFailed)
                *pbDecodeFailed = true;
            return {nullptr, 0};
        }
    }
    return {data.release(), m_nElementCount};
}

// Keeps the best value so far and restarts the set when a greater one appears. Bytes 9, 3, 5, 255,
// 5 with maxCount 1: entry 0 is skipped, 3 is recorded, 5 at index 2 replaces it, 255 is the
// unknown mark, and the last 5 finds the set full, giving 5 and {2}. Pass an empty set, as it is
// cleared only when a value above 0 turns up.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
uint16_t CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::CollectIndexesOfMaxValue(std::set<uint64_t>& indexes,
                                                                                       uint32_t maxCount)
{
    std::optional<CLockGuard> lock;
    if constexpr (LK != 0)
        lock.emplace(m_csBuffer);
    TElement maxValue = 0;
    if (!m_pImage)
        return maxValue;
    for (uint32_t block = 0; block < m_nBlockCount; ++block) {
        TSlot& slot = AcquireSlot(block);
        const uint32_t elements = BlockElements(block);
        // A block that does not decode holds nothing known.
        if (DecodeBlock(slot, block, elements, slot.pDecoded.get())) {
            const uint64_t first = static_cast<uint64_t>(block) * B;
            for (uint32_t i = 0; i < elements; ++i) {
                const TElement value = slot.pDecoded[i];
                if (first + i == 0 || value == UNKNOWN_MARK || value < maxValue)
                    continue;
                if (value > maxValue) {
                    indexes.clear();
                    maxValue = value;
                }
                if (indexes.size() < maxCount)
                    indexes.insert(first + i);
            }
        }
        slot.nBlock.store(-1, std::memory_order_release);
    }
    return maxValue;
}

// Lays out header, table and blocks in one zeroed allocation of the greatest permitted size,
// recording each block's offset as it is coded. A total of 0 is valid, even with null data, and
// gives an image with no blocks. Any failure leaves the buffer empty.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
bool CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::Pack(uint64_t count, const void* data, bool bShrink,
                                                              uint32_t minBlockBytes, uint32_t slack, uint32_t repeat)
{
    Release();
    uint64_t total, perBlock, capacity;
    if (__builtin_mul_overflow(count, static_cast<uint64_t>(repeat), &total) || (total > 0 && !data))
        return false;
    const uint64_t blocks = total / B + (total % B != 0);
    if (blocks > UINT32_MAX)
        return false;
    // The allowance per block is pooled: a block that codes badly may use what earlier ones saved.
    // For 20000 one-byte elements, B = 8192 and minBlockBytes 0, capacity is 3 * 8200 + 32 + 8 * 7
    // = 24688, and coding starts at 32 + 24 = 56.
    perBlock = std::max<uint64_t>(minBlockBytes, B) + 8;
    if (__builtin_mul_overflow(perBlock, blocks, &capacity) ||
        __builtin_add_overflow(capacity, PACKED_HEADER_SIZE + 8 * (blocks + 4), &capacity) || capacity > SIZE_MAX)
        return false;
    try {
        // Zeroed memory is required: the encoder expects zero-filled output, and header fields not
        // written here, padding and slack must read as 0.
        m_pImage.reset(static_cast<unsigned char*>(std::calloc(static_cast<size_t>(capacity), 1)));
        if (!m_pImage)
            return false;
        m_nElementCount = total;
        m_nBlockCount = static_cast<uint32_t>(blocks);
        unsigned char* image = m_pImage.get();
        uint64_t size = PACKED_HEADER_SIZE + 8 * blocks;
        WriteU64(image + 8, total);
        WriteU32(image + 16, B);

        CLZWEncoder<TElement, ENTRY_LIMIT> encoder(m_StartDictionary);
        const TElement* elements = static_cast<const TElement*>(data);
        TElement* gathered = m_pSlots[0]->pDecoded.get();
        for (uint32_t block = 0; block < m_nBlockCount; ++block) {
            WriteU64(image + PACKED_HEADER_SIZE + 8 * static_cast<size_t>(block), size);
            const uint64_t first = static_cast<uint64_t>(block) * B;
            const uint32_t n = BlockElements(block);
            const TElement* source = elements + first;
            if (repeat > 1) {
                // Unrolls the repetition for one block: count 3 and repeat 2 give source entries 0
                // 1 2 0 1 2. The modulo cannot divide by zero, as count 0 makes total 0 and no
                // block is visited.
                for (uint32_t i = 0; i < n; ++i)
                    gathered[i] = elements[(first + i) % count];
                source = gathered;
            }
            const size_t coded = encoder.Encode(source, n, image + size, static_cast<size_t>(capacity - size));
            // A block coded in 300 bytes with minBlockBytes 1000 still moves the next one on by
            // 1000.
            const uint64_t advance = std::max<uint64_t>(coded, minBlockBytes);
            if (coded == 0 || advance > capacity - size) {
                Release();
                return false;
            }
            size += advance;
        }
        // Slack lengthens the image with zero bytes behind the last block, as far as capacity
        // allows, and is saved with it.
        if (slack != 0)
            size = std::min(size + slack, capacity);
        WriteU64(image, size);
        if (bShrink && size < capacity) {
            // On success realloc has already disposed of the old block, so the owner must let go
            // of it without freeing. On failure the old, larger block is still valid and stays in
            // use.
            if (void* shrunk = std::realloc(image, static_cast<size_t>(size))) {
                (void)m_pImage.release();
                m_pImage.reset(static_cast<unsigned char*>(shrunk));
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
}

template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
uint64_t CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::GetPackedSize() const
{
    return m_pImage ? ImageSize() + 8 : 8;
}

template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
uint64_t CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::GetMemoryUsed() const
{
    // While reading from a file only the table is held: 40 is the 32-byte header plus the same 8
    // that GetPackedSize adds.
    return m_pFile ? 8 * static_cast<uint64_t>(m_nBlockCount) + 40 : GetPackedSize();
}

template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
void CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::ResetCache()
{
    if constexpr (LK != 0) {
        CLockGuard lock(m_csReset); // no block state survives a call, so there is nothing to drop
    }
}

// The value is stored in the image's header, so it is ignored without an image and replaced by the
// next Pack or Load. Set it after packing and before Save.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
void CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::SetUserValue(uint32_t value)
{
    if (m_pImage)
        WriteU32(m_pImage.get() + 20, value);
}

template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
uint32_t CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::GetUserValue() const
{
    return m_pImage ? ReadU32(m_pImage.get() + 20) : 0;
}

template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
bool CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::PackFile(const std::string& outputName, std::FILE* input,
                                                                  uint64_t count, uint16_t flags)
{
    return PackFileInChunks(outputName, input, count, flags, PACK_FILE_CHUNK_ELEMENTS);
}

// Writes a zeroed header and table to reserve their space, appends the coded blocks of each chunk,
// then goes back and writes the real table. This object serves as the workspace, so any table it
// held is lost once packing begins.
template <class TElement, uint32_t B, int U3, uint32_t S, int LK, int U6>
bool CRandomAccessLZWBuffer<TElement, B, U3, S, LK, U6>::PackFileInChunks(const std::string& outputName,
                                                                          std::FILE* input, uint64_t count,
                                                                          uint16_t flags, uint64_t chunkElements)
{
    // The flags' entry size must be the instance's, or the entries would be misread.
    const size_t elementSize = (flags & 4) != 0 ? 2 : 1;
    // Chunks must be whole blocks so that only the last block of the file can be short; a short
    // one in the middle would shift every later index.
    if (!input || elementSize != sizeof(TElement) || chunkElements == 0 || chunkElements % B != 0)
        return false;
    const uint64_t blocksAll = count / B + (count % B != 0);
    if (blocksAll > UINT32_MAX)
        return false;
    const uint64_t tableEnd = PACKED_HEADER_SIZE + 8 * blocksAll;
    bool ok = false;
    try {
        const uint64_t bufferElements = std::max<uint64_t>(std::min(chunkElements, count), 1);
        std::unique_ptr<TElement, TFreeDeleter> buffer(
            static_cast<TElement*>(std::malloc(static_cast<size_t>(bufferElements * sizeof(TElement)))));
        if (!buffer)
            return false;
        std::vector<unsigned char> table(static_cast<size_t>(tableEnd), 0);
        CReplacingFile out(outputName);
        if (!out.IsOpen() || !out.Write(table.data(), table.size()))
            return false;

        uint64_t written = 0, firstBlock = 0;
        ok = true;
        for (uint64_t start = 0; start < count && ok; start += chunkElements) {
            const uint64_t n = std::min(chunkElements, count - start);
            // An input with fewer entries than promised fails here. Pack is called without minimum
            // block size, slack or repetition.
            ok = std::fread(buffer.get(), sizeof(TElement), static_cast<size_t>(n), input) == n &&
                 Pack(n, buffer.get(), false, 0, 0, 1);
            if (!ok)
                break;
            const uint64_t chunkTableEnd = PACKED_HEADER_SIZE + 8 * static_cast<uint64_t>(m_nBlockCount);
            const uint64_t coded = ImageSize() - chunkTableEnd;
            static const unsigned char pad[8] = {};
            ok = out.Write(m_pImage.get() + chunkTableEnd, static_cast<size_t>(coded)) && out.Write(pad, sizeof pad);
            // Moves each offset from the chunk's own image to the file. With three blocks in all,
            // tableEnd is 56; a two-block chunk has its own table end at 48, so its block at 1048
            // lands at 1048 - 48 + 56 = 1056. Later chunks also add `written`, which includes the
            // 8 padding bytes after each chunk.
            for (uint32_t block = 0; block < m_nBlockCount; ++block)
                WriteU64(table.data() + PACKED_HEADER_SIZE + 8 * (firstBlock + block),
                         BlockOffset(block) - chunkTableEnd + tableEnd + written);
            firstBlock += m_nBlockCount;
            written += coded + sizeof pad;
        }
        Release(); // only the last chunk's image is left; it is of no further use
        if (!ok)
            return false;

        // The table still has zeros in the fields not set here, so the caller value of a file
        // packed this way is 0.
        WriteU64(table.data(), (tableEnd + written) | (m_bPlainStartDictionary ? PLAIN_DICTIONARY_BIT : 0));
        WriteU64(table.data() + 8, count);
        WriteU32(table.data() + 16, B);
        WriteU16(table.data() + 24, flags);
        ok = std::fseek(out.Get(), 0, SEEK_SET) == 0 && out.Write(table.data(), table.size()) && out.Commit();
    } catch (const std::bad_alloc&) {
        Release();
        ok = false;
    }
    return ok;
}

// These must match the extern declarations in the header; the member definitions live here, so
// another combination needs a line in both places. The last two have a single slot and no locking.
template class CRandomAccessLZWBuffer<unsigned char, 8192, 0, 8, 1, 0>;
template class CRandomAccessLZWBuffer<unsigned short, 8192, 0, 8, 1, 0>;
template class CRandomAccessLZWBuffer<unsigned char, 16384, 0, 8, 1, 0>;
template class CRandomAccessLZWBuffer<unsigned short, 16384, 0, 8, 1, 0>;
template class CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0>;
template class CRandomAccessLZWBuffer<unsigned short, 16384, 0, 1, 0, 0>;

} // namespace RandomAccessLZWBuffer
