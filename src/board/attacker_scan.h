// The attackers-of-field scan: one routine whose switches make the members of TChessboard that
// find or list the figures of one side able to take on a field.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// Entry marks of attacker lists.
constexpr uint8_t ATTACKER_PINNED = 64;
constexpr uint8_t ATTACKER_XRAY = 128;
constexpr uint8_t ATTACKER_FIELD_MASK = 63;

// bBlack: the scanning side. bFirst: stop at the first accepted figure and write its entry to
// out[0] (result 1, or 0 with out untouched); otherwise write the list to out and return its
// length. bKingFirst: the own king, when next to the field, leads. bFlagPins: pinned figures are
// marked +64 instead of left out. bXRay: figures behind another of the side on the same ray are
// reported +128.
template <bool bBlack, bool bFirst, bool bKingFirst, bool bFlagPins, bool bXRay>
uint8_t ScanAttackersOfField(const TChessboard& board, int file, int rank, uint8_t* out);
