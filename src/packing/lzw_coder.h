// The LZW coder of the random-access packed buffer: every block is coded on its own from a
// fixed start dictionary, with growing code widths, no header and no end code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace RandomAccessLZWBuffer {

// Entry limit of one block's dictionary: 2048 for 8192-element blocks, 4096 for 16384.
constexpr uint32_t LZWEntryLimitForBlockSize(uint32_t blockSize)
{
    return blockSize <= 8192 ? 2048 : 4096;
}

// The read-only start dictionary, shared by every coder of a buffer.
template <class TElement>
class CLZWStartDictionary {
    static_assert(sizeof(TElement) == 1 || sizeof(TElement) == 2);

public:
    // The plain dictionary holds the single elements only (0..255, or 0..1023 for 2-byte
    // elements); the extended one adds pairs and runs of the unknown mark.
    explicit CLZWStartDictionary(bool bPlain);

    bool IsPlain() const { return m_bPlain; }
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_vLengths.size()); }
    unsigned GetStartWidth() const { return m_nWidth; }
    uint32_t GetStartThreshold() const { return m_nThreshold; }
    const TElement* GetString(uint32_t code) const { return m_vStore.data() + m_vOffsets[code]; }
    uint32_t GetLength(uint32_t code) const { return m_vLengths[code]; }
    // The code of the single-element entry [value], or -1 when the value is outside the alphabet.
    int32_t GetSingleCode(TElement value) const;

    // The elements of every start entry, padded at the end; entry `code` starts at GetString(code).
    const TElement* GetStore() const { return m_vStore.data(); }
    uint32_t GetStoreSize() const { return static_cast<uint32_t>(m_vStore.size()); }
    uint32_t GetOffset(uint32_t code) const { return m_vOffsets[code]; }
    // The start codes in the encoder's order of strings (Precedes).
    const uint16_t* GetSortedCodes() const { return m_vSortedCodes.data(); }

    // The encoder's order: element by element, 1-byte elements unsigned, 2-byte elements as
    // signed numbers (the unknown mark 65535 first); a string before its extensions.
    static int OrderKey(TElement e)
    {
        if constexpr (sizeof(TElement) == 2)
            return static_cast<int16_t>(e);
        else
            return e;
    }

private:
    void AddEntry(std::initializer_list<TElement> string);
    void AddRun(TElement value, uint32_t length);

    bool m_bPlain;
    unsigned m_nWidth = 0;
    uint32_t m_nThreshold = 1;
    std::vector<TElement> m_vStore;
    std::vector<uint32_t> m_vOffsets;
    std::vector<uint32_t> m_vLengths;
    std::vector<uint16_t> m_vSortedCodes;
};

// Codes blocks. Reused from block to block; one per thread.
template <class TElement, uint32_t EntryLimit>
class CLZWEncoder {
public:
    explicit CLZWEncoder(const CLZWStartDictionary<TElement>& start);

    // Codes n >= 1 elements into `output` (capacity bytes, zero-filled). Returns the coded length
    // in bytes, or 0 when the codes do not fit or an element is outside the alphabet.
    size_t Encode(const TElement* elements, size_t n, unsigned char* output, size_t capacity);

private:
    // Binary search of the sorted index for the string s of length L. Returns its code, or -1
    // with `at` the index position where it belongs.
    int32_t Find(const TElement* s, uint32_t L, uint32_t count, uint32_t& at) const;

    const CLZWStartDictionary<TElement>& m_Start;
    // The working dictionary: the codes sorted by their strings, and per code the string's
    // place in the store and its length. The store begins with the start dictionary's strings,
    // which no block overwrites; each block appends its new entries' strings after them.
    std::unique_ptr<uint16_t[]> m_pIndex;
    std::unique_ptr<uint32_t[]> m_pOffsets;
    std::unique_ptr<uint32_t[]> m_pLengths;
    std::vector<TElement> m_vStore;
};

// Decodes blocks. Each decoding slot of a buffer owns one. New entries are kept as places in the
// output written so far, so nothing but two small arrays is reset per block.
template <class TElement, uint32_t EntryLimit>
class CLZWDecoder {
public:
    explicit CLZWDecoder(const CLZWStartDictionary<TElement>& start);

    // Decodes codes from `coded` (length bytes) into `output`, which has room for `capacity`
    // elements (the block's element count), until at least `wanted` elements are produced.
    // Fails on a code naming no entry, a string running past `capacity` or a code running past
    // the coded bytes.
    bool Decode(const unsigned char* coded, size_t length, size_t wanted, TElement* output, size_t capacity,
                size_t& produced);

private:
    const CLZWStartDictionary<TElement>& m_Start;
    std::unique_ptr<uint32_t[]> m_pPositions; // output position of each added entry
    std::unique_ptr<uint32_t[]> m_pLengths;
};

extern template class CLZWStartDictionary<unsigned char>;
extern template class CLZWStartDictionary<unsigned short>;
extern template class CLZWEncoder<unsigned char, 2048>;
extern template class CLZWEncoder<unsigned char, 4096>;
extern template class CLZWEncoder<unsigned short, 2048>;
extern template class CLZWEncoder<unsigned short, 4096>;
extern template class CLZWDecoder<unsigned char, 2048>;
extern template class CLZWDecoder<unsigned char, 4096>;
extern template class CLZWDecoder<unsigned short, 2048>;
extern template class CLZWDecoder<unsigned short, 4096>;

} // namespace RandomAccessLZWBuffer
