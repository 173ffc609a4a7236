// Whether a black figure that moved to a field may stay there: no white figure attacks it, or
// only the white king next to it while Black guards the field.
#pragma once

#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstdint>

// The rule counts the entries of ListWhiteAttackersWithPinFlags: none, or one with the king next
// to the field and a black guard. That list has the king first when it stands next to the field,
// and an x-ray entry only behind a direct attacker, so a single entry beside the king is the king
// alone. Both answers therefore need "no white attacker but the king", which a first-found scan
// gives without listing or judging pins (a pinned attacker still counts). The white king stands
// on the board and not on the field.
inline bool IsMovedBlackFigureSafe(const TChessboard& board, int field)
{
    const int file = FileOf(field), rank = RankOf(field);
    uint8_t found;
    if (board.FindWhiteAttackerOfFieldWithPinFlag(file, rank, &found))
        return false;
    return KingDistance(board.WhiteKingField(), field) != 1 || board.FindBlackAttackerOfFieldInclKingWithPinFlag(file, rank, &found);
}
