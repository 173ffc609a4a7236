#pragma once
// The first step of the White king's shortest route to the black king over the fields the map
// opens (1 open, 0 closed); 255 when there is no route or the kings already stand side by side.
#include "board/chessboard.h"

inline uint8_t FirstWhiteKingRouteStep(const TChessboard& board, const int8_t* map)
{
    uint8_t route[64];
    const uint8_t length = board.FindKingRoute(board.m_cWhiteKingFile, board.m_cWhiteKingRank, board.m_cBlackKingFile,
                                               board.m_cBlackKingRank, map, route, 0, nullptr, 255);
    if (length == 255 || length < 2)
        return 255;
    return route[1];
}
