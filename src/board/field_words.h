// The fields eight at a time: a rank as one 64-bit word, field first + i in byte i, and which
// bytes of such a word hold a given code. Scans of the whole board for a kind of figure read
// eight words in place of 64 bytes and branch only on the answer.
#pragma once

#include "board/figures.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "field first + i is byte i of its word");

// The byte b in every byte of a word.
constexpr uint64_t EachByte(uint8_t b) { return 0x0101010101010101ull * b; }

// The eight fields from first on.
inline uint64_t FieldWord(const uint8_t* fields, int first)
{
    uint64_t word;
    std::memcpy(&word, fields + first, sizeof(word));
    return word;
}

// 0x80 in exactly those bytes of word that equal code.
constexpr uint64_t BytesEqual(uint64_t word, uint8_t code)
{
    constexpr uint64_t LOW7 = EachByte(0x7F);
    const uint64_t x = word ^ EachByte(code);
    return ~(((x & LOW7) + LOW7) | x | LOW7);
}

// 0x80 in the bytes of word that hold a white pawn, blocked or not.
constexpr uint64_t WhitePawnBytes(uint64_t word)
{
    return BytesEqual(word & EachByte(static_cast<uint8_t>(~FIGURE_BLOCKED)), WHITE_PAWN);
}

// 0x80 in the bytes of word that hold a black pawn, blocked or not.
constexpr uint64_t BlackPawnBytes(uint64_t word)
{
    return BytesEqual(word & EachByte(static_cast<uint8_t>(~FIGURE_BLOCKED)), BLACK_PAWN);
}

// The number of set bits. The build asks for no processor popcount, and std::popcount is then
// a libgcc call; this is a dozen instructions in line.
constexpr int CountBits(uint64_t x)
{
    x -= (x >> 1) & EachByte(0x55);
    x = (x & EachByte(0x33)) + ((x >> 2) & EachByte(0x33));
    x = (x + (x >> 4)) & EachByte(0x0F);
    return static_cast<int>((x * EachByte(1)) >> 56);
}

// The first field from `from` on whose code has one of `bits`, or 64.
inline int NextFieldWithBits(const uint8_t* fields, int from, uint8_t bits)
{
    if (from >= 64)
        return 64;
    int first = from & ~7;
    uint64_t found = FieldWord(fields, first) & EachByte(bits) & (~0ull << (8 * (from & 7)));
    while (found == 0) {
        first += 8;
        if (first >= 64)
            return 64;
        found = FieldWord(fields, first) & EachByte(bits);
    }
    return first + std::countr_zero(found) / 8;
}

// The 0x80 markers of a word's bytes as eight bits, byte i to bit i.
constexpr uint64_t MarkerBits(uint64_t markers) { return ((markers >> 7) * 0x0102040810204080ull) >> 56; }

// The occupied fields as bits (field i in bit i), a rank word at a time.
inline uint64_t OccupiedFieldsByWords(const uint8_t* fields)
{
    uint64_t occupied = 0;
    for (int rank = 0; rank < 8; ++rank) {
        const uint64_t word = FieldWord(fields, 8 * rank);
        // 0x80 in each occupied byte, then those eight bits gathered into the top byte.
        const uint64_t high = (((word & EachByte(0x7F)) + EachByte(0x7F)) | word) & EachByte(0x80);
        occupied |= MarkerBits(high) << (8 * rank);
    }
    return occupied;
}

#if defined(__SSE2__)
// Bits 16 k to 16 k + 15 from the byte marks of fields 16 k on, as mark(codes) gives them. The
// four compares are written out: kept as a loop, they cost half as much again, and the attack
// tests ask for these sets millions of times a search.
template <typename TMark>
[[gnu::always_inline]] inline uint64_t MarkedFieldBits(const uint8_t* fields, TMark mark)
{
    auto bits = [&](int k) __attribute__((always_inline)) {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * k));
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mark(codes))));
    };
    return bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
}
#endif

// The same, sixteen fields to a compare where the processor has SSE2.
inline uint64_t OccupiedFields(const uint8_t* fields)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    return ~MarkedFieldBits(fields, [zero](__m128i codes) { return _mm_cmpeq_epi8(codes, zero); });
#else
    return OccupiedFieldsByWords(fields);
#endif
}

// The fields holding exactly `code`, as bits, a rank word at a time.
inline uint64_t FieldsWithCodeByWords(const uint8_t* fields, uint8_t code)
{
    uint64_t found = 0;
    for (int rank = 0; rank < 8; ++rank) {
        const uint64_t high = BytesEqual(FieldWord(fields, 8 * rank), code);
        found |= MarkerBits(high) << (8 * rank);
    }
    return found;
}

// The same, sixteen fields to a compare where the processor has SSE2.
inline uint64_t FieldsWithCode(const uint8_t* fields, uint8_t code)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(code));
    return MarkedFieldBits(fields, [wanted](__m128i codes) { return _mm_cmpeq_epi8(codes, wanted); });
#else
    return FieldsWithCodeByWords(fields, code);
#endif
}

// The fields whose code has every bit of `bits`, as bits, a rank word at a time.
inline uint64_t FieldsWithAllBitsByWords(const uint8_t* fields, uint8_t bits)
{
    uint64_t found = 0;
    for (int rank = 0; rank < 8; ++rank)
        found |= MarkerBits(BytesEqual(FieldWord(fields, 8 * rank) & EachByte(bits), bits)) << (8 * rank);
    return found;
}

// The same, sixteen fields to a compare where the processor has SSE2.
inline uint64_t FieldsWithAllBits(const uint8_t* fields, uint8_t bits)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(bits));
    return MarkedFieldBits(fields, [wanted](__m128i codes) { return _mm_cmpeq_epi8(_mm_and_si128(codes, wanted), wanted); });
#else
    return FieldsWithAllBitsByWords(fields, bits);
#endif
}

// The fields whose bytes differ between two boards, bit i for field i: every field a move
// touched (castling's rook and the pawn taken en passant included).
inline uint64_t ChangedFields(const uint8_t* a, const uint8_t* b)
{
#if defined(__SSE2__)
    uint64_t same = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * i));
        same |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)))) << (16 * i);
    }
    return ~same;
#else
    uint64_t changed = 0;
    for (int rank = 0; rank < 8; ++rank) {
        const uint64_t x = FieldWord(a, 8 * rank) ^ FieldWord(b, 8 * rank);
        const uint64_t high = (((x & EachByte(0x7F)) + EachByte(0x7F)) | x) & EachByte(0x80);
        changed |= MarkerBits(high) << (8 * rank);
    }
    return changed;
#endif
}

// The white pawns, blocked or not, as bits, a rank word at a time.
inline uint64_t WhitePawnFieldsByWords(const uint8_t* fields)
{
    uint64_t found = 0;
    for (int rank = 0; rank < 8; ++rank)
        found |= MarkerBits(WhitePawnBytes(FieldWord(fields, 8 * rank))) << (8 * rank);
    return found;
}

// The same, sixteen fields to a compare where the processor has SSE2.
inline uint64_t WhitePawnFields(const uint8_t* fields)
{
#if defined(__SSE2__)
    const __m128i unblocked = _mm_set1_epi8(static_cast<char>(~FIGURE_BLOCKED));
    const __m128i pawn = _mm_set1_epi8(static_cast<char>(WHITE_PAWN));
    return MarkedFieldBits(fields, [unblocked, pawn](__m128i codes) { return _mm_cmpeq_epi8(_mm_and_si128(codes, unblocked), pawn); });
#else
    return WhitePawnFieldsByWords(fields);
#endif
}

// The fields whose code has the colour bit `colour` (FIGURE_BLACK or FIGURE_WHITE), as bits, a
// rank word at a time.
template <uint8_t colour>
inline uint64_t FieldsOfColourByWords(const uint8_t* fields)
{
    static_assert(colour == FIGURE_BLACK || colour == FIGURE_WHITE);
    uint64_t found = 0;
    for (int rank = 0; rank < 8; ++rank) {
        // The white bit moves up into the byte's top bit; a top bit shifted out lands in the
        // next byte's lowest bit, which the mask drops.
        const uint64_t high = (FieldWord(fields, 8 * rank) << (colour == FIGURE_WHITE ? 1 : 0)) & EachByte(0x80);
        found |= MarkerBits(high) << (8 * rank);
    }
    return found;
}

// The same, sixteen fields to a movemask where the processor has SSE2: the black bit is the
// byte's sign, the white one its sign after a doubling.
template <uint8_t colour>
inline uint64_t FieldsOfColour(const uint8_t* fields)
{
#if defined(__SSE2__)
    static_assert(colour == FIGURE_BLACK || colour == FIGURE_WHITE);
    return MarkedFieldBits(fields, [](__m128i codes) {
        if constexpr (colour == FIGURE_WHITE)
            codes = _mm_add_epi8(codes, codes);
        return codes;
    });
#else
    return FieldsOfColourByWords<colour>(fields);
#endif
}

// The fields of FieldsOfColour from `from` (0..64) on: the figure cursors of the move scans.
template <uint8_t colour>
inline uint64_t FieldsOfColourFrom(const uint8_t* fields, int from)
{
    return from >= 64 ? 0 : FieldsOfColour<colour>(fields) & (~0ull << from);
}
