// Plain walks along the rays from a field, for cross-checks of the board's attacker and mover
// lists, which end with the first slider of each ray in a fixed order.
#pragma once

#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <vector>

// The first man of each ray from target, kept when a slider of the side (bBlack) that moves
// along it: diagonals up-right, down-right, up-left, down-left, then lines down, up, left,
// right; a kind of ray is walked only when the side has a queen or a slider of that kind.
inline std::vector<int> FirstSlidersInRayOrder(const TChessboard& board, int target, bool bBlack)
{
    const uint8_t* fields = board.m_cFields;
    const uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    const int side = bBlack ? 1 : 0;
    const uint8_t* counts = board.m_cFigureCounts;
    std::vector<int> found;
    auto walk = [&](int d, uint8_t mask) {
        for (int n = RAY_LENGTH[target][d], s = target; n > 0; --n) {
            s += DIRECTION_OFFSET[d];
            if (!fields[s])
                continue;
            if ((fields[s] & mask) == mask)
                found.push_back(s);
            return;
        }
    };
    if (counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_BISHOPS + side])
        for (int d : {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_DOWN_LEFT})
            walk(d, colour | FIGURE_BISHOP);
    if (counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_ROOKS + side])
        for (int d : {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT})
            walk(d, colour | FIGURE_ROOK);
    return found;
}
