// Builds small test positions: "Ke1 Rh1 Pe5 ke8 pd5" (upper case White, lower case Black).
#pragma once

#include "board/chessboard.h"

#include <sstream>
#include <string>

inline void SetUpPosition(TChessboard& board, const std::string& pieces, uint16_t pliesLeft)
{
    static const std::string letters = "KQRBNP";
    static const uint8_t types[] = {FIGURE_KING, FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT, FIGURE_PAWN};
    for (uint8_t& f : board.m_cFields)
        f = 0;
    for (uint8_t& c : board.m_cFigureCounts)
        c = 0;
    // -1 means no king placed yet; the black king's values are read again after the pieces are
    // set, so this reset must come before the loop.
    board.m_cWhiteKingFile = board.m_cWhiteKingRank = board.m_cBlackKingFile = board.m_cBlackKingRank = -1;
    board.m_bWhiteFigureListsValid = 1;
    std::istringstream in(pieces);
    std::string item;
    while (in >> item) {
        const bool bWhite = item[0] >= 'A' && item[0] <= 'Z';
        // A lower-case letter is raised first: 'p' becomes 'P', index 5, FIGURE_PAWN. Both tables
        // must keep the same order.
        const size_t type = letters.find(static_cast<char>(bWhite ? item[0] : item[0] - 'a' + 'A'));
        const uint8_t field = FieldOf(item[1] - 'a', item[2] - '1');
        board.PlaceFigure(field, static_cast<uint8_t>((bWhite ? FIGURE_WHITE : FIGURE_BLACK) | types[type]));
    }
    board.m_shPliesLeft = board.m_shPliesAtRoot = pliesLeft;
    // No check is worked out from the pieces; a position with a king in check needs these set
    // afterwards.
    board.m_cWhiteKingCheck = board.m_cBlackKingCheck = -1;
    static const int edge[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    if (board.m_cBlackKingFile >= 0) {
        const int d = std::min(edge[board.m_cBlackKingFile], edge[board.m_cBlackKingRank]);
        // Bits 3 and 4 take the black king's distance to the nearest edge: e8 gives min(3, 0) = 0,
        // d5 gives 3, stored as 0x18.
        board.m_shState = static_cast<uint16_t>((board.m_shState & ~0x18) | (d << 3));
    }
}

constexpr uint8_t F(const char* name) { return FieldOf(name[0] - 'a', name[1] - '1'); }

inline TMove Mv(const char* from, const char* to, uint8_t promotion = 0)
{
    return TMove{F(from), F(to), promotion, 0};
}
