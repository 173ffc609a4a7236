// Small rules the White and the Black make-move routines both apply.
#pragma once

#include "board/figures.h"

#include <cstdint>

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
