// The precalculated no-move data of rook-and-pawn endings: the score bonus its answer gives a
// White king or pawn move, and the process-wide register that holds it.
#pragma once

#include <cstdint>

// The data file, relative to the program's data folder.
inline constexpr const char* NO_MOVE_DATA_FILE = "CustomPrecalc/P_no_move.precalc.lz4";

// The bonus s for a non-zero answer a of TChessboard::GetNoMoveMateDistance, n = a >> 1:
// (2240 - 80n) / 28 + 20; 100 for n = 0, 97 for n = 1, 20 for n = 28. Longer mates get the
// bonus of n = 28.
int16_t GetNoMoveDataBonus(uint16_t n);

// Lowers the combined value 4 x main + fine of a move by exactly s (the main score by the
// multiples of 16, the fine score by the rest; past 128 the main score by 32).
void LowerScoreByNoMoveDataBonus(int8_t& mainScore, uint8_t& fineScore, int16_t s);

// The loaded no-move data answer for the board (the register's raw value), or false when the
// data are not available; the first call loads them for the board's material (once per run).
bool LookUpNoMoveData(const class TChessboard& board, uint16_t& value);
