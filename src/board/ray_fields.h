// The fields of each ray from a field as bits: with the occupied fields (board/field_words.h) the
// nearest figure on a ray is one bit scan, however long the open stretch before it.
#pragma once

#include "board/tables.h"

#include <array>
#include <bit>
#include <cstdint>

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
