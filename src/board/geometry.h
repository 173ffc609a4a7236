// Small geometry every part of the engine shares: named fields, king distance, the king's
// neighbour fields, "is the line between two fields empty", and the key a move is stored under.
// Look here before writing a helper of this kind.
#pragma once

#include "board/figures.h"
#include "board/tables.h"

#include <array>
#include <bit>
#include <cstdint>

// Fields by name: file letter and rank, a1 = 0, h8 = 63.
inline constexpr uint8_t A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
inline constexpr uint8_t A2 = 8, B2 = 9, C2 = 10, D2 = 11, E2 = 12, F2 = 13, G2 = 14, H2 = 15;
inline constexpr uint8_t A3 = 16, B3 = 17, C3 = 18, D3 = 19, E3 = 20, F3 = 21, G3 = 22, H3 = 23;
inline constexpr uint8_t A4 = 24, B4 = 25, C4 = 26, D4 = 27, E4 = 28, F4 = 29, G4 = 30, H4 = 31;
inline constexpr uint8_t A5 = 32, B5 = 33, C5 = 34, D5 = 35, E5 = 36, F5 = 37, G5 = 38, H5 = 39;
inline constexpr uint8_t A6 = 40, B6 = 41, C6 = 42, D6 = 43, E6 = 44, F6 = 45, G6 = 46, H6 = 47;
inline constexpr uint8_t A7 = 48, B7 = 49, C7 = 50, D7 = 51, E7 = 52, F7 = 53, G7 = 54, H7 = 55;
inline constexpr uint8_t A8 = 56, B8 = 57, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;

// The fields of the a-file, of the h-file and of the first rank.
inline constexpr uint64_t FILE_A_FIELDS = 0x0101010101010101ull;
inline constexpr uint64_t FILE_H_FIELDS = FILE_A_FIELDS << 7;
inline constexpr uint64_t RANK_1_FIELDS = 0xFF;

// The number of king steps between two fields (the larger of the file and rank distances),
// given by file and rank; these may lie off the board.
constexpr int KingDistance(int fileA, int rankA, int fileB, int rankB)
{
    const int df = fileA - fileB, dr = rankA - rankB;
    const int af = df < 0 ? -df : df, ar = dr < 0 ? -dr : dr;
    return af > ar ? af : ar;
}

// The same between two fields.
constexpr int KingDistance(int a, int b) { return KingDistance(FileOf(a), RankOf(a), FileOf(b), RankOf(b)); }

// The on-board neighbours of each field in the order of the file-then-rank double loop
// (file step -1, 0, +1 outside, rank step -1, 0, +1 inside): offsets -9, -1, +7, -8, +8, -7,
// +1, +9. Walks that stop at the first hit or build an ordered list rely on that order.
struct TKingNeighbours {
    uint8_t m_cFields[8];
    uint8_t m_cCount;

    const uint8_t* begin() const { return m_cFields; }
    const uint8_t* end() const { return m_cFields + m_cCount; }
};

constexpr std::array<TKingNeighbours, 64> BuildKingNeighbours()
{
    std::array<TKingNeighbours, 64> table{};
    for (int field = 0; field < 64; ++field) {
        TKingNeighbours& row = table[field];
        row.m_cCount = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if ((df || dr) && IsOnBoard(FileOf(field) + df, RankOf(field) + dr))
                    row.m_cFields[row.m_cCount++] = FieldOf(FileOf(field) + df, RankOf(field) + dr);
    }
    return table;
}

inline constexpr std::array<TKingNeighbours, 64> KING_NEIGHBOURS = BuildKingNeighbours();

// The neighbours of each field as bits.
constexpr std::array<uint64_t, 64> BuildKingStepFields()
{
    std::array<uint64_t, 64> table{};
    for (int field = 0; field < 64; ++field)
        for (int i = 0; i < KING_NEIGHBOURS[field].m_cCount; ++i)
            table[field] |= uint64_t(1) << KING_NEIGHBOURS[field].m_cFields[i];
    return table;
}
inline constexpr std::array<uint64_t, 64> KING_STEP_FIELDS = BuildKingStepFields();

// The field itself and its neighbours: the fields a king covers or stands on.
inline constexpr std::array<uint64_t, 64> KING_AREA_FIELDS = [] {
    std::array<uint64_t, 64> table{};
    for (int field = 0; field < 64; ++field)
        table[field] = KING_STEP_FIELDS[field] | uint64_t(1) << field;
    return table;
}();
static_assert(KING_AREA_FIELDS[0] == 0x0303 && KING_AREA_FIELDS[63] == 0xC0C0ull << 48);

// The walk of the line tests: every field strictly between from and to, stepping along
// direction d (from toward to), is empty or `emptied`.
template <bool bEmptied>
constexpr bool IsRayEmptyBetweenOf(const uint8_t* fields, int from, int to, int d, int emptied)
{
    const int step = DIRECTION_OFFSET[d];
    for (int s = from + step; s != to; s += step)
        if (fields[s] && (!bEmptied || s != emptied))
            return false;
    return true;
}

// No field emptied (emptied < 0, as most callers ask) costs the walk no compare per field.
constexpr bool IsRayEmptyBetween(const uint8_t* fields, int from, int to, int d, int emptied)
{
    return emptied < 0 ? IsRayEmptyBetweenOf<false>(fields, from, to, d, emptied)
                       : IsRayEmptyBetweenOf<true>(fields, from, to, d, emptied);
}

// Every field strictly between two fields of one rank, file or diagonal is empty; `emptied` (a
// field the moving figure leaves) counts as empty. Equal fields have nothing between them (true);
// fields on no common line have no line between them (false).
constexpr bool IsLineEmptyBetween(const uint8_t* fields, int from, int to, int emptied = -1)
{
    if (from == to)
        return true;
    const int d = DirectionBetween(from, to);
    return d >= 0 && IsRayEmptyBetween(fields, from, to, d, emptied);
}

// IsLineEmptyBetween for two fields on the board, except that equal fields answer false: the
// table's "no direction" covers them, so the hot line tests ask one question where three were.
constexpr bool IsOpenLineOnBoard(const uint8_t* fields, int from, int to, int emptied = -1)
{
    const int d = DirectionBetweenOnBoard(from, to);
    return d >= 0 && IsRayEmptyBetween(fields, from, to, d, emptied);
}

// The move's four bytes as one number: the key of maps and reports that name a move.
constexpr uint32_t MoveKey(const TMove& move) { return std::bit_cast<uint32_t>(move); }
