// The mate-in-one walk as the tests compare it: the same walk without the flight pre-test, so
// that every candidate is probed, the flight pre-test's attack test, and the pawns it visits.
#pragma once

#include "board/chessboard.h"

#include <array>

// SearchWhiteMateInOne's answer and mating move, found by probing every candidate.
bool SearchWhiteMateInOneByEveryProbe(TChessboard& board, TMove* matingMove);

// The walk's flight test: whether White attacks the field, asked on the board's field bits
// (as TChessboard::IsFieldAttackedByWhite, a blocked pawn counted as a guard).
bool IsFieldAttackedByWhiteOnFieldBits(const TChessboard& board, int field);

// The fields from which a white pawn on these fields is tried by the walk for a check of its
// own against the black king on `king` (en passant aside): any other pawn is visited only when
// it screens a line.
uint64_t PawnFieldsThatMayCheckDirectly(const uint8_t* fields, int king);

// The white knights and bishops that the walk leaves out unless they screen a line: those with
// no check of their own against the black king (no checking jump, no crossing, off its diagonals).
uint64_t MinorFiguresWithoutChecks(const TChessboard& board);

// The fields onto which a white knight on `knight` jumps to check the black king on `king`, in the
// order the walk tries them, 0xFF after the last.
std::array<uint8_t, 2> KnightCheckTargets(int king, int knight);

// The same for a bishop's quiet checks off the king's diagonals (0xFE first for a bishop on them):
// the fields where its diagonals cross the king's, to be tried when the lines are open.
std::array<uint8_t, 2> BishopCheckCrossings(int king, int bishop);
