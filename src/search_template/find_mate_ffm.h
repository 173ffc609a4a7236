// The FindForcedMate mate search of the template, one instance per parameter tuple (declared
// with TChessboard): every instance the dispatchers, the root-move loops, the nodes and the
// heuristic probes call is compiled once in its kind's translation unit
// (find_mate_ffm_kind<K>.cpp) and declared here as an external instance.
#pragma once
#include "board/chessboard.h"

#include <cstdint>

template <uint8_t nKind, bool bLogMoves, int8_t nVerifyHeuristics, bool bUseTemporaryRegister,
          bool bLimitDepthAfterQueenMove, int16_t nQuickerMateDepth>
int8_t FindMateFFM(TChessboard* node, uint16_t shMoveBudget);

// Kinds 7-9 (and their root-move loops) hand a node right after White took a black queen to
// the kind-2 search: White's move two plies above took a black queen that was no promoted pawn
// (not asked within the first two plies), with the heuristics fallback on.
bool IsKindTwoSiblingSearchDue(const TChessboard& node);

// The regular tuples of one kind, X(kind, log, VerifyHeuristics, register, queen clamp, depth):
// moves log off and on, VerifyHeuristics -1, 0 and 1, register off and on, clamp off and on,
// quicker-mate depth 9 and 11 (what the dispatchers run).
#define VELMORA_FFM_TUPLES_DEPTH(X, K, LOG, VH, REG, CLAMP) X(K, LOG, VH, REG, CLAMP, 9) X(K, LOG, VH, REG, CLAMP, 11)
#define VELMORA_FFM_TUPLES_CLAMP(X, K, LOG, VH, REG) \
    VELMORA_FFM_TUPLES_DEPTH(X, K, LOG, VH, REG, false) VELMORA_FFM_TUPLES_DEPTH(X, K, LOG, VH, REG, true)
#define VELMORA_FFM_TUPLES_REG(X, K, LOG, VH) \
    VELMORA_FFM_TUPLES_CLAMP(X, K, LOG, VH, false) VELMORA_FFM_TUPLES_CLAMP(X, K, LOG, VH, true)
#define VELMORA_FFM_TUPLES_VH(X, K, LOG) \
    VELMORA_FFM_TUPLES_REG(X, K, LOG, -1) VELMORA_FFM_TUPLES_REG(X, K, LOG, 0) VELMORA_FFM_TUPLES_REG(X, K, LOG, 1)
#define VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND_LOG(X, K, LOG) VELMORA_FFM_TUPLES_VH(X, K, LOG)
#define VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, K) \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND_LOG(X, K, false) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND_LOG(X, K, true)
// The root nodes of the kind-2 search of kinds 7-9 (depth -11), one per VerifyHeuristics value.
#define VELMORA_FOR_EACH_FFM_ROOT_KIND2_TUPLE(X) \
    X(2, false, -1, true, false, -11) X(2, false, 0, true, false, -11) X(2, false, 1, true, false, -11)
// The bounded probes of the special-heuristic tests: the blocked-figure probe (kind 3, depth 3),
// the save-queen probe (kind 0 with the queen clamp, depth 0) and its kind-3 retry.
#define VELMORA_FOR_EACH_FFM_PROBE_TUPLE(X) \
    X(3, false, 0, true, false, 3) X(0, false, 0, true, true, 0) X(3, false, 0, true, true, 0)
#define VELMORA_FOR_EACH_FFM_TUPLE(X)                                                                            \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 0) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 1)                            \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 2) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 3)                            \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 4) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 5)                            \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 6) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 7)                            \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 8) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 9)                            \
    VELMORA_FOR_EACH_FFM_ROOT_KIND2_TUPLE(X) VELMORA_FOR_EACH_FFM_PROBE_TUPLE(X)

#define VELMORA_FFM_EXTERN(K, LOG, VH, REG, CLAMP, DEPTH) \
    extern template int8_t FindMateFFM<K, LOG, VH, REG, CLAMP, DEPTH>(TChessboard*, uint16_t);
VELMORA_FOR_EACH_FFM_TUPLE(VELMORA_FFM_EXTERN)
#undef VELMORA_FFM_EXTERN
