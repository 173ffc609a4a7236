#include "packing/lzw_coder.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace RandomAccessLZWBuffer {

namespace {

// The unknown mark of the register's data: the largest element value.
template <class TElement>
constexpr TElement UNKNOWN_MARK = static_cast<TElement>(~TElement(0));

constexpr uint32_t LONGEST_BYTE_STRING = 255;

template <class TElement>
constexpr bool LengthAllowed(uint32_t length)
{
    return sizeof(TElement) != 1 || length <= LONGEST_BYTE_STRING;
}

// Reads `width` bits at bit position `bit`; the caller has checked that they lie inside the
// coded bytes. Bytes past the end are never touched.
inline uint32_t ReadCode(const unsigned char* coded, size_t length, uint64_t bit, unsigned width)
{
    const size_t byte = static_cast<size_t>(bit >> 3);
    uint32_t word;
    if (byte + 4 <= length) {
        std::memcpy(&word, coded + byte, 4);
    } else {
        word = 0;
        for (size_t i = 0; byte + i < length && i < 4; ++i)
            word |= static_cast<uint32_t>(coded[byte + i]) << (8 * i);
    }
    return (word >> (bit & 7)) & ((1u << width) - 1);
}

// Most strings are a few elements long. When both sides have room, they are copied as one fixed
// run of SHORT_COPY elements; the elements past the string are overwritten later.
constexpr uint32_t SHORT_COPY = 8;

template <class TElement>
inline void CopyElements(TElement* target, const TElement* source, uint32_t count, bool bRoomForShortCopy)
{
    if (count <= SHORT_COPY && bRoomForShortCopy)
        std::memcpy(target, source, SHORT_COPY * sizeof(TElement));
    else
        std::memcpy(target, source, count * sizeof(TElement));
}

// Orders strings element by element. The standard order of std::vector compiles to a memcmp
// in which GCC 12 sees an impossible length and warns; this loop only runs while the start
// dictionary is seeded.
struct TElementsLess {
    template <class TElement>
    bool operator()(const std::vector<TElement>& a, const std::vector<TElement>& b) const
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return a[i] < b[i];
        return a.size() < b.size();
    }
};

} // namespace

template <class TElement>
CLZWStartDictionary<TElement>::CLZWStartDictionary(bool bPlain) : m_bPlain(bPlain)
{
    constexpr TElement mark = UNKNOWN_MARK<TElement>;
    if constexpr (sizeof(TElement) == 1) {
        if (bPlain) {
            for (unsigned v = 0; v < 256; ++v)
                AddEntry({static_cast<TElement>(v)});
        } else {
            AddEntry({0});
            for (unsigned v = 1; v <= 20; ++v) {
                AddEntry({static_cast<TElement>(v)});
                AddEntry({static_cast<TElement>(v), mark});
            }
            for (unsigned v = 21; v < 256; ++v)
                AddEntry({static_cast<TElement>(v)});
            for (uint32_t k = 2; k <= 128; ++k)
                AddRun(mark, k);
        }
    } else {
        if (bPlain) {
            for (unsigned v = 0; v < 1024; ++v)
                AddEntry({static_cast<TElement>(v)});
        } else {
            // Ordered as the strings sort with elements read as signed numbers: the mark first.
            for (uint32_t k = 1; k <= 128; ++k)
                AddRun(mark, k);
            AddEntry({0});
            for (unsigned v = 1; v <= 20; ++v) {
                AddEntry({static_cast<TElement>(v)});
                AddEntry({static_cast<TElement>(v), mark});
            }
            for (unsigned v = 21; v < 1024; ++v)
                AddEntry({static_cast<TElement>(v)});
        }
    }

    // Short copies may read a run of SHORT_COPY elements from the last string.
    m_vStore.insert(m_vStore.end(), SHORT_COPY, 0);

    // The encoder's edges: each longer entry hangs below the entry of its prefix.
    m_vEdgeSeed.assign(EDGE_TABLE_SIZE, TEdge{EMPTY_KEY, 0});
    std::map<std::vector<TElement>, uint32_t, TElementsLess> codes;
    for (uint32_t code = 0; code < GetEntryCount(); ++code)
        codes.emplace(std::vector<TElement>(GetString(code), GetString(code) + GetLength(code)), code);
    for (const auto& [string, code] : codes) {
        if (string.size() < 2)
            continue;
        const uint32_t prefix = codes.at(std::vector<TElement>(string.begin(), string.end() - 1));
        const uint32_t key = prefix << 16 | string.back();
        uint32_t slot = LZWEdgeSlot(key);
        while (m_vEdgeSeed[slot].nKey != EMPTY_KEY)
            slot = (slot + 1) & (EDGE_TABLE_SIZE - 1);
        m_vEdgeSeed[slot] = TEdge{key, code};
    }
}

template <class TElement>
void CLZWStartDictionary<TElement>::AddEntry(std::initializer_list<TElement> string)
{
    m_vOffsets.push_back(static_cast<uint32_t>(m_vStore.size()));
    m_vLengths.push_back(static_cast<uint32_t>(string.size()));
    m_vStore.insert(m_vStore.end(), string);
    if (m_vLengths.size() == m_nThreshold) {
        ++m_nWidth;
        m_nThreshold = 1u << m_nWidth;
    }
}

template <class TElement>
void CLZWStartDictionary<TElement>::AddRun(TElement value, uint32_t length)
{
    m_vOffsets.push_back(static_cast<uint32_t>(m_vStore.size()));
    m_vLengths.push_back(length);
    m_vStore.insert(m_vStore.end(), length, value);
    if (m_vLengths.size() == m_nThreshold) {
        ++m_nWidth;
        m_nThreshold = 1u << m_nWidth;
    }
}

template <class TElement>
int32_t CLZWStartDictionary<TElement>::GetSingleCode(TElement value) const
{
    const uint32_t v = value;
    if constexpr (sizeof(TElement) == 1) {
        if (m_bPlain || v == 0)
            return static_cast<int32_t>(v);
        return static_cast<int32_t>(v <= 20 ? 2 * v - 1 : v + 20);
    } else {
        if (m_bPlain)
            return v < 1024 ? static_cast<int32_t>(v) : -1;
        if (v == UNKNOWN_MARK<TElement>)
            return 0;
        if (v == 0)
            return 128;
        if (v <= 20)
            return static_cast<int32_t>(127 + 2 * v);
        return v < 1024 ? static_cast<int32_t>(v + 148) : -1;
    }
}

template <class TElement, uint32_t EntryLimit>
CLZWEncoder<TElement, EntryLimit>::CLZWEncoder(const CLZWStartDictionary<TElement>& start)
    : m_Start(start),
      m_pEdges(new typename CLZWStartDictionary<TElement>::TEdge[CLZWStartDictionary<TElement>::EDGE_TABLE_SIZE]),
      m_pLengths(new uint32_t[EntryLimit])
{
    static_assert(EntryLimit * 2 <= CLZWStartDictionary<TElement>::EDGE_TABLE_SIZE);
}

template <class TElement, uint32_t EntryLimit>
size_t CLZWEncoder<TElement, EntryLimit>::Encode(const TElement* elements, size_t n, unsigned char* output,
                                                 size_t capacity)
{
    using TDict = CLZWStartDictionary<TElement>;
    if (n == 0)
        return 0;
    const uint32_t startCount = m_Start.GetEntryCount();
    if (startCount > EntryLimit)
        return 0;
    std::memcpy(m_pEdges.get(), m_Start.GetEdgeSeed(), sizeof(typename TDict::TEdge) * TDict::EDGE_TABLE_SIZE);
    for (uint32_t code = 0; code < startCount; ++code)
        m_pLengths[code] = m_Start.GetLength(code);

    uint32_t count = startCount;
    unsigned width = m_Start.GetStartWidth();
    uint32_t threshold = m_Start.GetStartThreshold();
    const uint64_t capacityBits = std::min<uint64_t>(static_cast<uint64_t>(capacity) * 8, 4294967294u);
    uint64_t bits = 0;

    auto put = [&](uint32_t code) {
        if (bits + width > capacityBits)
            return false;
        uint32_t value = code << (bits & 7);
        for (size_t byte = static_cast<size_t>(bits >> 3); value != 0; ++byte, value >>= 8)
            output[byte] |= static_cast<unsigned char>(value);
        bits += width;
        return true;
    };

    int32_t single = m_Start.GetSingleCode(elements[0]);
    if (single < 0)
        return 0;
    uint32_t match = static_cast<uint32_t>(single);
    for (size_t pos = 1; pos < n; ++pos) {
        const TElement element = elements[pos];
        const uint32_t key = match << 16 | element;
        uint32_t slot = LZWEdgeSlot(key);
        while (m_pEdges[slot].nKey != TDict::EMPTY_KEY && m_pEdges[slot].nKey != key)
            slot = (slot + 1) & (TDict::EDGE_TABLE_SIZE - 1);
        if (m_pEdges[slot].nKey == key) {
            match = m_pEdges[slot].nCode;
            continue;
        }
        if (!put(match))
            return 0;
        const uint32_t length = m_pLengths[match] + 1;
        if (count < EntryLimit && LengthAllowed<TElement>(length)) {
            m_pEdges[slot] = typename TDict::TEdge{key, count};
            m_pLengths[count] = length;
            if (++count == threshold) {
                ++width;
                threshold = 1u << width;
            }
        }
        single = m_Start.GetSingleCode(element);
        if (single < 0)
            return 0;
        match = static_cast<uint32_t>(single);
    }
    if (!put(match))
        return 0;
    return static_cast<size_t>((bits + 7) / 8);
}

template <class TElement, uint32_t EntryLimit>
CLZWDecoder<TElement, EntryLimit>::CLZWDecoder(const CLZWStartDictionary<TElement>& start)
    : m_Start(start), m_pPositions(new uint32_t[EntryLimit]), m_pLengths(new uint32_t[EntryLimit])
{
}

template <class TElement, uint32_t EntryLimit>
bool CLZWDecoder<TElement, EntryLimit>::Decode(const unsigned char* coded, size_t length, size_t wanted,
                                               TElement* output, size_t capacity, size_t& produced)
{
    produced = 0;
    const uint32_t startCount = m_Start.GetEntryCount();
    if (startCount > EntryLimit || capacity > UINT32_MAX)
        return false;
    uint32_t count = startCount;
    unsigned width = m_Start.GetStartWidth();
    uint32_t threshold = m_Start.GetStartThreshold();
    const uint64_t lengthBits = static_cast<uint64_t>(length) * 8;
    uint64_t bits = 0;
    bool hasPrevious = false;
    uint32_t previousPosition = 0, previousLength = 0;
    size_t done = 0;

    while (done < wanted) {
        // An entry is added at this step exactly when the encoder added one after the previous
        // code, and the code was written with the width that followed that addition.
        const bool adding =
            hasPrevious && count < EntryLimit && LengthAllowed<TElement>(previousLength + 1);
        const unsigned readWidth = adding && count + 1 == threshold ? width + 1 : width;
        if (bits + readWidth > lengthBits)
            return false;
        const uint32_t code = ReadCode(coded, length, bits, readWidth);
        bits += readWidth;
        if (code > count || (code == count && !adding))
            return false;
        if (adding) {
            m_pPositions[count - startCount] = previousPosition;
            m_pLengths[count - startCount] = previousLength + 1;
            if (++count == threshold) {
                ++width;
                threshold = 1u << width;
            }
        }

        TElement* target = output + done;
        uint32_t stringLength;
        if (code < startCount) {
            stringLength = m_Start.GetLength(code);
            if (stringLength > capacity - done)
                return false;
            CopyElements(target, m_Start.GetString(code), stringLength, capacity - done >= SHORT_COPY);
        } else {
            stringLength = m_pLengths[code - startCount];
            if (stringLength > capacity - done)
                return false;
            const TElement* source = output + m_pPositions[code - startCount];
            if (source + stringLength <= target) {
                // The run read may reach past the elements decoded so far; they are only copied.
                CopyElements(target, source, stringLength,
                             capacity - done >= SHORT_COPY && target - source >= SHORT_COPY);
            } else {
                // The entry added at this very step: the previous string and its own first element.
                for (uint32_t i = 0; i < stringLength; ++i)
                    target[i] = source[i];
            }
        }
        hasPrevious = true;
        previousPosition = static_cast<uint32_t>(done);
        previousLength = stringLength;
        done += stringLength;
    }
    produced = done;
    return true;
}

template class CLZWStartDictionary<unsigned char>;
template class CLZWStartDictionary<unsigned short>;
template class CLZWEncoder<unsigned char, 2048>;
template class CLZWEncoder<unsigned char, 4096>;
template class CLZWEncoder<unsigned short, 2048>;
template class CLZWEncoder<unsigned short, 4096>;
template class CLZWDecoder<unsigned char, 2048>;
template class CLZWDecoder<unsigned char, 4096>;
template class CLZWDecoder<unsigned short, 2048>;
template class CLZWDecoder<unsigned short, 4096>;

} // namespace RandomAccessLZWBuffer
