// Constant tables of board geometry and figure values, built at compile time.
#pragma once

#include "board/figures.h"

#include <array>
#include <cstdint>

// Knight jumps of each field: the on-board offsets among -17, -15, -10, -6, +6, +10, +15, +17 in
// that order, padded to eight by repeating the last one so that a test can read all eight
// entries without a bound check.
struct TKnightOffsets {
    int8_t m_cOffsets[8];
    uint8_t m_cCount;
};

constexpr std::array<TKnightOffsets, 64> BuildKnightOffsets()
{
    constexpr int offsets[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
    constexpr int fileSteps[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
    std::array<TKnightOffsets, 64> table{};
    for (int field = 0; field < 64; ++field) {
        TKnightOffsets& row = table[field];
        row.m_cCount = 0;
        for (int i = 0; i < 8; ++i) {
            const int target = field + offsets[i];
            const int file = FileOf(field) + fileSteps[i];
            if (target >= 0 && target < 64 && file >= 0 && file < 8)
                row.m_cOffsets[row.m_cCount++] = static_cast<int8_t>(offsets[i]);
        }
        for (int i = row.m_cCount; i < 8; ++i)
            row.m_cOffsets[i] = row.m_cOffsets[row.m_cCount - 1];
    }
    return table;
}

inline constexpr std::array<TKnightOffsets, 64> KNIGHT_OFFSETS = BuildKnightOffsets();

// The fields a knight on each field jumps to, as bits.
constexpr std::array<uint64_t, 64> BuildKnightJumpFields()
{
    std::array<uint64_t, 64> table{};
    for (int field = 0; field < 64; ++field)
        for (int i = 0; i < KNIGHT_OFFSETS[field].m_cCount; ++i)
            table[field] |= uint64_t(1) << (field + KNIGHT_OFFSETS[field].m_cOffsets[i]);
    return table;
}
inline constexpr std::array<uint64_t, 64> KNIGHT_JUMP_FIELDS = BuildKnightJumpFields();

// Figure values by code & FIGURE_TYPE_MASK; a blocked pawn is worth a pawn.
inline constexpr uint8_t FIGURE_VALUES[32] = {0, 10, 1, 0, 3, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 3};

constexpr uint8_t FigureValue(uint8_t code) { return FIGURE_VALUES[code & FIGURE_TYPE_MASK]; }

// The reply scores' weight of a figure; a bishop or knight weighs 3 where the caller says so.
constexpr int FigureWeight(uint8_t code, bool bMinorAsThree = false)
{
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING: return 5;
    case FIGURE_PAWN: return 1;
    case FIGURE_ROOK: return 3;
    case FIGURE_QUEEN: return 4;
    case FIGURE_BISHOP:
    case FIGURE_KNIGHT: return bMinorAsThree ? 3 : 2;
    default: return 0;
    }
}

// Distance of a file or rank from the nearest board edge.
inline constexpr uint8_t EDGE_DISTANCE[8] = {0, 1, 2, 3, 3, 2, 1, 0};

// The eight ray directions: diagonals first, then the lines.
enum TDirection : uint8_t {
    DIR_UP_RIGHT,   // +9
    DIR_UP_LEFT,    // +7
    DIR_DOWN_RIGHT, // -7
    DIR_DOWN_LEFT,  // -9
    DIR_DOWN,       // -8
    DIR_UP,         // +8
    DIR_LEFT,       // -1
    DIR_RIGHT,      // +1
};

inline constexpr int8_t DIRECTION_OFFSET[8] = {9, 7, -7, -9, -8, 8, -1, 1};
inline constexpr int8_t DIRECTION_FILE_STEP[8] = {1, -1, 1, -1, 0, 0, -1, 1};
inline constexpr int8_t DIRECTION_RANK_STEP[8] = {1, 1, -1, -1, -1, 1, 0, 0};

inline constexpr uint8_t OPPOSITE_DIRECTION[8] = {DIR_DOWN_LEFT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_UP_RIGHT,
                                                  DIR_UP,        DIR_DOWN,       DIR_RIGHT,   DIR_LEFT};

constexpr bool IsDiagonalDirection(int direction) { return direction < DIR_DOWN; }

// The number of fields from a field to the board edge in each direction.
constexpr std::array<std::array<uint8_t, 8>, 64> BuildRayLengths()
{
    std::array<std::array<uint8_t, 8>, 64> table{};
    for (int field = 0; field < 64; ++field)
        for (int d = 0; d < 8; ++d) {
            int file = FileOf(field) + DIRECTION_FILE_STEP[d], rank = RankOf(field) + DIRECTION_RANK_STEP[d];
            uint8_t length = 0;
            while (file >= 0 && file < 8 && rank >= 0 && rank < 8) {
                ++length;
                file += DIRECTION_FILE_STEP[d];
                rank += DIRECTION_RANK_STEP[d];
            }
            table[field][d] = length;
        }
    return table;
}

inline constexpr std::array<std::array<uint8_t, 8>, 64> RAY_LENGTH = BuildRayLengths();

// The direction index of a step (each of fileStep, rankStep in -1..1, not both 0; -1 for 0, 0).
inline constexpr int8_t DIRECTION_OF_STEPS[9] = {DIR_DOWN_LEFT, DIR_LEFT, DIR_UP_LEFT, DIR_DOWN, -1,
                                                 DIR_UP,        DIR_DOWN_RIGHT, DIR_RIGHT, DIR_UP_RIGHT};

constexpr int DirectionOfSteps(int fileStep, int rankStep) { return DIRECTION_OF_STEPS[(fileStep + 1) * 3 + rankStep + 1]; }

// DirectionBetween worked out from the files and ranks.
constexpr int DirectionBetweenBySteps(int from, int to)
{
    const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
    if (df == 0 && dr == 0)
        return -1;
    if (df != 0 && dr != 0 && df != dr && df != -dr)
        return -1;
    return DirectionOfSteps((df > 0) - (df < 0), (dr > 0) - (dr < 0));
}

constexpr std::array<std::array<int8_t, 64>, 64> BuildDirectionsBetween()
{
    std::array<std::array<int8_t, 64>, 64> table{};
    for (int from = 0; from < 64; ++from)
        for (int to = 0; to < 64; ++to)
            table[from][to] = static_cast<int8_t>(DirectionBetweenBySteps(from, to));
    return table;
}

// Every pair's direction in one load: the attack and line tests ask it for most of their rays.
inline constexpr std::array<std::array<int8_t, 64>, 64> DIRECTION_BETWEEN = BuildDirectionsBetween();

// DirectionBetween for two fields the caller knows to be on the board: the table alone.
constexpr int DirectionBetweenOnBoard(int from, int to) { return DIRECTION_BETWEEN[from][to]; }

// The direction from one field toward another on a common rank, file or diagonal; -1 when the
// fields share no line or are equal. A value off the board gets the worked-out answer.
constexpr int DirectionBetween(int from, int to)
{
    if (((from | to) & ~63) != 0)
        return DirectionBetweenBySteps(from, to);
    return DirectionBetweenOnBoard(from, to);
}

