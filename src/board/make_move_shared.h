// Small rules the White and the Black make-move routines both apply.
#pragma once

#include "board/figures.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// No promotion, or one to a bishop, rook, queen or knight: one bit test for the five answers.
inline constexpr uint32_t ALLOWED_PROMOTIONS =
    1u | 1u << FIGURE_BISHOP | 1u << FIGURE_ROOK | 1u << FIGURE_QUEEN | 1u << FIGURE_KNIGHT;
constexpr bool IsPromotionTypeAllowed(uint8_t type) { return (ALLOWED_PROMOTIONS >> type) & 1; }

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
