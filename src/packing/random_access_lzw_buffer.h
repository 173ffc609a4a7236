// Random-access packed tables of 1- or 2-byte entries: the array is cut into blocks of 8192 or
// 16384 entries, each LZW-coded on its own, so one entry is read by decoding part of one block.
// The packed image is held in memory or read from its file one block at a time.
//
// Packed image (".packed.lzw"), little-endian:
//   0  u64 image size (header, offset table and blocks); in a file bit 63 marks the plain
//          start dictionary
//   8  u64 element count
//   16 u32 block size in elements
//   20 u32 caller value
//   24 u16 flags given to Save or PackFile
//   26 u16 0, 28 u32 0
//   32 u64 per block: offset of its coded data from the start of the image
//   then the coded blocks
#pragma once

#include "packing/lzw_coder.h"
#include "platform/critical_section.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace RandomAccessLZWBuffer {

class CRandomAccessPackedBufferBase {
public:
    virtual ~CRandomAccessPackedBufferBase() = default;

    // Reads a packed file whole into memory, or only its header and offset table (bOnDemand,
    // or when the whole image cannot be allocated). A damaged or truncated file fails.
    virtual bool Load(const std::string& fileName, bool bOnDemand) = 0;
    // Writes the image held in memory, with the flags in its header.
    virtual bool Save(const std::string& fileName, bool bPrepare, uint16_t flags) = 0;
    // One entry. An index out of range, or a block that does not decode, gives the unknown mark
    // (255 or 65535).
    virtual uint16_t Get(uint64_t index, bool bWholeBlock) = 0;
    // Always throws: packed tables are read-only.
    virtual void Update(uint64_t index, uint16_t value) = 0;
    // All entries in a new array allocated with malloc and freed by the caller; (null, 0) on
    // failure, and then *pbDecodeFailed (when given) is set when a block did not decode.
    virtual std::pair<void*, uint64_t> UnpackAll(bool* pbDecodeFailed = nullptr) = 0;
    // The greatest value other than the unknown mark, skipping entry 0; fills `indexes` with up
    // to maxCount of the lowest indexes holding it.
    virtual uint16_t CollectIndexesOfMaxValue(std::set<uint64_t>& indexes, uint32_t maxCount) = 0;
    // Builds the image in memory from count x repeat entries (entry i is data[i mod count]).
    virtual bool Pack(uint64_t count, const void* data, bool bShrink, uint32_t minBlockBytes, uint32_t slack,
                      uint32_t repeat) = 0;
    virtual uint64_t GetPackedSize() const = 0;
    virtual uint64_t GetMemoryUsed() const = 0;
    virtual void PrepareForSave() = 0;
    virtual void ResetCache() = 0;
    virtual void SetUserValue(uint32_t value) = 0;
    virtual uint32_t GetUserValue() const = 0;
    virtual uint32_t GetBlockSize() const = 0;
    virtual bool IsReadFromFile() const = 0;
    // Packs count entries read from `input` straight into a packed file.
    virtual bool PackFile(const std::string& outputName, std::FILE* input, uint64_t count, uint16_t flags) = 0;
    virtual uint32_t GetElementSize() const = 0;
};

constexpr uint64_t PLAIN_DICTIONARY_BIT = 1ull << 63;
constexpr size_t PACKED_HEADER_SIZE = 32;
// PackFile reads and packs its input in chunks of this many entries.
constexpr uint64_t PACK_FILE_CHUNK_ELEMENTS = 1ull << 29;

// Template parameters: the entry type, the block size, an unused parameter (0), the number of
// decoding slots, 1 for the instances that serve many threads under locks, an unused one (0).
template <class TElement, uint32_t BlockSize, int Unused3, uint32_t SlotCount, int Locking, int Unused6>
class CRandomAccessLZWBuffer final : public CRandomAccessPackedBufferBase {
    static_assert(BlockSize == 8192 || BlockSize == 16384);
    static_assert(SlotCount >= 1);

public:
    static constexpr TElement UNKNOWN_MARK = static_cast<TElement>(~TElement(0));
    static constexpr uint32_t ENTRY_LIMIT = LZWEntryLimitForBlockSize(BlockSize);
    // Room for the codes of any sound block: at most one 13-bit code per entry.
    static constexpr size_t READ_BUFFER_SIZE = BlockSize * 13 / 8 + 16;

    explicit CRandomAccessLZWBuffer(bool bPlainStartDictionary);
    ~CRandomAccessLZWBuffer() override;

    bool Load(const std::string& fileName, bool bOnDemand) override;
    bool Save(const std::string& fileName, bool bPrepare, uint16_t flags) override;
    uint16_t Get(uint64_t index, bool bWholeBlock) override;
    void Update(uint64_t index, uint16_t value) override;
    std::pair<void*, uint64_t> UnpackAll(bool* pbDecodeFailed = nullptr) override;
    uint16_t CollectIndexesOfMaxValue(std::set<uint64_t>& indexes, uint32_t maxCount) override;
    bool Pack(uint64_t count, const void* data, bool bShrink, uint32_t minBlockBytes, uint32_t slack,
              uint32_t repeat) override;
    uint64_t GetPackedSize() const override;
    uint64_t GetMemoryUsed() const override;
    void PrepareForSave() override {}
    void ResetCache() override;
    void SetUserValue(uint32_t value) override;
    uint32_t GetUserValue() const override;
    uint32_t GetBlockSize() const override { return BlockSize; }
    bool IsReadFromFile() const override { return m_pFile != nullptr; }
    bool PackFile(const std::string& outputName, std::FILE* input, uint64_t count, uint16_t flags) override;
    uint32_t GetElementSize() const override { return sizeof(TElement); }

    // PackFile with a chosen chunk size (a multiple of the block size).
    bool PackFileInChunks(const std::string& outputName, std::FILE* input, uint64_t count, uint16_t flags,
                          uint64_t chunkElements);

private:
    struct TFreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    struct TSlot {
        explicit TSlot(const CLZWStartDictionary<TElement>& start) : decoder(start) {}
        std::atomic<int32_t> nBlock{-1};
        std::unique_ptr<TElement[]> pDecoded;
        std::unique_ptr<unsigned char[]> pReadBuffer; // read-on-demand mode only
        CLZWDecoder<TElement, ENTRY_LIMIT> decoder;
    };

    void Release();
    uint64_t ImageSize() const;
    uint64_t BlockOffset(uint32_t block) const;
    uint32_t BlockElements(uint32_t block) const;
    bool OffsetsAreSound() const;
    TSlot& AcquireSlot(uint32_t block);
    // Decodes at least `wanted` entries of a block into `output` (room for the block's entries).
    bool DecodeBlock(TSlot& slot, uint32_t block, size_t wanted, TElement* output);

    uint64_t m_nElementCount = 0;
    std::unique_ptr<unsigned char, TFreeDeleter> m_pImage;
    std::FILE* m_pFile = nullptr;
    uint32_t m_nBlockCount = 0;
    std::unique_ptr<std::unique_ptr<TSlot>[]> m_pSlots;
    CLZWStartDictionary<TElement> m_StartDictionary;
    bool m_bPlainStartDictionary;
    CCriticalSection m_csBuffer{6000};
    CCriticalSection m_csSlotSelection{4000};
    CCriticalSection m_csReset{4000};
};

extern template class CRandomAccessLZWBuffer<unsigned char, 8192, 0, 8, 1, 0>;
extern template class CRandomAccessLZWBuffer<unsigned short, 8192, 0, 8, 1, 0>;
extern template class CRandomAccessLZWBuffer<unsigned char, 16384, 0, 8, 1, 0>;
extern template class CRandomAccessLZWBuffer<unsigned short, 16384, 0, 8, 1, 0>;
extern template class CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0>;
extern template class CRandomAccessLZWBuffer<unsigned short, 16384, 0, 1, 0, 0>;

} // namespace RandomAccessLZWBuffer
