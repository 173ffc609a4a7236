// The fields White attacks, the whole board at once: bit i answers IsFieldAttackedByWhite for
// field i. A count of flights or of a free ring asks many fields of one board; each attacker's
// lines are walked once for all of them.
#pragma once

#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <bit>
#include <cstdint>

// False, leaving `attacked` alone, where a figure the test reads stands off the board (a white
// king or a listed slider off it): the field tests alone know the answers then.
bool FieldsAttackedByWhite(const TChessboard& board, uint64_t& attacked);

// The fields of a set that IsFieldAttackedByWhite finds unattacked, asked as a whole: the fields
// share the attackers and the board's counts. occupied: the board's OccupiedFields, which a
// caller has in hand (the lone slider's lines read it).
uint64_t WhiteUnattackedFields(const TChessboard& board, uint64_t targets, uint64_t occupied);

// The fields White's pawns and knights attack. A pawn on the first rank takes nothing: the field
// test looks from the third rank on.
[[gnu::always_inline]] inline uint64_t FieldsAttackedByWhitePawnsAndKnights(const TChessboard& board)
{
    const uint8_t* counts = board.m_cFigureCounts;
    uint64_t a = 0;
    if (counts[COUNT_WHITE_PAWNS]) {
        const uint64_t pawns = FieldsWithCode(board.m_cFields, WHITE_PAWN) & ~RANK_1_FIELDS;
        a |= ((pawns & ~FILE_H_FIELDS) << 9) | ((pawns & ~FILE_A_FIELDS) << 7);
    }
    if (counts[COUNT_WHITE_KNIGHTS])
        for (uint64_t knights = FieldsWithCode(board.m_cFields, WHITE_KNIGHT); knights; knights &= knights - 1)
            a |= KNIGHT_JUMP_FIELDS[std::countr_zero(knights)];
    return a;
}

// slider(from, bDiagonal, bStraight) for each listed white slider, as the counts gate the lists
// (a second rook or bishop only with a count of 2); false at the first that stands off the board.
template <class TSlider>
[[gnu::always_inline]] inline bool ForEachListedWhiteSlider(const TChessboard& board, TSlider&& slider)
{
    const uint8_t* counts = board.m_cFigureCounts;
    auto listed = [&](uint8_t from, bool bDiagonal, bool bStraight) __attribute__((always_inline)) {
        if (from >= 64)
            return false;
        slider(from, bDiagonal, bStraight);
        return true;
    };
    if (counts[COUNT_WHITE_QUEENS] && !listed(board.m_cWhiteQueen, true, true))
        return false;
    if (counts[COUNT_WHITE_ROOKS]) {
        if (!listed(board.m_cWhiteRooks[0], false, true))
            return false;
        if (counts[COUNT_WHITE_ROOKS] == 2 && !listed(board.m_cWhiteRooks[1], false, true))
            return false;
    }
    if (counts[COUNT_WHITE_BISHOPS]) {
        if (!listed(board.m_cWhiteBishops[0], true, false))
            return false;
        if (counts[COUNT_WHITE_BISHOPS] == 2 && !listed(board.m_cWhiteBishops[1], true, false))
            return false;
    }
    return true;
}
