/*
 * Codes runs of 8-bit or 16-bit elements with LZW, starting from a fixed dictionary instead of an
 * empty one. The encoder lengthens a phrase while the dictionary knows it, writes its code and
 * enters the phrase plus the next element; the decoder rebuilds the same entries one code later.
 * Both sides must therefore use the same kind of start dictionary, entry limit, length rule and
 * moments of widening the codes. Each call starts again from the start dictionary, but its working
 * tables are members, so one encoder or decoder object cannot run two calls at once.
 */
#include "packing/lzw_coder.h"

#include <algorithm>
#include <cstring>

namespace RandomAccessLZWBuffer {

namespace {

// The unknown mark of the register's data: the largest element value.
template <class TElement>
constexpr TElement UNKNOWN_MARK = static_cast<TElement>(~TElement(0));

constexpr uint32_t LONGEST_BYTE_STRING = 255;

// Asked with the length of the entry about to be added, the phrase plus one element. Encoder and
// decoder must both ask it, or their code numbers drift apart. 16-bit strings have no limit here.
template <class TElement>
constexpr bool LengthAllowed(uint32_t length)
{
    return sizeof(TElement) != 1 || length <= LONGEST_BYTE_STRING;
}

// Reads `width` bits at bit position `bit`; the caller has checked that they lie inside the
// coded bytes. Bytes past the end are never touched.
inline uint32_t ReadCode(const unsigned char* coded, size_t length, uint64_t bit, unsigned width)
{
    // Four bytes from the code's first byte cover the up to 7 bits skipped and a code of up to 25
    // bits. At bit 13, reading starts in byte 1 and shifts right by 5. The memcpy path gives the
    // same value as the byte loop on a little-endian host.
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

// The flag must vouch for both sides: 8 elements writable at the target, 8 readable at the source,
// and no overlap between them, since memcpy does not allow one.
template <class TElement>
inline void CopyElements(TElement* target, const TElement* source, uint32_t count, bool bRoomForShortCopy)
{
    if (count <= SHORT_COPY && bRoomForShortCopy)
        std::memcpy(target, source, SHORT_COPY * sizeof(TElement));
    else
        std::memcpy(target, source, count * sizeof(TElement));
}

} // namespace

// The order of the additions is the numbering of the codes, and so part of the coded format.
// GetSingleCode computes the same numbers by formula; the two must change together.
template <class TElement>
CLZWStartDictionary<TElement>::CLZWStartDictionary(bool bPlain) : m_bPlain(bPlain)
{
    constexpr TElement mark = UNKNOWN_MARK<TElement>;
    if constexpr (sizeof(TElement) == 1) {
        if (bPlain) {
            for (unsigned v = 0; v < 256; ++v)
                AddEntry({static_cast<TElement>(v)});
        } else {
            // Codes: 0 for {0}, then 2v - 1 for {v} and 2v for {v, mark} up to v = 20 (39 and 40),
            // then v + 20 for the single values from 21 (41) to 255 (275).
            AddEntry({0});
            for (unsigned v = 1; v <= 20; ++v) {
                AddEntry({static_cast<TElement>(v)});
                AddEntry({static_cast<TElement>(v), mark});
            }
            for (unsigned v = 21; v < 256; ++v)
                AddEntry({static_cast<TElement>(v)});
            // Starts at two because the mark alone, 255, is already in as code 275. The runs take
            // codes 276 to 402.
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
            // The mark runs hold codes 0 to 127, starting with length one because the mark, 65535,
            // is outside the values entered below. So {0} gets 128, {1} gets 129, {1, mark} 130,
            // {20} 167 and {21} 169.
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

    // The encoder's index of the start entries in the order of their strings.
    m_vSortedCodes.resize(GetEntryCount());
    for (uint32_t code = 0; code < GetEntryCount(); ++code)
        m_vSortedCodes[code] = static_cast<uint16_t>(code);
    // Find searches with this same order, OrderKey included; a different order here would make its
    // binary search miss entries.
    std::sort(m_vSortedCodes.begin(), m_vSortedCodes.end(), [this](uint16_t a, uint16_t b) {
        const TElement* x = GetString(a);
        const TElement* y = GetString(b);
        const uint32_t n = std::min(GetLength(a), GetLength(b));
        for (uint32_t i = 0; i < n; ++i)
            if (x[i] != y[i])
                return OrderKey(x[i]) < OrderKey(y[i]);
        // A string that begins another sorts before it.
        return GetLength(a) < GetLength(b);
    });
}

template <class TElement>
void CLZWStartDictionary<TElement>::AddEntry(std::initializer_list<TElement> string)
{
    m_vOffsets.push_back(static_cast<uint32_t>(m_vStore.size()));
    m_vLengths.push_back(static_cast<uint32_t>(string.size()));
    m_vStore.insert(m_vStore.end(), string);
    // The width grows as soon as the count reaches the threshold: with width 9 and threshold 512,
    // the 512th entry brings width 10 and threshold 1024, though codes up to 511 would still fit
    // in 9 bits. Encode and Decode go on from this state by the same rule.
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

// Returns the code of the string made of this one element, or -1 when the value is outside the
// alphabet, which only 16-bit elements can be.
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

// The start strings are copied to the front of the encoder's own store, so start entries and new
// ones are reached through the same offsets.
template <class TElement, uint32_t EntryLimit>
CLZWEncoder<TElement, EntryLimit>::CLZWEncoder(const CLZWStartDictionary<TElement>& start)
    : m_Start(start), m_pIndex(new uint16_t[EntryLimit]), m_pOffsets(new uint32_t[EntryLimit]),
      m_pLengths(new uint32_t[EntryLimit]), m_vStore(start.GetStore(), start.GetStore() + start.GetStoreSize())
{
    // The sorted index holds codes as uint16_t.
    static_assert(EntryLimit <= 65536);
    // Keeps the loop inside the arrays when the start dictionary is larger than the limit; Encode
    // then refuses to run.
    const uint32_t startCount = std::min(start.GetEntryCount(), EntryLimit);
    for (uint32_t code = 0; code < startCount; ++code) {
        m_pOffsets[code] = start.GetOffset(code);
        m_pLengths[code] = start.GetLength(code);
    }
}

// Binary search for the first of the `count` sorted entries that is not before s[0..L). Returns
// its code if it equals that string, else -1; either way `at` is the index slot where the string
// belongs, which Encode uses to insert it.
template <class TElement, uint32_t EntryLimit>
int32_t CLZWEncoder<TElement, EntryLimit>::Find(const TElement* s, uint32_t L, uint32_t count, uint32_t& at) const
{
    using TDict = CLZWStartDictionary<TElement>;
    const TElement* store = m_vStore.data();
    // Every string between the two bounds shares with s at least the shorter of the bounds'
    // common prefixes with s: each compare starts there.
    uint32_t lo = 0, hi = count, commonLo = 0, commonHi = 0;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        const uint32_t code = m_pIndex[mid];
        const TElement* entry = store + m_pOffsets[code];
        const uint32_t length = m_pLengths[code];
        const uint32_t both = std::min(length, L);
        uint32_t j = std::min(commonLo, commonHi);
        while (j < both && entry[j] == s[j])
            ++j;
        // When one string begins the other, the shorter comes first; an equal or longer entry
        // becomes the upper bound.
        const bool bBefore = j < both ? TDict::OrderKey(entry[j]) < TDict::OrderKey(s[j]) : length < L;
        if (bBefore) {
            lo = mid + 1;
            commonLo = j;
        } else {
            hi = mid;
            commonHi = j;
        }
    }
    at = hi;
    // commonHi belongs to the entry at hi once hi has moved below count. Searching {3, 4} when
    // only {3, 4, 7} is there gives commonHi = 2 but length 3, so it is not a match.
    if (hi < count && commonHi == L && m_pLengths[m_pIndex[hi]] == L)
        return m_pIndex[hi];
    return -1;
}

// Returns the number of bytes written, or 0 on failure as well as for no elements. The output must
// be zeroed beforehand, since the codes are ORed into it.
template <class TElement, uint32_t EntryLimit>
size_t CLZWEncoder<TElement, EntryLimit>::Encode(const TElement* elements, size_t n, unsigned char* output,
                                                 size_t capacity)
{
    if (n == 0)
        return 0;
    const uint32_t startCount = m_Start.GetEntryCount();
    if (startCount > EntryLimit)
        return 0;
    // Only the index needs restoring: new entries take codes from startCount up, so the offsets
    // and lengths of the start entries are still intact from the constructor.
    std::memcpy(m_pIndex.get(), m_Start.GetSortedCodes(), sizeof(uint16_t) * startCount);
    // The block's new strings: n elements of phrases, one more element per entry at most.
    const size_t storeStart = m_Start.GetStoreSize();
    if (m_vStore.size() < storeStart + n + EntryLimit)
        m_vStore.resize(storeStart + n + EntryLimit);
    size_t storeEnd = storeStart;

    uint32_t count = startCount;
    unsigned width = m_Start.GetStartWidth();
    uint32_t threshold = m_Start.GetStartThreshold();
    const uint64_t capacityBits = std::min<uint64_t>(static_cast<uint64_t>(capacity) * 8, 4294967294u);
    uint64_t bits = 0;

    auto put = [&](uint32_t code) {
        // A code that does not fit completely is not written, and the whole encoding fails.
        if (bits + width > capacityBits)
            return false;
        // The code goes in above the bits already used in its first byte: at bit 9, code 5 becomes
        // 10 and goes into byte 1. The loop stops when only zero bits are left, so those bytes are
        // not touched.
        uint32_t value = code << (bits & 7);
        for (size_t byte = static_cast<size_t>(bits >> 3); value != 0; ++byte, value >>= 8)
            output[byte] |= static_cast<unsigned char>(value);
        bits += width;
        return true;
    };

    // A single element is an entry exactly when it is in the alphabet.
    int32_t single = m_Start.GetSingleCode(elements[0]);
    if (single < 0)
        return 0;
    uint32_t match = static_cast<uint32_t>(single);
    size_t phrase = 0; // where the current phrase starts
    // Here `match` is the code of the phrase up to, but without, pos. Plain bytes 7 7 7: {7, 7} is
    // unknown, so 7 is written and {7, 7} becomes code 256; the second phrase then finds 256,
    // which is written after the loop.
    for (size_t pos = 1; pos < n; ++pos) {
        const uint32_t length = static_cast<uint32_t>(pos - phrase + 1);
        uint32_t at;
        const int32_t found = Find(elements + phrase, length, count, at);
        if (found >= 0) {
            match = static_cast<uint32_t>(found);
            continue;
        }
        if (!put(match))
            return 0;
        // The entry is added after the code is written, so a change of width first affects the
        // next code. With the dictionary full or the string too long, nothing is added and coding
        // goes on with the existing entries.
        if (count < EntryLimit && LengthAllowed<TElement>(length)) {
            std::memcpy(m_vStore.data() + storeEnd, elements + phrase, length * sizeof(TElement));
            m_pOffsets[count] = static_cast<uint32_t>(storeEnd);
            m_pLengths[count] = length;
            storeEnd += length;
            // Opens the slot found by Find, which keeps the index sorted for the next search.
            std::memmove(m_pIndex.get() + at + 1, m_pIndex.get() + at, sizeof(uint16_t) * (count - at));
            m_pIndex[at] = static_cast<uint16_t>(count);
            if (++count == threshold) {
                ++width;
                threshold = 1u << width;
            }
        }
        // The element that broke the match starts the next phrase. One outside the alphabet makes
        // the whole call fail.
        single = m_Start.GetSingleCode(elements[pos]);
        if (single < 0)
            return 0;
        match = static_cast<uint32_t>(single);
        phrase = pos;
    }
    // The last phrase is still pending when the elements run out.
    if (!put(match))
        return 0;
    return static_cast<size_t>((bits + 7) / 8);
}

template <class TElement, uint32_t EntryLimit>
CLZWDecoder<TElement, EntryLimit>::CLZWDecoder(const CLZWStartDictionary<TElement>& start)
    : m_Start(start), m_pPositions(new uint32_t[EntryLimit]), m_pLengths(new uint32_t[EntryLimit])
{
}

// Keeps no copies of new strings: an entry is the previous string plus the first element of the
// one after it, and these lie side by side in the output, so a position and a length are enough.
template <class TElement, uint32_t EntryLimit>
bool CLZWDecoder<TElement, EntryLimit>::Decode(const unsigned char* coded, size_t length, size_t wanted,
                                               TElement* output, size_t capacity, size_t& produced)
{
    produced = 0;
    const uint32_t startCount = m_Start.GetEntryCount();
    // Positions in the output are stored in 32 bits.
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

    // The last string may run beyond `wanted`, though not beyond `capacity`; `produced` reports
    // the real count.
    while (done < wanted) {
        // An entry is added at this step exactly when the encoder added one after the previous
        // code, and the code was written with the width that followed that addition.
        const bool adding =
            hasPrevious && count < EntryLimit && LengthAllowed<TElement>(previousLength + 1);
        // The encoder had already widened when it wrote this code, while the entry is added here
        // only after reading. With 511 entries, threshold 512 and width 9, an addition due now
        // means reading 10 bits.
        const unsigned readWidth = adding && count + 1 == threshold ? width + 1 : width;
        if (bits + readWidth > lengthBits)
            return false;
        const uint32_t code = ReadCode(coded, length, bits, readWidth);
        bits += readWidth;
        // A code equal to count names the entry that this very step adds, and is valid only if one
        // is added.
        if (code > count || (code == count && !adding))
            return false;
        // Added before the code is looked up, so that code can be the new entry; its last element
        // may not be in the output yet.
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
            // Older entries end at or before target. The one just added ends one element past it:
            // for 7 7 7, code 256 has source 0, target 1 and length 2, so its last element is the
            // one the loop has just written. Copying forward one by one makes that work.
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

// The template bodies are in this source file, so another element type or entry limit needs its
// own line here to link.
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
