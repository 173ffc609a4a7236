// The repetition test of the mate searches: a position compared with the boards it was reached
// from, the problem's solving plies bounding how far back an occurrence counts.
#pragma once

#include "board/reversible_plies.h"

#include <cstdint>

// The test below for a child whose run of reversible moves (GetReversiblePlies) is 4 or more.
const TChessboard* FindRepeatedPositionInRun(const TChessboard& child, uint16_t reversible);

// The repetition test after a White move: the earlier board whose position the child repeats
// (same side to move, reversible moves in between), or null. Most children end their run
// within four moves: that test is made at the call.
inline const TChessboard* FindRepeatedPosition(const TChessboard& child)
{
    const uint16_t reversible = GetReversiblePlies(child);
    return reversible < 4 ? nullptr : FindRepeatedPositionInRun(child, reversible);
}

// Whether a found repetition counts at a node with p plies left (quick mode always).
bool IsRepetitionAccepted(const TChessboard& node, const TChessboard& child, const TChessboard& earlier);
