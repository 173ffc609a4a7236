// The fields eight at a time: a rank as one 64-bit word, field first + i in byte i, and which
// bytes of such a word hold a given code. Scans of the whole board for a kind of figure read
// eight words in place of 64 bytes and branch only on the answer.
#pragma once

#include "board/figures.h"

#include <bit>
#include <cstdint>
#include <cstring>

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
