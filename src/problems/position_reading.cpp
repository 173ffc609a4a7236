#include "problems/position_reading.h"

#include "board/chessboard.h"

namespace {

constexpr int FIELD_A1 = 0, FIELD_E1 = 4, FIELD_H1 = 7;

// By colour and type: a blocked pawn is still the pawn a reader of the position sees.
bool IsFigure(const TChessboard& board, int field, uint8_t code)
{
    return (board.m_cFields[field] & ~FIGURE_BLOCKED) == code;
}

// An en-passant capture that the line allows as the next move.
bool IsEnPassantPossible(const TChessboard& board)
{
    const TMove move = board.m_LastMove;
    const int from = move.m_cFrom, to = move.m_cTo;
    const bool bWhiteToMove = (board.m_shPliesLeft & 1) != 0;
    const int rank = bWhiteToMove ? 4 : 3; // the rank the double step ended on, from 0
    if (to / 8 != rank || from != (bWhiteToMove ? to + 16 : to - 16))
        return false;
    const uint8_t mover = bWhiteToMove ? FIGURE_BLACK + FIGURE_PAWN : FIGURE_WHITE + FIGURE_PAWN;
    const uint8_t capturer = bWhiteToMove ? FIGURE_WHITE + FIGURE_PAWN : FIGURE_BLACK + FIGURE_PAWN;
    if (!IsFigure(board, to, mover))
        return false;
    const int check = bWhiteToMove ? board.m_cWhiteKingCheck : board.m_cBlackKingCheck;
    if (check >= 0 && check != to)
        return false;
    return (to % 8 != 0 && IsFigure(board, to - 1, capturer)) || (to % 8 != 7 && IsFigure(board, to + 1, capturer));
}

// The castlings of one colour (2 the long one, 1 the short one) that the position suggests
// differ from those the line still allows.
bool DoCastlingsDiffer(const TChessboard& board, bool bWhite)
{
    const int base = bWhite ? 0 : 56;
    const uint8_t colour = bWhite ? FIGURE_WHITE : FIGURE_BLACK;
    const uint8_t king = colour + FIGURE_KING, rook = colour + FIGURE_ROOK;
    const int kingField = base + FIELD_E1, longRook = base + FIELD_A1, shortRook = base + FIELD_H1;
    if (!IsFigure(board, kingField, king) || (!IsFigure(board, longRook, rook) && !IsFigure(board, shortRook, rook)))
        return false;
    const int suggested = (IsFigure(board, longRook, rook) ? 2 : 0) + (IsFigure(board, shortRook, rook) ? 1 : 0);

    const TChessboard* start = &board;
    bool bToKing = false, bToLong = false, bToShort = false;
    for (const TChessboard* b = &board; b && b->m_pPrevious; b = b->m_pPrevious) {
        const int to = b->m_LastMove.m_cTo;
        bToKing |= to == kingField;
        bToLong |= to == longRook;
        bToShort |= to == shortRook;
        start = b->m_pPrevious;
    }
    int valid = 0;
    if (IsFigure(*start, kingField, king) && !bToKing) {
        if (IsFigure(board, longRook, rook) && IsFigure(*start, longRook, rook) && !bToLong)
            valid += 2;
        if (IsFigure(board, shortRook, rook) && IsFigure(*start, shortRook, rook) && !bToShort)
            valid += 1;
    }
    return suggested != valid;
}

} // namespace

bool CanPositionBeReadOtherwise(const TChessboard& board)
{
    if (!board.m_pPrevious)
        return false;
    if (IsEnPassantPossible(board))
        return true;
    return DoCastlingsDiffer(board, true) || DoCastlingsDiffer(board, false);
}
