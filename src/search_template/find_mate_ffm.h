// The FindForcedMate mate search of the template, one instance per parameter tuple (declared
// with TChessboard); the dispatchers of the multithreading levels instantiate it.
#pragma once
#include "board/chessboard.h"
#include "search/find_mate.h"

// STAND-IN: the FindForcedMate search restricts White to the forcing moves of its kind within
// the budget; until it is built each instance runs the plain mate search on the node, whose
// mates are real and whose "no mate" is no weaker than a forced-mate search's.
template <uint8_t nKind, bool bLogMoves, int8_t nVerifyHeuristics, bool bUseTemporaryRegister,
          bool bLimitDepthAfterQueenMove, int16_t nQuickerMateDepth>
int8_t FindMateFFM(TChessboard* node, uint16_t)
{
    return FindMate<bLogMoves>(node, bUseTemporaryRegister);
}
