// Whether a variant move stored with a problem still fits the position it is replayed on.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"
#include "board/text.h"
#include "problems/variant.h"

#include <cstdlib>
#include <string>

// Runs from cheap tests to costlier ones: field range, figure named in the text, colours, pin,
// then the movement shape per figure. Knights return early; the others end at the empty-line test.
bool TChessboard::IsStoredMoveValid(const TVariantMove& stored) const
{
    const TMove& move = stored.m_Move;
    const int from = move.m_cFrom, to = move.m_cTo;
    if (from >= 64 || to >= 64 || from == to)
        return false;
    const std::string& text = stored.m_sText;
    uint8_t type = FIGURE_PAWN;
    // A letter or "-" in second place means the first character names the figure: "Qd1-d8" gives a
    // queen and "0-0" the king, while "e2-e4" has a digit there and stays a pawn move.
    if (text.size() >= 2 && (IsAsciiLetter(text[1]) || text[1] == '-')) {
        if (text[0] == '0')
            type = FIGURE_KING;
        else {
            // FigureLetterToType may throw on an unknown letter; that becomes a plain refusal.
            try {
                type = FigureLetterToType(text[0]);
            } catch (...) {
                return false;
            }
        }
    }

    const bool bWhite = IsWhiteToMove();
    const uint8_t colour = bWhite ? FIGURE_WHITE : FIGURE_BLACK;
    const uint8_t code = m_cFields[from];
    if (!(code & colour) || (m_cFields[to] & colour))
        return false;
    const uint8_t mover = code & FIGURE_TYPE_MASK;
    if (mover != FIGURE_KING && (bWhite ? IsFigureHeldByPin<false>(*this, from, to) : IsFigureHeldByPin<true>(*this, from, to)))
        return false;
    if ((code & type) != type)
        return false;

    // The move must be one the figure can make at all.
    const int df = std::abs(FileOf(to) - FileOf(from)), dr = RankOf(to) - RankOf(from);
    // The product is 2 only for a step of one by two, and a knight needs no empty line.
    if (mover == FIGURE_KNIGHT)
        return df * std::abs(dr) == 2;
    if (mover == FIGURE_KING) {
        const int homeRank = bWhite ? 0 : 7;
        const bool bCastlingShape = df == 2 && dr == 0 && FileOf(from) == 4 && RankOf(from) == homeRank;
        if ((df > 1 || std::abs(dr) > 1) && !bCastlingShape)
            return false;
    }
    if (mover == FIGURE_PAWN) {
        // The sign is turned for Black, so e7-e5 with dr -2 also counts as 2 ahead.
        const int ahead = bWhite ? dr : -dr;
        const int startRank = bWhite ? 1 : 6;
        if (!(ahead == 1 && df <= 1) && !(ahead == 2 && df == 0 && RankOf(from) == startRank))
            return false;
    }
    // A negative direction means the fields share no line. A queen needs no further shape test.
    const int direction = DirectionBetween(from, to);
    if (direction < 0)
        return false;
    if (mover == FIGURE_BISHOP && !IsDiagonalDirection(direction))
        return false;
    if (mover == FIGURE_ROOK && IsDiagonalDirection(direction))
        return false;
    // For a pawn's double step this covers the field it passes over.
    return IsLineEmptyBetween(m_cFields, from, to);
}
