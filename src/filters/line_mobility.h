// The line mobility of a black rook or queen as the figure replies count it (the fields up to the
// first figure on each line, that one too when it is White's), from the fields as bit sets: the
// filter takes the node's sets once and moves one figure in them per reply, where the walks
// read every field of every line again.
#pragma once

#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/ray_fields.h"
#include "board/tables.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

// The fields of a board as sets, bit i for field i: all figures, the black ones.
struct TFieldBits {
    uint64_t m_nOccupied;
    uint64_t m_nBlack;
};

inline TFieldBits FieldBitsOf(const uint8_t* fields) { return {OccupiedFields(fields), FieldsOfColour<FIGURE_BLACK>(fields)}; }

// The sets after a black figure's move from one field to another (a capture included).
constexpr TFieldBits FieldBitsAfterMove(TFieldBits bits, int from, int to)
{
    const uint64_t left = ~(1ull << from), reached = 1ull << to;
    return {(bits.m_nOccupied & left) | reached, (bits.m_nBlack & left) | reached};
}

// Black's mobility along one direction: the empty fields up to the nearest figure, that one
// too when it is White's. The distance is a rank difference, or a file one along a rank.
// The nearest figure, when White's, is added to `whiteNearest`: the rook reply's unguarded minor
// test reads those fields and need not find them again.
template <int D>
[[gnu::always_inline]] inline int BlackRayMobility(TFieldBits bits, int field, uint64_t& whiteNearest)
{
    const uint64_t blockers = RAY_FIELDS[field][D] & bits.m_nOccupied;
    if (blockers == 0)
        return RAY_LENGTH[field][D];
    constexpr int step = DIRECTION_OFFSET[D];
    const int nearest = NearestOnRay(blockers, D);
    const int ahead = step == 1 || step == -1 ? nearest - field : RankOf(nearest) - RankOf(field);
    const int distance = step > 0 ? ahead : -ahead;
    const uint64_t black = (bits.m_nBlack >> nearest) & 1;
    whiteNearest |= (black ^ 1) << nearest;
    return distance - static_cast<int>(black);
}

// Black's mobility along the four directions from `First` on (DIR_UP_RIGHT the diagonals,
// DIR_DOWN the lines), as CountBlackBishopMobility and CountBlackRookMobility count it.
template <int First>
[[gnu::always_inline]] inline int BlackLineMobility(TFieldBits bits, int field, uint64_t& whiteNearest)
{
    return BlackRayMobility<First>(bits, field, whiteNearest) + BlackRayMobility<First + 1>(bits, field, whiteNearest) +
           BlackRayMobility<First + 2>(bits, field, whiteNearest) + BlackRayMobility<First + 3>(bits, field, whiteNearest);
}

template <int First>
[[gnu::always_inline]] inline int BlackLineMobility(TFieldBits bits, int field)
{
    uint64_t unused = 0;
    return BlackLineMobility<First>(bits, field, unused);
}

// A rook's file or rank alone (DIR_DOWN and DIR_UP, or DIR_LEFT and DIR_RIGHT): its share of
// BlackLineMobility<DIR_DOWN>, the nearest White figures on it added to `whiteNearest`.
template <bool bFile>
[[gnu::always_inline]] inline int BlackRookLineMobility(TFieldBits bits, int field, uint64_t& whiteNearest)
{
    if constexpr (bFile)
        return BlackRayMobility<DIR_DOWN>(bits, field, whiteNearest) + BlackRayMobility<DIR_UP>(bits, field, whiteNearest);
    else
        return BlackRayMobility<DIR_LEFT>(bits, field, whiteNearest) + BlackRayMobility<DIR_RIGHT>(bits, field, whiteNearest);
}

// BlackLineMobility<DIR_DOWN> of a rook after a quiet move along its file (bAlongFile) or rank,
// from that line's share and nearest White figures in the node: the line keeps both (its
// from-field empties, its to-field was empty, the figures at its ends stay), so only the other
// line is counted. `bits`: the fields after the move.
template <bool bAlongFile>
[[gnu::always_inline]] inline int BlackRookMobilityAlongLine(TFieldBits bits, int to, int lineMobility, uint64_t lineNearest,
                                                             uint64_t& whiteNearest)
{
    whiteNearest |= lineNearest;
    return lineMobility + BlackRookLineMobility<!bAlongFile>(bits, to, whiteNearest);
}

// One of a queen's four lines through the field (QUEEN_LINE_FILE ... QUEEN_LINE_UP_LEFT): its two
// rays' share of BlackQueenMobility.
enum : int { QUEEN_LINE_FILE, QUEEN_LINE_RANK, QUEEN_LINE_UP_RIGHT, QUEEN_LINE_UP_LEFT, QUEEN_LINE_COUNT };

template <int Line>
[[gnu::always_inline]] inline int BlackQueenLineMobility(TFieldBits bits, int field)
{
    constexpr int D = Line == QUEEN_LINE_FILE      ? DIR_DOWN
                      : Line == QUEEN_LINE_RANK    ? DIR_LEFT
                      : Line == QUEEN_LINE_UP_RIGHT ? DIR_UP_RIGHT
                                                   : DIR_UP_LEFT;
    uint64_t unused = 0;
    return BlackRayMobility<D>(bits, field, unused) + BlackRayMobility<OPPOSITE_DIRECTION[D]>(bits, field, unused);
}

// The line a queen moves along from one field to the other, by the fields' files and ranks.
constexpr int QueenLineOfFields(int from, int to)
{
    if (FileOf(from) == FileOf(to))
        return QUEEN_LINE_FILE;
    if (RankOf(from) == RankOf(to))
        return QUEEN_LINE_RANK;
    return (to > from) == (FileOf(to) > FileOf(from)) ? QUEEN_LINE_UP_RIGHT : QUEEN_LINE_UP_LEFT;
}

// The same as a table by both fields: each queen reply asks it, and a load replaces the compares.
inline constexpr std::array<std::array<uint8_t, 64>, 64> QUEEN_LINE_OF = [] {
    std::array<std::array<uint8_t, 64>, 64> table{};
    for (int from = 0; from < 64; ++from)
        for (int to = 0; to < 64; ++to)
            table[from][to] = static_cast<uint8_t>(QueenLineOfFields(from, to));
    return table;
}();

inline int QueenLineOf(int from, int to) { return QUEEN_LINE_OF[from][to]; }

// BlackQueenMobility after a quiet queen move along `Line`, from that line's share in the
// node: as with the rook, the line keeps it, and only the three others are counted. `bits`: the
// fields after the move.
template <int Line>
[[gnu::always_inline]] inline int BlackQueenMobilityAlongLine(TFieldBits bits, int to, int lineMobility)
{
    auto others = [&]<int... L>(std::integer_sequence<int, L...>) __attribute__((always_inline)) {
        return ((L == Line ? 0 : BlackQueenLineMobility<L>(bits, to)) + ...);
    };
    return lineMobility + others(std::make_integer_sequence<int, QUEEN_LINE_COUNT>{});
}

// A queen's: the diagonals and the lines.
inline int BlackQueenMobility(TFieldBits bits, int field)
{
    return BlackLineMobility<DIR_UP_RIGHT>(bits, field) + BlackLineMobility<DIR_DOWN>(bits, field);
}

// The bishops and knights among the nearest White figures on a black figure's lines (as
// BlackLineMobility gathers them): a read of each field, no call, so the guard test below is
// asked only where one stands.
inline uint64_t WhiteMinorsAmong(const TChessboard& board, uint64_t whiteNearest)
{
    uint64_t minors = 0;
    for (; whiteNearest != 0; whiteNearest &= whiteNearest - 1) {
        const int field = std::countr_zero(whiteNearest);
        const uint8_t code = board.m_cFields[field];
        if (code == WHITE_BISHOP || code == WHITE_KNIGHT)
            minors |= 1ull << field;
    }
    return minors;
}

// One of the fields is guarded by no White figure.
inline bool IsAnyFieldUnguardedByWhite(const TChessboard& board, uint64_t fields)
{
    for (; fields != 0; fields &= fields - 1) {
        const int field = std::countr_zero(fields);
        if (!board.IsFieldIndexAttackedByWhite(field))
            return true;
    }
    return false;
}

// Among the nearest White figures, a bishop or knight that no White figure guards, as
// IsUnprotectedWhiteMinorFigureInLine asks.
inline bool IsUnguardedWhiteMinorAmong(const TChessboard& board, uint64_t whiteNearest)
{
    return IsAnyFieldUnguardedByWhite(board, WhiteMinorsAmong(board, whiteNearest));
}
