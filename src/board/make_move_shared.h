// Small rules the White and the Black make-move routines both apply.
#pragma once

#include "board/figures.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// No promotion, or one to a bishop, rook, queen or knight: one bit test for the five answers.
inline constexpr uint32_t ALLOWED_PROMOTIONS =
    1u | 1u << FIGURE_BISHOP | 1u << FIGURE_ROOK | 1u << FIGURE_QUEEN | 1u << FIGURE_KNIGHT;
constexpr bool IsPromotionTypeAllowed(uint8_t type) { return (ALLOWED_PROMOTIONS >> type) & 1; }

// The count index of every code (FigureCountIndex), one load per capture where its switch
// costs a jump through a table.
inline constexpr std::array<int8_t, 256> FIGURE_COUNT_INDEX = [] {
    std::array<int8_t, 256> table{};
    for (int code = 0; code < 256; ++code)
        table[code] = static_cast<int8_t>(FigureCountIndex(static_cast<uint8_t>(code)));
    return table;
}();

// A count that an inconsistent position already has at 0 stays 0 instead of wrapping.
inline void LowerCount(uint8_t& count)
{
    if (count)
        --count;
}

// The move as one word with its value byte replaced. The routines keep the move they record
// whole: a copy the compiler splits into bytes is put together again byte by byte when stored.
inline uint32_t MoveWordWithValue(const TMove& move, uint8_t value)
{
    static_assert(std::endian::native == std::endian::little && sizeof(TMove) == 4);
    constexpr int shift = 8 * offsetof(TMove, m_cValue);
    uint32_t word;
    std::memcpy(&word, &move, sizeof(word));
    return (word & ~(0xFFu << shift)) | static_cast<uint32_t>(value) << shift;
}
inline void StoreMoveWord(TMove& move, uint32_t word) { std::memcpy(&move, &word, sizeof(word)); }
