// The board's fields eight at a time: field s is byte s % 8 of word s / 8, so a colour bit of
// every byte picks that colour's figures without a step per field.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "field s is byte s % 8 of its word");

// The byte b in each of the eight bytes of a word.
constexpr uint64_t InEveryByte(uint8_t b) { return 0x0101010101010101ull * b; }

// The fields first .. first + 7 as one word.
inline uint64_t FieldWord(const uint8_t* fields, int first)
{
    uint64_t word;
    std::memcpy(&word, fields + first, sizeof(word));
    return word;
}

// The first field from `from` on whose code has one of `bits`, or 64.
inline int NextFieldWithBits(const uint8_t* fields, int from, uint8_t bits)
{
    if (from >= 64)
        return 64;
    int first = from & ~7;
    uint64_t found = FieldWord(fields, first) & InEveryByte(bits) & (~0ull << (8 * (from & 7)));
    while (found == 0) {
        first += 8;
        if (first >= 64)
            return 64;
        found = FieldWord(fields, first) & InEveryByte(bits);
    }
    return first + std::countr_zero(found) / 8;
}
