// Figure codes, fields and moves: the vocabulary every part of the engine shares.
#pragma once

#include <cstdint>

// Figure codes: a colour bit plus a type. 0 is an empty field.
constexpr uint8_t FIGURE_WHITE = 0x40;
constexpr uint8_t FIGURE_BLACK = 0x80;
constexpr uint8_t FIGURE_BLOCKED = 0x20; // a pawn that may not advance straight ahead
constexpr uint8_t FIGURE_KING = 1;
constexpr uint8_t FIGURE_PAWN = 2;
constexpr uint8_t FIGURE_BISHOP = 4;
constexpr uint8_t FIGURE_ROOK = 8;
constexpr uint8_t FIGURE_QUEEN = 12; // rook + bishop
constexpr uint8_t FIGURE_KNIGHT = 16;
constexpr uint8_t FIGURE_TYPE_MASK = 0x1F;

constexpr uint8_t WHITE_KING = FIGURE_WHITE | FIGURE_KING;     // 0x41
constexpr uint8_t WHITE_PAWN = FIGURE_WHITE | FIGURE_PAWN;     // 0x42
constexpr uint8_t WHITE_BISHOP = FIGURE_WHITE | FIGURE_BISHOP; // 0x44
constexpr uint8_t WHITE_ROOK = FIGURE_WHITE | FIGURE_ROOK;     // 0x48
constexpr uint8_t WHITE_QUEEN = FIGURE_WHITE | FIGURE_QUEEN;   // 0x4C
constexpr uint8_t WHITE_KNIGHT = FIGURE_WHITE | FIGURE_KNIGHT; // 0x50
constexpr uint8_t BLACK_KING = FIGURE_BLACK | FIGURE_KING;     // 0x81
constexpr uint8_t BLACK_PAWN = FIGURE_BLACK | FIGURE_PAWN;     // 0x82
constexpr uint8_t BLACK_BISHOP = FIGURE_BLACK | FIGURE_BISHOP; // 0x84
constexpr uint8_t BLACK_ROOK = FIGURE_BLACK | FIGURE_ROOK;     // 0x88
constexpr uint8_t BLACK_QUEEN = FIGURE_BLACK | FIGURE_QUEEN;   // 0x8C
constexpr uint8_t BLACK_KNIGHT = FIGURE_BLACK | FIGURE_KNIGHT; // 0x90
constexpr uint8_t WHITE_BLOCKED_PAWN = WHITE_PAWN | FIGURE_BLOCKED; // 0x62
constexpr uint8_t BLACK_BLOCKED_PAWN = BLACK_PAWN | FIGURE_BLOCKED; // 0xA2

// A blocked pawn is a pawn: it takes, attacks and guards like any other; the mark stops only
// its straight step.
constexpr bool IsBlackPawnFigure(uint8_t code) { return (code & ~FIGURE_BLOCKED) == BLACK_PAWN; }
constexpr bool IsBlackPawnFreeToStep(uint8_t code) { return code == BLACK_PAWN; }
constexpr bool IsWhitePawnFigure(uint8_t code) { return (code & ~FIGURE_BLOCKED) == WHITE_PAWN; }
// A figure of one colour and type, whatever marks it carries (a marked queen is a queen).
constexpr bool IsWhiteFigureOfType(uint8_t code, uint8_t type)
{
    return (code & (FIGURE_WHITE | FIGURE_BLACK)) == FIGURE_WHITE && (code & FIGURE_TYPE_MASK) == type;
}
constexpr bool IsBlackFigureOfType(uint8_t code, uint8_t type)
{
    return (code & (FIGURE_WHITE | FIGURE_BLACK)) == FIGURE_BLACK && (code & FIGURE_TYPE_MASK) == type;
}
// A queen, rook, bishop or knight by its type, whatever marks it carries: kings and pawns are not.
constexpr bool IsOfficerType(uint8_t code)
{
    const uint8_t type = code & FIGURE_TYPE_MASK;
    return type == FIGURE_QUEEN || type == FIGURE_ROOK || type == FIGURE_BISHOP || type == FIGURE_KNIGHT;
}
constexpr bool IsWhiteOfficer(uint8_t code) { return (code & FIGURE_WHITE) && IsOfficerType(code); }
constexpr bool IsBlackOfficer(uint8_t code) { return (code & FIGURE_BLACK) && IsOfficerType(code); }
// The same by the exact codes: a marked figure is not one of them.
constexpr bool IsWhiteOfficerCode(uint8_t code)
{
    return code == WHITE_QUEEN || code == WHITE_ROOK || code == WHITE_BISHOP || code == WHITE_KNIGHT;
}
constexpr bool IsBlackOfficerCode(uint8_t code)
{
    return code == BLACK_QUEEN || code == BLACK_ROOK || code == BLACK_BISHOP || code == BLACK_KNIGHT;
}

// Indices into TChessboard::m_cFigureCounts: even white, odd black; kings are not counted.
constexpr int COUNT_WHITE_QUEENS = 0;
constexpr int COUNT_BLACK_QUEENS = 1;
constexpr int COUNT_WHITE_ROOKS = 2;
constexpr int COUNT_BLACK_ROOKS = 3;
constexpr int COUNT_WHITE_BISHOPS = 4;
constexpr int COUNT_BLACK_BISHOPS = 5;
constexpr int COUNT_WHITE_KNIGHTS = 6;
constexpr int COUNT_BLACK_KNIGHTS = 7;
constexpr int COUNT_WHITE_PAWNS = 8;
constexpr int COUNT_BLACK_PAWNS = 9;

// The count index of a figure code (any colour bit, blocked pawns included); -1 for kings,
// empty fields and codes that are no figure.
constexpr int FigureCountIndex(uint8_t code)
{
    const int colour = (code & FIGURE_BLACK) ? 1 : (code & FIGURE_WHITE) ? 0 : -1;
    if (colour < 0)
        return -1;
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_QUEEN: return COUNT_WHITE_QUEENS + colour;
    case FIGURE_ROOK: return COUNT_WHITE_ROOKS + colour;
    case FIGURE_BISHOP: return COUNT_WHITE_BISHOPS + colour;
    case FIGURE_KNIGHT: return COUNT_WHITE_KNIGHTS + colour;
    case FIGURE_PAWN: return COUNT_WHITE_PAWNS + colour;
    default: return -1;
    }
}

// Fields: file + 8 * rank, a1 = 0, h8 = 63.
constexpr bool IsOnBoard(int file, int rank) { return static_cast<unsigned>(file) < 8 && static_cast<unsigned>(rank) < 8; }
constexpr uint8_t FieldOf(int file, int rank) { return static_cast<uint8_t>(file + 8 * rank); }
constexpr int FileOf(int field) { return field & 7; }
constexpr int RankOf(int field) { return field >> 3; }
constexpr int FieldColour(int field) { return (field + (field >> 3)) & 1; }
// The answer of a field query that finds nothing, and the mark of a free field slot.
constexpr uint8_t NO_FIELD = 0xFF;

// One move; move lists are plain arrays of it.
struct TMove {
    uint8_t m_cFrom;
    uint8_t m_cTo;
    uint8_t m_cPromotion; // low 5 bits: promotion type; bits 5-7: list flags, not part of the identity
    uint8_t m_cValue;     // ordering score, answer count or en-passant mark; 127 = dropped entry
};
static_assert(sizeof(TMove) == 4);

constexpr uint8_t MOVE_DROPPED = 127;
constexpr uint8_t PROMOTION_FLAG_SORT_INDICATION = 0x80;
// On a Black reply: a deferred check the make-move routine arms on the new position.
constexpr uint8_t MOVE_FLAG_DEFERRED_CHECK = 0x20;
// On a Black reply the cut-off test let pass: it passed as a tolerated exception (shares the
// bit with the sort indication of White's lists).
constexpr uint8_t MOVE_FLAG_EXCEPTION = 0x80;
// In a problem's answer list: the entry is selected (in Black's defence analysis, the defence
// chosen for display; clear = a known refutation).
constexpr uint8_t PROMOTION_FLAG_ANSWER_SELECTED = 0x40;

constexpr bool AreMovesEqual(const TMove& a, const TMove& b)
{
    return a.m_cFrom == b.m_cFrom && a.m_cTo == b.m_cTo &&
           (a.m_cPromotion & FIGURE_TYPE_MASK) == (b.m_cPromotion & FIGURE_TYPE_MASK);
}

constexpr bool IsPassMove(const TMove& m) { return m.m_cFrom == m.m_cTo; }

// Move lists built on the stack hold at most this many moves.
constexpr int MAX_MOVES = 248;
