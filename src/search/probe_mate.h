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
