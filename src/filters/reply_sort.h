// The reply filter's final sort: ascending by the signed value byte, ties in the order std::sort
// leaves them. Short lists and the parts of long ones are rank-sorted in SSE2 registers. All of
// it inline: the filter's unit sees the sort as it did when the two were one file.
#pragma once

#include "board/field_sets.h"
#include "board/field_words.h"
#include "board/figures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
namespace reply_sort_detail {

// -1 in each lane of k for every key of o below it, o's lanes taken in each turn but the one
// that meets k's own lane (o = k) or in all eight turns; the keys compared with a lane are
// distinct from its own (the lanes whose count is read hold distinct keys). The compares find the
// keys above, each turn of o the written operand: SSE2's compare overwrites its first operand, and
// with k there each turn cost a copy of k. Below is then the turns taken less above.
[[gnu::always_inline]] inline __m128i CountKeysBelow(__m128i k, __m128i o, bool bSelf)
{
    const __m128i turned = _mm_or_si128(_mm_srli_si128(o, 2), _mm_slli_si128(o, 14));
    __m128i above = _mm_cmpgt_epi16(_mm_shuffle_epi32(o, 0x39), k);
    above = _mm_add_epi16(above, _mm_cmpgt_epi16(_mm_shuffle_epi32(turned, 0x39), k));
    above = _mm_add_epi16(above, _mm_cmpgt_epi16(_mm_shuffle_epi32(o, 0x4E), k));
    above = _mm_add_epi16(above, _mm_cmpgt_epi16(_mm_shuffle_epi32(turned, 0x4E), k));
    above = _mm_add_epi16(above, _mm_cmpgt_epi16(_mm_shuffle_epi32(o, 0x93), k));
    above = _mm_add_epi16(above, _mm_cmpgt_epi16(_mm_shuffle_epi32(turned, 0x93), k));
    above = _mm_add_epi16(above, _mm_cmpgt_epi16(turned, k));
    if (!bSelf)
        above = _mm_add_epi16(above, _mm_cmpgt_epi16(o, k));
    // above holds -1 per key above: -below = above's count less the turns taken.
    return _mm_sub_epi16(_mm_set1_epi16(static_cast<int16_t>(bSelf ? -7 : -8)), above);
}

// The rank sort's key of entry I (value * 16 + index), INT16_MAX (no entry) from count on, and
// the entry kept aside for the placing.
// The entry moves as one word: copied field by field, neighbouring lanes' copies were merged
// into a wide store built from byte loads.
template <int I>
[[gnu::always_inline]] inline int EntryKey(const TMove* replies, int count, TMove* aside)
{
    static_assert(sizeof(TMove) == sizeof(uint32_t) && offsetof(TMove, m_cValue) == 3);
    uint32_t word;
    std::memcpy(&word, &replies[I < count ? I : 0], sizeof word);
    std::memcpy(&aside[I], &word, sizeof word);
    return I < count ? static_cast<int8_t>(word >> 24) * 16 + I : INT16_MAX;
}

template <int First, int... I>
[[gnu::always_inline]] inline __m128i LaneKeys(const TMove* replies, int count, TMove* aside, std::integer_sequence<int, I...>)
{
    __m128i keys = _mm_setzero_si128();
    ((keys = _mm_insert_epi16(keys, EntryKey<First + I>(replies, count, aside), I)), ...);
    return keys;
}

// Up to 16 entries std::sort is a plain insertion sort, which keeps equal values in list order.
// With the key value * 16 + index every key is distinct, and an entry's place is the number of
// keys below its own: eight keys a register, each compared with every turn of the others at
// once. Free lanes hold the highest key and so count for no entry. The keys go into the
// registers lane by lane and the entries to their places one by one: a wide load over narrow
// stores just made (of keys, or of sorted entries) waits until they are written out. The lists
// of 2 to 7 entries, too short for a window of eight.
[[gnu::always_inline]] inline void RankSortReplies(TMove* replies, int count)
{
    alignas(16) TMove aside[8];
    alignas(16) uint16_t places[8];
    const auto lanes = std::make_integer_sequence<int, 8>{};
    const __m128i low = LaneKeys<0>(replies, count, aside, lanes);
    _mm_store_si128(reinterpret_cast<__m128i*>(places), _mm_sub_epi16(_mm_setzero_si128(), CountKeysBelow(low, low, true)));
    for (int i = 0; i < count; ++i)
        replies[places[i]] = aside[i];
}

// Entry I of the copy to its place, read from lane I of the places: no loop, and no store of the
// places to read back.
template <int... I>
[[gnu::always_inline]] inline void PlaceEightEntries(TMove* replies, const TMove* aside, __m128i places, std::integer_sequence<int, I...>)
{
    ((replies[_mm_extract_epi16(places, I)] = aside[I]), ...);
}

// The rank sort of 9 to 16 entries, the lists of the bare boards' figure replies: the keys come
// from two windows of eight value bytes, the first eight entries and the last eight, and not lane
// by lane. The last window's lanes that repeat an entry of the first hold keys above every entry's
// and are not placed. Four wide loads over the filter's value bytes wait for the last of them at
// most, which costs less than the sixteen lanes' inserts did.
[[gnu::always_inline]] inline void RankSortNineToSixteen(TMove* replies, int count)
{
    const TMove* const last = replies + count - 8;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(replies));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(replies + 4));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last + 4));
    alignas(16) TMove aside[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(aside), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(aside + 4), b);
    _mm_store_si128(reinterpret_cast<__m128i*>(aside + 8), c);
    _mm_store_si128(reinterpret_cast<__m128i*>(aside + 12), d);
    const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i low = _mm_add_epi16(_mm_slli_epi16(_mm_packs_epi32(_mm_srai_epi32(a, 24), _mm_srai_epi32(b, 24)), 4), lanes);
    // Lane j of the last window is entry count - 8 + j, a repeat below lane 16 - count.
    const __m128i highKeys = _mm_add_epi16(_mm_slli_epi16(_mm_packs_epi32(_mm_srai_epi32(c, 24), _mm_srai_epi32(d, 24)), 4),
                                           _mm_add_epi16(lanes, _mm_set1_epi16(static_cast<int16_t>(count - 8))));
    const int firstNew = 16 - count;
    const __m128i repeat = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<int16_t>(firstNew)), lanes);
    const __m128i high = _mm_or_si128(_mm_andnot_si128(repeat, highKeys), _mm_and_si128(repeat, _mm_add_epi16(lanes, _mm_set1_epi16(0x7000))));
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowPlaces = _mm_sub_epi16(zero, _mm_add_epi16(CountKeysBelow(low, low, true), CountKeysBelow(low, high, false)));
    const __m128i highPlaces = _mm_sub_epi16(zero, _mm_add_epi16(CountKeysBelow(high, high, true), CountKeysBelow(high, low, false)));
    PlaceEightEntries(replies, aside, lowPlaces, std::make_integer_sequence<int, 8>{});
    // The last window's new lanes, from firstNew on: one jump into the row of placings, each
    // read from its lane as the first window's are.
    switch (firstNew) {
    case 0: replies[_mm_extract_epi16(highPlaces, 0)] = aside[8]; [[fallthrough]];
    case 1: replies[_mm_extract_epi16(highPlaces, 1)] = aside[9]; [[fallthrough]];
    case 2: replies[_mm_extract_epi16(highPlaces, 2)] = aside[10]; [[fallthrough]];
    case 3: replies[_mm_extract_epi16(highPlaces, 3)] = aside[11]; [[fallthrough]];
    case 4: replies[_mm_extract_epi16(highPlaces, 4)] = aside[12]; [[fallthrough]];
    case 5: replies[_mm_extract_epi16(highPlaces, 5)] = aside[13]; [[fallthrough]];
    case 6: replies[_mm_extract_epi16(highPlaces, 6)] = aside[14]; [[fallthrough]];
    default: replies[_mm_extract_epi16(highPlaces, 7)] = aside[15];
    }
}

// The entries of [first, first + count) below and above the pivot value, as bit sets of Words
// words (16 < count <= 64 * Words): sixteen value bytes a compare, the last sixteen read again
// from the end.
static_assert(MAX_MOVES <= 256);
template <int Words>
[[gnu::always_inline]] inline void MarkAgainstPivot(const TMove* first, int count, int8_t pivot, uint64_t* below, uint64_t* above)
{
    const __m128i pivots = _mm_set1_epi8(pivot);
    for (int w = 0; w < Words; ++w)
        below[w] = above[w] = 0;
    for (int at = 0; at < count; at += 16) {
        const int from = at + 16 <= count ? at : count - 16;
        const auto* words = reinterpret_cast<const __m128i*>(first + from);
        const __m128i low = _mm_packs_epi32(_mm_srai_epi32(_mm_loadu_si128(words), 24), _mm_srai_epi32(_mm_loadu_si128(words + 1), 24));
        const __m128i high = _mm_packs_epi32(_mm_srai_epi32(_mm_loadu_si128(words + 2), 24), _mm_srai_epi32(_mm_loadu_si128(words + 3), 24));
        const __m128i values = _mm_packs_epi16(low, high);
        const unsigned shift = static_cast<unsigned>(at - from);
        const uint64_t lt = static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(values, pivots))) >> shift);
        const uint64_t gt = static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(values, pivots))) >> shift);
        const int w = Words == 1 ? 0 : at >> 6;
        below[w] |= lt << (at & 63);
        above[w] |= gt << (at & 63);
    }
}

// The first entry from i on that is not below the pivot, the last up to i not above it. Both
// exist (the scans of std::sort run unguarded), so one word needs no loop.
template <int Words>
[[gnu::always_inline]] inline int NextNotBelow(const uint64_t* below, int i)
{
    int w = Words == 1 ? 0 : i >> 6;
    uint64_t m = ~below[w] & (~0ull << (i & 63));
    if constexpr (Words > 1)
        while (m == 0)
            m = ~below[++w];
    return w * 64 + std::countr_zero(m);
}
template <int Words>
[[gnu::always_inline]] inline int LastNotAbove(const uint64_t* above, int i)
{
    int w = Words == 1 ? 0 : i >> 6;
    uint64_t m = ~above[w] & (~0ull >> (63 - (i & 63)));
    if constexpr (Words > 1)
        while (m == 0)
            m = ~above[--w];
    return w * 64 + 63 - std::countl_zero(m);
}

// std::sort's unguarded partition of [first + 1, first + count) round the pivot in *first, its scans
// read from the bit sets: a swap changes only the two entries it meets, which neither scan passes
// again but for the one crossing the other's side, where the moved entries stop it. One word
// (count < 64, the usual list) stays in registers.
template <int Words>
[[gnu::always_inline]] inline TMove* PartitionRoundPivotIn(TMove* first, int count)
{
    uint64_t below[Words], above[Words];
    MarkAgainstPivot<Words>(first, count, static_cast<int8_t>(first->m_cValue), below, above);
    if constexpr (Words == 1) {
        // The scans' stops: the left scan's from the second entry on, the right scan's up to the
        // last one (the pivot's entry stops it). An entry a swap puts behind a scan stops that
        // scan only once it has crossed the other, so the swaps pair the stops as the sets held
        // them; the left scan's last stop is its next one or, before it, the last entry swapped
        // to the right. Neither set runs empty (the left one keeps the bits past the list, the
        // right one the pivot's), so the bit scans need no test for zero.
        uint64_t leftStops = ~below[0] & ~1ull;
        uint64_t rightStops = ~above[0] & (~0ull >> (64 - count));
        size_t swappedHigh = 64;
        for (;;) {
            const size_t low = static_cast<unsigned>(__builtin_ctzll(leftStops));
            const size_t high = static_cast<unsigned>(63 ^ __builtin_clzll(rightStops));
            if (!(low < high))
                return first + std::min(low, swappedHigh);
            std::swap(first[low], first[high]);
            leftStops &= leftStops - 1;
            rightStops ^= 1ull << high;
            swappedHigh = high;
        }
    } else {
        int low = 1;
        int high = count;
        for (;;) {
            low = NextNotBelow<Words>(below, low);
            high = LastNotAbove<Words>(above, high - 1);
            if (!(low < high))
                return first + low;
            std::swap(first[low], first[high]);
            below[high >> 6] &= ~(1ull << (high & 63));
            above[low >> 6] &= ~(1ull << (low & 63));
            ++low;
        }
    }
}

inline TMove* PartitionRoundPivot(TMove* first, int count)
{
    return count < 64 ? PartitionRoundPivotIn<1>(first, count) : PartitionRoundPivotIn<4>(first, count);
}

// The shifts that set the lanes of a window outside its part apart (keys lie within +-2048):
// by the part's first lane, -0x7000 in the lanes before it; by the lane after its end, +0x7000
// in the lanes from it on.
struct alignas(16) TPartShifts {
    int16_t m_shBefore[17][16];
    int16_t m_shFrom[17][16];
};
inline constexpr TPartShifts PART_SHIFTS = [] {
    TPartShifts shifts{};
    for (int lane = 0; lane <= 16; ++lane)
        for (int i = 0; i < 16; ++i) {
            shifts.m_shBefore[lane][i] = i < lane ? -0x7000 : 0;
            shifts.m_shFrom[lane][i] = i >= lane ? 0x7000 : 0;
        }
    return shifts;
}();

// The rank sort of a part of a longer list (2 <= count <= Lanes, the list [.., end) holds more
// than 16 entries): the keys come straight from the value bytes of a window of Lanes list
// entries that holds the part, as in the sort of eight. The window lies inside the list; its
// lanes before and after the part hold other entries, whose keys are their lanes alone, set below
// and above every key of the part: each keeps its place, and every lane is written back, with no
// test of the part's length. bBeforePart: the window starts before the part, which lies too near
// the list's end; most parts start their window, and their offsets are then constants.
template <int Lanes, bool bBeforePart>
[[gnu::always_inline]] inline void RankSortPart(TMove* first, int count, const TMove* end)
{
    static_assert(Lanes == 8 || Lanes == 16);
    constexpr int REGISTERS = Lanes / 8;
    const int skip = bBeforePart ? static_cast<int>(first - (end - Lanes)) : 0;
    TMove* const window = first - skip;
    const int16_t* const from = PART_SHIFTS.m_shFrom[skip + count];
    const __m128i zero = _mm_setzero_si128();
    alignas(16) TMove aside[Lanes];
    __m128i keys[REGISTERS];
    for (int r = 0; r < REGISTERS; ++r) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 8 * r));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 8 * r + 4));
        _mm_store_si128(reinterpret_cast<__m128i*>(aside + 8 * r), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(aside + 8 * r + 4), b);
        const __m128i values = _mm_packs_epi32(_mm_srai_epi32(a, 24), _mm_srai_epi32(b, 24));
        const __m128i lanes = _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(static_cast<int16_t>(8 * r)));
        // No lane lies before a part that starts its window.
        __m128i shifts = _mm_load_si128(reinterpret_cast<const __m128i*>(from + 8 * r));
        if constexpr (bBeforePart)
            shifts = _mm_add_epi16(shifts, _mm_load_si128(reinterpret_cast<const __m128i*>(PART_SHIFTS.m_shBefore[skip] + 8 * r)));
        // The part's lanes are those without a shift.
        const __m128i inPart = _mm_cmpeq_epi16(shifts, zero);
        keys[r] = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(_mm_slli_epi16(values, 4), inPart), lanes), shifts);
    }
    alignas(16) uint16_t places[Lanes];
    if constexpr (REGISTERS == 1) {
        _mm_store_si128(reinterpret_cast<__m128i*>(places), _mm_sub_epi16(zero, CountKeysBelow(keys[0], keys[0], true)));
    } else {
        const __m128i lowBelow = _mm_add_epi16(CountKeysBelow(keys[0], keys[0], true), CountKeysBelow(keys[0], keys[1], false));
        const __m128i highBelow = _mm_add_epi16(CountKeysBelow(keys[1], keys[1], true), CountKeysBelow(keys[1], keys[0], false));
        _mm_store_si128(reinterpret_cast<__m128i*>(places), _mm_sub_epi16(zero, lowBelow));
        _mm_store_si128(reinterpret_cast<__m128i*>(places + 8), _mm_sub_epi16(zero, highBelow));
    }
#pragma GCC unroll 16
    for (int i = 0; i < Lanes; ++i)
        window[places[i]] = aside[i];
}

template <int Lanes>
[[gnu::always_inline]] inline void RankSortPart(TMove* first, int count, const TMove* end)
{
    if (end - first >= Lanes)
        RankSortPart<Lanes, false>(first, count, end);
    else
        RankSortPart<Lanes, true>(first, count, end);
}

} // namespace reply_sort_detail
#endif

#if defined(__SSE2__)
namespace reply_sort_detail {

// The bits clear in each byte value, for a count one load long.
inline constexpr std::array<uint8_t, 256> BITS_CLEAR = [] {
    std::array<uint8_t, 256> counts{};
    for (int b = 0; b < 256; ++b)
        counts[static_cast<size_t>(b)] = static_cast<uint8_t>(8 - CountBits(static_cast<uint64_t>(b)));
    return counts;
}();

} // namespace reply_sort_detail

// Eight entries, the king's steps of the bare endings: the keys straight from the list's two
// halves, each value byte the top of its entry's word; the entries placed from a copy of them.
// Out of line: in the sort's one routine the other lengths' saved registers would cost it.
// Returns how many entries are not dropped, counted from the values in hand: the dropped mark is
// the highest value, so the sort puts those entries last.
[[gnu::noinline]] inline int SortEightReplies(TMove* replies)
{
    using namespace reply_sort_detail;
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(replies));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(replies + 4));
    const __m128i values = _mm_packs_epi32(_mm_srai_epi32(first, 24), _mm_srai_epi32(second, 24));
    const __m128i keys = _mm_add_epi16(_mm_slli_epi16(values, 4), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
    const __m128i places = _mm_sub_epi16(_mm_setzero_si128(), CountKeysBelow(keys, keys, true));
    alignas(16) TMove aside[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(aside), first);
    _mm_store_si128(reinterpret_cast<__m128i*>(aside + 4), second);
    PlaceEightEntries(replies, aside, places, std::make_integer_sequence<int, 8>{});
    const __m128i dropped = _mm_cmpeq_epi16(values, _mm_set1_epi16(static_cast<int8_t>(MOVE_DROPPED)));
    return BITS_CLEAR[static_cast<uint8_t>(_mm_movemask_epi8(_mm_packs_epi16(dropped, dropped)))];
}
#endif

namespace reply_sort_detail {

// Stable by the signed value byte, 2 <= count <= 16.
[[gnu::always_inline]] inline void SortShortReplyList(TMove* replies, int count)
{
#if defined(__SSE2__)
    if (count > 8)
        RankSortNineToSixteen(replies, count);
    else if (count == 8)
        SortEightReplies(replies);
    else
        RankSortReplies(replies, count);
#else
    SortMovesByValue(replies, count);
#endif
}

inline bool IsValueBelow(const TMove& a, const TMove& b)
{
    return static_cast<int8_t>(a.m_cValue) < static_cast<int8_t>(b.m_cValue);
}

#if !defined(__SSE2__)
// std::sort's unguarded partition of [first + 1, first + count) round the pivot in *first.
inline TMove* PartitionRoundPivot(TMove* first, int count)
{
    const int8_t pivot = static_cast<int8_t>(first->m_cValue);
    TMove* low = first + 1;
    TMove* high = first + count;
    for (;;) {
        while (static_cast<int8_t>(low->m_cValue) < pivot)
            ++low;
        --high;
        while (pivot < static_cast<int8_t>(high->m_cValue))
            --high;
        if (!(low < high))
            return low;
        std::swap(*low, *high);
        ++low;
    }
}
#endif

// A part of at most 16 entries, sorted stably (the end of the list bounds its windows).
[[gnu::always_inline]] inline void SortListPart(TMove* first, int count, const TMove* end)
{
#if defined(__SSE2__)
    if (count > 8)
        RankSortPart<16>(first, count, end);
    else if (count >= 2)
        RankSortPart<8>(first, count, end);
#else
    (void)end;
    if (count >= 2)
        SortMovesByValue(first, count);
#endif
}

// std::sort splits a longer list round median-of-three pivots into parts of at most 16 entries
// (a heap sort past its depth limit), then runs one insertion sort over the whole list. Every
// entry of a part is at most every entry of the parts behind it, so that insertion sort moves
// no entry out of its part: it sorts each part stably, which the rank sort does without
// branches. The splitting steps are the library's own, so that ties land as std::sort leaves
// them. end: the end of the whole list, which the parts' windows stay inside.
inline void SplitAndSortReplyList(TMove* first, TMove* last, int depthLimit, const TMove* end)
{
    while (last - first > 16) {
        if (depthLimit == 0) {
            std::partial_sort(first, last, last, IsValueBelow);
            return;
        }
        --depthLimit;
        // The median of the second, middle and last entries to the front, as the pivot.
        TMove* const a = first + 1;
        TMove* const b = first + (last - first) / 2;
        TMove* const c = last - 1;
        TMove* median;
        if (IsValueBelow(*a, *b))
            median = IsValueBelow(*b, *c) ? b : IsValueBelow(*a, *c) ? c : a;
        else
            median = IsValueBelow(*a, *c) ? a : IsValueBelow(*b, *c) ? c : b;
        std::swap(*first, *median);
        TMove* const low = PartitionRoundPivot(first, static_cast<int>(last - first));
        // A short right part sorted here: no call, no registers saved for it.
        if (last - low <= 16)
            SortListPart(low, static_cast<int>(last - low), end);
        else
            SplitAndSortReplyList(low, last, depthLimit, end);
        last = low;
    }
    SortListPart(first, static_cast<int>(last - first), end);
}

// Kept out of line: the short lists then need no saved registers.
[[gnu::noinline]] inline void SortLongReplyList(TMove* replies, int count)
{
    SplitAndSortReplyList(replies, replies + count, 2 * (std::bit_width(static_cast<unsigned>(count)) - 1), replies + count);
}

} // namespace reply_sort_detail

// The filtered list (at most MAX_MOVES entries) in ascending order of the signed value byte,
// replies of equal value in the order std::sort leaves them (up to 16 entries the order of the
// list). Out of line, as one copy for all the filter's copies; in the header, so that the
// filter's unit sees what it touches.
[[gnu::noinline]] inline void SortFilteredReplies(TMove* replies, int count)
{
    using namespace reply_sort_detail;
    if (count > 16) {
        SortLongReplyList(replies, count);
        return;
    }
    if (count >= 2)
        SortShortReplyList(replies, count);
}

// The filter's sort of its list, and the number of replies it keeps (the dropped ones end it):
// the bare king's eight steps go straight to theirs, a call and the length tests fewer, and
// come back counted.
template <bool bBareKing>
[[gnu::always_inline]] inline int SortReplies(TMove* replies, int count)
{
#if defined(__SSE2__)
    if constexpr (bBareKing)
        if (count == 8)
            return SortEightReplies(replies);
#endif
    SortFilteredReplies(replies, count);
    int kept = count;
    while (kept > 0 && replies[kept - 1].m_cValue == MOVE_DROPPED)
        --kept;
    return kept;
}
