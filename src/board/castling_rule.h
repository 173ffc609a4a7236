// Castling rights are not stored: they follow from the root board of the search and from the
// moves of the line that led to a board.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"

#include <cstdint>

// True when a board of the line back to (not including) its first board was reached by a
// move ending on a or b: the king or the rook left its home field at some point.
inline bool HasLineMoveTo(const TChessboard* board, uint8_t a, uint8_t b)
{
    for (; board->m_pPrevious; board = board->m_pPrevious)
        if (board->m_LastMove.m_cTo == a || board->m_LastMove.m_cTo == b)
            return true;
    return false;
}

// King and rook stand on their home fields on this board and on the root board, and no move of
// the line ended on either field.
inline bool AreCastlingFiguresAtHome(const TChessboard& board, uint8_t kingField, uint8_t rookField, uint8_t rookCode)
{
    if (!board.m_pAnalysisContext)
        return false;
    const TChessboard* root = board.m_pAnalysisContext->m_pRootBoard;
    return root && board.m_cFields[rookField] == rookCode && root->m_cFields[rookField] == rookCode &&
           root->m_cFields[kingField] == board.m_cFields[kingField] && !HasLineMoveTo(&board, rookField, kingField);
}

// White castling from e1 as the king generators list it: figures at home, the fields between
// king and rook empty, White not in check, the king's passage (f1 g1, or d1 c1) not attacked.
// b1 need only be empty.
template <bool bShort>
inline bool CanWhiteCastle(const TChessboard& board)
{
    const uint8_t* fields = board.m_cFields;
    if (board.m_cWhiteKingCheck >= 0)
        return false;
    if constexpr (bShort)
        return fields[5] == 0 && fields[6] == 0 && AreCastlingFiguresAtHome(board, 4, 7, WHITE_ROOK) &&
               !board.IsFieldAttackedByBlack(5, 0) && !board.IsFieldAttackedByBlack(6, 0);
    else
        return fields[3] == 0 && fields[2] == 0 && fields[1] == 0 && AreCastlingFiguresAtHome(board, 4, 0, WHITE_ROOK) &&
               !board.IsFieldAttackedByBlack(3, 0) && !board.IsFieldAttackedByBlack(2, 0);
}
