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

// The board castlings are judged against: the root of the board's search, or, for a board no
// search has taken up yet (a problem's start board gets its context with its first solve), the
// first board of its own line.
inline const TChessboard* CastlingRootOf(const TChessboard& board)
{
    if (board.m_pAnalysisContext)
        return board.m_pAnalysisContext->m_Pass.m_pRootBoard;
    const TChessboard* root = &board;
    while (root->m_pPrevious)
        root = root->m_pPrevious;
    return root;
}

// King and rook stand on their home fields on this board and on the reference board, and no
// move of the line ended on either field. The reference is `root`, the board's castling root
// when it is null.
inline bool AreCastlingFiguresAtHome(const TChessboard& board, uint8_t kingField, uint8_t rookField, uint8_t rookCode,
                                     const TChessboard* root = nullptr)
{
    if (!root)
        root = CastlingRootOf(board);
    const uint8_t king = static_cast<uint8_t>((rookCode & (FIGURE_WHITE | FIGURE_BLACK)) | FIGURE_KING);
    return root && board.m_cFields[rookField] == rookCode && root->m_cFields[rookField] == rookCode &&
           board.m_cFields[kingField] == king && root->m_cFields[kingField] == king && !HasLineMoveTo(&board, rookField, kingField);
}

// Castling from e1 / e8 as the king generators list it: figures at home, the fields between
// king and rook empty, the side not in check, the king's passage (f and g, or d and c) not
// attacked. The b-field need only be empty. The home fields are compared with `root`, the
// search's root board when it is null.
template <bool bBlack, bool bShort>
inline bool CanCastle(const TChessboard& board, const TChessboard* root = nullptr)
{
    constexpr uint8_t corner = bBlack ? 56 : 0; // a1 / a8
    constexpr int rank = bBlack ? 7 : 0;
    constexpr uint8_t rook = bBlack ? BLACK_ROOK : WHITE_ROOK;
    const uint8_t* fields = board.m_cFields;
    if ((bBlack ? board.m_cBlackKingCheck : board.m_cWhiteKingCheck) >= 0)
        return false;
    auto attacked = [&](int file) {
        if constexpr (bBlack)
            return board.IsFieldAttackedByWhite(file, rank);
        else
            return board.IsFieldAttackedByBlack(file, rank);
    };
    if constexpr (bShort)
        return fields[corner + 5] == 0 && fields[corner + 6] == 0 && AreCastlingFiguresAtHome(board, corner + 4, corner + 7, rook, root) &&
               !attacked(5) && !attacked(6);
    else
        return fields[corner + 3] == 0 && fields[corner + 2] == 0 && fields[corner + 1] == 0 &&
               AreCastlingFiguresAtHome(board, corner + 4, corner, rook, root) && !attacked(3) && !attacked(2);
}

// White's castling under the name its many callers use.
template <bool bShort>
inline bool CanWhiteCastle(const TChessboard& board)
{
    return CanCastle<false, bShort>(board);
}
