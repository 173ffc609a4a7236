// What the registers already know about a position with Black to move: the precalculated data
// of the global register and the problem's temporary register classify Black's moves without a
// search, and a solving pass on a copy of the problem tells which special heuristics its start
// position gets.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"

#include <cstdint>

class TChessProblem;

// The 64 fields do not tell the whole position (an en-passant capture is open, or castling
// rights differ from what the fields show), or the one-colour mode is partly set: the registers
// are neither asked nor filled.
bool IsAmbiguousForRegisters(const TChessboard& board);

// 0 Black has a move after which there is no mate, n > 0 the longest mate after a Black move in
// plies, -1 not applicable or not every move known. The list starts with the best move.
int16_t ClassifyDefencesByGlobalRegister(TChessboard& board, TUniqueMoveVector<TMoveWithText>& list, bool bExact);
// 0 defences found (listed), 1 every move loses (the longest-resisting moves listed),
// 254 undecided.
uint8_t ClassifyDefencesByTemporaryRegister(TChessboard& board, TUniqueMoveVector<TMoveWithText>& list, bool bExact);
// The special heuristics one solving pass selects for the problem's start position; 0 on any
// error. The key-white-figure fields go to the caller's context when it has none.
uint32_t ProbeStartPositionHeuristics(const TChessProblem& problem, TAnalysisContext& context);

constexpr uint8_t CLASSIFY_UNDECIDED = 254;
