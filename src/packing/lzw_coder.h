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

    // The encoder's lookup seed: (code of prefix, last element) -> code for every start entry
    // longer than one element, as an open-addressing table of the encoder's size.
    struct TEdge {
        uint32_t nKey; // prefix code << 16 | element; EMPTY_KEY when free
        uint32_t nCode;
    };
    static constexpr uint32_t EMPTY_KEY = 0xFFFFFFFFu;
    static constexpr uint32_t EDGE_TABLE_SIZE = 16384; // a power of two above twice any entry limit
    const TEdge* GetEdgeSeed() const { return m_vEdgeSeed.data(); }

private:
    void AddEntry(std::initializer_list<TElement> string);
    void AddRun(TElement value, uint32_t length);

    bool m_bPlain;
    unsigned m_nWidth = 0;
    uint32_t m_nThreshold = 1;
    std::vector<TElement> m_vStore;
    std::vector<uint32_t> m_vOffsets;
    std::vector<uint32_t> m_vLengths;
    std::vector<TEdge> m_vEdgeSeed;
};

inline uint32_t LZWEdgeSlot(uint32_t key)
{
    return (key * 2654435761u) >> 18; // 14 bits: EDGE_TABLE_SIZE slots
}

// Codes blocks. Reused from block to block; one per thread.
template <class TElement, uint32_t EntryLimit>
class CLZWEncoder {
public:
    explicit CLZWEncoder(const CLZWStartDictionary<TElement>& start);

    // Codes n >= 1 elements into `output` (capacity bytes, zero-filled). Returns the coded length
    // in bytes, or 0 when the codes do not fit or an element is outside the alphabet.
    size_t Encode(const TElement* elements, size_t n, unsigned char* output, size_t capacity);

private:
    const CLZWStartDictionary<TElement>& m_Start;
    std::unique_ptr<typename CLZWStartDictionary<TElement>::TEdge[]> m_pEdges;
    std::unique_ptr<uint32_t[]> m_pLengths; // string length per code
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
