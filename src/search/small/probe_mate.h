// The probe search behind TChessboard::SearchMateByDeepening: a small, register-backed
// recursion that asks whether Black can be shown to escape within a few plies. It runs on the
// calling thread only, evaluates no candidates, logs nothing and counts no nodes.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// Probe codes. They run opposite to the search results; the reply filters return their
// negation.
constexpr uint8_t PROBE_NO_REFUTATION = 0; // White has a move after which Black shows no escape
constexpr uint8_t PROBE_DOUBTFUL = 1;      // refuted, but a heuristic cut or a register doubt was needed
constexpr uint8_t PROBE_NO_MATE = 2;       // refuted without any heuristic
constexpr uint8_t PROBE_INTERRUPTED = 3;   // stop or skip request, or a repetition reaching above the node

// White to move: is there a White move after which ProbeMateDefence(child, depth - 1) answers
// PROBE_NO_REFUTATION? Depth d probes d + 1 plies (depth 2: the last Black reply must be met by
// a mate in one). The node is left unchanged.
uint8_t ProbeMate(TChessboard* node, uint16_t depth);
// Black to move: the same codes for a Black node; PROBE_NO_REFUTATION when every reply is
// answered. Depth 0 or 1 is the last Black ply of the probe.
uint8_t ProbeMateDefence(TChessboard* node, uint16_t depth);

// The moves of every figure of one side (no check replies), figure by figure in field order,
// as long as the list has room: the move lists of the probe's nodes out of check.
template <bool bBlack>
int GenerateProbeFigureMoves(const TChessboard& node, TMove* list);

// Two white line figures of the ray's kind stand on the ray from the black king in the given
// direction (diagonal: bishop or queen; else rook or queen), whatever stands between them.
bool IsWhiteBatteryOnRayFromBlackKing(const TChessboard& node, int fileStep, int rankStep);
// White to move after a Black reply of the probe: 1 when the temporary register knows a mate
// within the plies left or (depth 6 and more) a short mate test finds one within them, 0 when
// the register knows no mate within them, else 254. Short tests run on a stack copy.
uint8_t ProbeRegisterOrShortMate(TChessboard& after, uint16_t depth);
