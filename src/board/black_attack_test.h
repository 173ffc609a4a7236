// Black's attack on a field: the board's IsFieldAttackedByBlack and its king-less twin, and the
// same test for callers that hold the occupied fields already or want a field taken as empty.
#pragma once

#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/ray_fields.h"
#include "board/tables.h"

#include <bit>
#include <cstdint>
#include <cstdlib>

namespace black_attack {

constexpr uint8_t DIAGONAL = BLACK_BISHOP; // code & mask == mask: bishop or queen
constexpr uint8_t STRAIGHT = BLACK_ROOK;   // rook or queen
constexpr uint64_t FIGURE_COUNT_BYTES = 0xFFull << 8 * COUNT_BLACK_QUEENS | 0xFFull << 8 * COUNT_BLACK_ROOKS |
                                        0xFFull << 8 * COUNT_BLACK_BISHOPS | 0xFFull << 8 * COUNT_BLACK_KNIGHTS;
static_assert(COUNT_BLACK_KNIGHTS < 8);
static_assert(BLACK_PAWN == (FIGURE_BLACK | FIGURE_PAWN) && FIGURE_PAWN << 6 == FIGURE_BLACK);
constexpr int PAWN_BIT_TO_COLOUR_BIT = 6;
// The colour bits of the pawn fields, left of the field (byte 0) and right of it (byte 2), that
// lie on the board for a field on the given file.
constexpr uint64_t PAWN_SIDES[8] = {0x800000, 0x800080, 0x800080, 0x800080, 0x800080, 0x800080, 0x800080, 0x000080};

// Whether the first figure on the ray from the field in direction D has every bit of mask: the
// nearest occupied field is one bit scan, however open the line.
template <int D>
[[gnu::always_inline]] inline bool FirstOnRayMatches(const uint8_t* fields, uint64_t occupied, int field, uint8_t mask)
{
    const uint64_t onRay = occupied & RAY_FIELDS[field][D];
    return onRay && (fields[NearestOnRay(onRay, D)] & mask) == mask;
}

} // namespace black_attack

// The test itself. occupied() gives the occupied fields as bits and is asked at most once, only
// when the king and the pawns have not answered. A field left out of that set counts as empty,
// provided it holds no black pawn and not the black king (those two are read without the set).
template <bool bWithKing, typename TOccupied>
[[gnu::always_inline]] inline bool AttackedByBlack(const TChessboard& board, int file, int rank, TOccupied occupied)
{
    using namespace black_attack;
    if constexpr (bWithKing)
        if (std::abs(board.m_cBlackKingFile - file) <= 1 && std::abs(board.m_cBlackKingRank - rank) <= 1)
            return true;
    const uint8_t* fields = board.m_cFields;
    const int field = file + 8 * rank;
    // Blocked pawns still capture. Both pawn fields in one word: a byte holds a black pawn when
    // its pawn bit, shifted onto the colour bit, meets the colour bit.
    if (rank <= 5) {
        const uint64_t sides = FieldWord(fields, field + 7);
        if (sides & sides << PAWN_BIT_TO_COLOUR_BIT & PAWN_SIDES[file])
            return true;
    }
    const uint8_t* counts = board.m_cFigureCounts;
    // Black's queen, rook, bishop and knight counts at once: one test where Black has none.
    if (!(FieldWord(counts, 0) & FIGURE_COUNT_BYTES))
        return false;
    const bool bKnights = counts[COUNT_BLACK_KNIGHTS] != 0;
    const bool bDiagonal = counts[COUNT_BLACK_QUEENS] + counts[COUNT_BLACK_BISHOPS];
    const bool bStraight = counts[COUNT_BLACK_QUEENS] + counts[COUNT_BLACK_ROOKS];
    // One set of occupied fields serves the knights and the lines: only the occupied jump fields
    // are read.
    const uint64_t o = occupied();
    if (bKnights)
        for (uint64_t jumps = KNIGHT_JUMP_FIELDS[field] & o; jumps != 0; jumps &= jumps - 1)
            if (fields[std::countr_zero(jumps)] == BLACK_KNIGHT)
                return true;
    if (bDiagonal)
        if (FirstOnRayMatches<DIR_UP_RIGHT>(fields, o, field, DIAGONAL) || FirstOnRayMatches<DIR_UP_LEFT>(fields, o, field, DIAGONAL) ||
            FirstOnRayMatches<DIR_DOWN_RIGHT>(fields, o, field, DIAGONAL) || FirstOnRayMatches<DIR_DOWN_LEFT>(fields, o, field, DIAGONAL))
            return true;
    if (bStraight)
        if (FirstOnRayMatches<DIR_DOWN>(fields, o, field, STRAIGHT) || FirstOnRayMatches<DIR_UP>(fields, o, field, STRAIGHT) ||
            FirstOnRayMatches<DIR_LEFT>(fields, o, field, STRAIGHT) || FirstOnRayMatches<DIR_RIGHT>(fields, o, field, STRAIGHT))
            return true;
    return false;
}

// The board's plain test: the occupied fields read from the board when the lines need them.
template <bool bWithKing>
[[gnu::always_inline]] inline bool AttackedByBlack(const TChessboard& board, int file, int rank)
{
    return AttackedByBlack<bWithKing>(board, file, rank, [&board] { return OccupiedFields(board.m_cFields); });
}

// IsFieldAttackedByBlack with the occupied fields given (field 0..63).
inline bool IsFieldAttackedByBlackOn(const TChessboard& board, uint64_t occupied, int field)
{
    return AttackedByBlack<true>(board, FileOf(field), RankOf(field), [occupied] { return occupied; });
}
