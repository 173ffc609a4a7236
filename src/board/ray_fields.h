// The fields of each ray from a field as bits: with the occupied fields (board/field_words.h) the
// nearest figure on a ray is one bit scan, however long the open stretch before it.
#pragma once

#include "board/field_words.h"
#include "board/tables.h"

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

constexpr std::array<std::array<uint64_t, 8>, 64> BuildRayFields()
{
    std::array<std::array<uint64_t, 8>, 64> table{};
    for (int field = 0; field < 64; ++field)
        for (int d = 0; d < 8; ++d)
            for (int k = 1, s = field; k <= RAY_LENGTH[field][d]; ++k) {
                s += DIRECTION_OFFSET[d];
                table[field][d] |= uint64_t(1) << s;
            }
    return table;
}
inline constexpr std::array<std::array<uint64_t, 8>, 64> RAY_FIELDS = BuildRayFields();

// The fields on the lines through each field (the field itself not): where a queen there reaches
// on an empty board.
constexpr std::array<uint64_t, 64> BuildQueenLineFields()
{
    std::array<uint64_t, 64> table{};
    for (int field = 0; field < 64; ++field)
        for (const uint64_t ray : RAY_FIELDS[field])
            table[field] |= ray;
    return table;
}
inline constexpr std::array<uint64_t, 64> QUEEN_LINE_FIELDS = BuildQueenLineFields();

// The nearest of the fields `onRay` (not empty, all on the ray in direction d): the lowest bit on a
// ray up the field numbers, the highest down them.
inline int NearestOnRay(uint64_t onRay, int d)
{
    return DIRECTION_OFFSET[d] > 0 ? std::countr_zero(onRay) : 63 - std::countl_zero(onRay);
}

// The fields on the diagonals, and on the rank and file, through each field (the field itself
// not).
constexpr std::array<uint64_t, 64> BuildLineFields(bool bDiagonal)
{
    std::array<uint64_t, 64> table{};
    for (int field = 0; field < 64; ++field)
        for (int d = 0; d < 8; ++d)
            if (IsDiagonalDirection(d) == bDiagonal)
                table[field] |= RAY_FIELDS[field][d];
    return table;
}
inline constexpr std::array<uint64_t, 64> DIAGONAL_LINE_FIELDS = BuildLineFields(true);
inline constexpr std::array<uint64_t, 64> STRAIGHT_LINE_FIELDS = BuildLineFields(false);
static_assert(DIAGONAL_LINE_FIELDS[0] == 0x8040201008040200ull && STRAIGHT_LINE_FIELDS[0] == 0x01010101010101FEull);

// Per pair of fields on one line: the fields strictly between them (none for fields on no common
// line).
constexpr std::array<std::array<uint64_t, 64>, 64> BuildFieldsBetween()
{
    std::array<std::array<uint64_t, 64>, 64> table{};
    for (int a = 0; a < 64; ++a)
        for (int d = 0; d < 8; ++d)
            for (int b = 0; b < 64; ++b)
                if ((RAY_FIELDS[a][d] >> b) & 1)
                    table[a][b] = RAY_FIELDS[a][d] & RAY_FIELDS[b][OPPOSITE_DIRECTION[d]];
    return table;
}
inline constexpr std::array<std::array<uint64_t, 64>, 64> FIELDS_BETWEEN = BuildFieldsBetween();
static_assert(FIELDS_BETWEEN[0][63] == 0x0040201008040200ull && FIELDS_BETWEEN[7][0] == 0x7E && FIELDS_BETWEEN[0][17] == 0 &&
              FIELDS_BETWEEN[9][0] == 0);

// Calls add(field) for the first figure of each ray from target (none off the board) when it is a
// slider of the given colour that moves along that ray: diagonals up-right, down-right, up-left,
// down-left, then lines down, up, left, right. The counts spare the rays when the side has no
// such slider. Each ray's first figure is one bit scan of the occupied fields, read once: on a
// full board the step walks cost more, and their ends were hard to predict.
template <class TAdd>
inline void ForEachFirstSliderOnRays(const uint8_t* fields, const uint8_t* counts, int side, uint8_t colour, int target,
                                     TAdd&& add)
{
    const bool bDiagonal = counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_BISHOPS + side] != 0;
    const bool bStraight = counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_ROOKS + side] != 0;
    if ((!bDiagonal && !bStraight) || (target & ~63))
        return;
    const uint64_t occupied = OccupiedFields(fields);
    const std::array<uint64_t, 8>& rays = RAY_FIELDS[target];
    // Each ray's direction a constant: its bit scan's way is known to the copy.
    auto scanRay = [&](auto direction, uint8_t mask) __attribute__((always_inline)) {
        constexpr int d = decltype(direction)::value;
        if (const uint64_t onRay = occupied & rays[d]) {
            const int s = NearestOnRay(onRay, d);
            if ((fields[s] & mask) == mask)
                add(s);
        }
    };
    using std::integral_constant;
    if (bDiagonal) {
        const uint8_t mask = colour | FIGURE_BISHOP;
        scanRay(integral_constant<int, DIR_UP_RIGHT>{}, mask);
        scanRay(integral_constant<int, DIR_DOWN_RIGHT>{}, mask);
        scanRay(integral_constant<int, DIR_UP_LEFT>{}, mask);
        scanRay(integral_constant<int, DIR_DOWN_LEFT>{}, mask);
    }
    if (bStraight) {
        const uint8_t mask = colour | FIGURE_ROOK;
        scanRay(integral_constant<int, DIR_DOWN>{}, mask);
        scanRay(integral_constant<int, DIR_UP>{}, mask);
        scanRay(integral_constant<int, DIR_LEFT>{}, mask);
        scanRay(integral_constant<int, DIR_RIGHT>{}, mask);
    }
}
