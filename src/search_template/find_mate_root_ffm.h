// The FindForcedMate root-move loops: one per kind (0-9), VerifyHeuristics value (1, 0, -1) and
// moves-log flavour, and the selector that picks the loop of a pass (declared with TChessboard).
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// Does the root move of the root board's context (m_FFMRootMove) force mate under the kind's
// candidate moves within the plies left? 1 mate; 0 not, not in the kind's root list, or
// stopped; a skip request one ply above the root gives 1. The budget is not read: the plies
// left govern.
template <uint8_t nKind, int8_t nVerifyHeuristics, bool bLogMoves>
uint8_t FindMateRootFFM(TChessboard* root, uint16_t budget);

using TFindMateRootFFM = uint8_t (*)(TChessboard* root, uint16_t budget);

// The loop the selector runs for the context: VerifyHeuristics 1 with "FFM with other
// heuristics" set to "Yes", a preliminary edge pass or a custom set-up, else -1 for "Partially"
// (any value but 0) and 0 for "No"; the kind picks the row. Null for a kind above 9.
template <bool bLogMoves>
TFindMateRootFFM GetFindMateRootFFM(const TAnalysisContext& context);

// The budget the selector hands to the loop.
constexpr uint16_t ROOT_FFM_BUDGET = 0x7FFF;

#define VELMORA_ROOT_FFM_KINDS(X, vh, log)                                                                             \
    X(0, vh, log) X(1, vh, log) X(2, vh, log) X(3, vh, log) X(4, vh, log) X(5, vh, log) X(6, vh, log) X(7, vh, log)   \
        X(8, vh, log) X(9, vh, log)
#define VELMORA_ROOT_FFM_COPIES(X, log)                                                                                \
    VELMORA_ROOT_FFM_KINDS(X, 1, log) VELMORA_ROOT_FFM_KINDS(X, 0, log) VELMORA_ROOT_FFM_KINDS(X, -1, log)

#define VELMORA_ROOT_FFM_EXTERN(kind, vh, log) extern template uint8_t FindMateRootFFM<kind, vh, log>(TChessboard*, uint16_t);
VELMORA_ROOT_FFM_COPIES(VELMORA_ROOT_FFM_EXTERN, false)
VELMORA_ROOT_FFM_COPIES(VELMORA_ROOT_FFM_EXTERN, true)
#undef VELMORA_ROOT_FFM_EXTERN
