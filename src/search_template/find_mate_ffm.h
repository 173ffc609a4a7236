// The FindForcedMate mate search of the template, one instance per parameter tuple (declared
// with TChessboard): every instance the dispatchers, the root-move loops, the nodes and the
// heuristic probes call is compiled once in its kind's translation unit
// (find_mate_ffm_kind<K>.cpp) and declared here as an external instance.
#pragma once
#include "board/chessboard.h"
#include "platform/relaxed.h"
#include "problems/engine_state.h"

#include <cstdint>

template <uint8_t nKind, bool bLogMoves, int8_t nVerifyHeuristics, bool bUseTemporaryRegister,
          bool bLimitDepthAfterQueenMove, int16_t nQuickerMateDepth>
int8_t FindMateFFM(TChessboard* node, uint16_t shMoveBudget);

// Kinds 7-9 (and their root-move loops) hand a node right after White took a black queen to
// the kind-2 search: White's move two plies above took a black queen that was no promoted pawn
// (not asked within the first two plies), with the heuristics fallback on.
bool IsKindTwoSiblingSearchDue(const TChessboard& node);

// The engine poll before White move i of a node's list (or of a root-move loop's): POLL_GO_ON,
// POLL_NO_MATE (stopped, this thread stopped by its scheduler level, or below a skip request's
// ply) or POLL_MATE (one ply below it). A pause of this thread, or its scheduler level's hold,
// sleeps 10 ms per cycle; a skip request at the node's ply may reorder the list and step i back.
int PollEngineStateFFM(TChessboard* node, TMove* list, int count, int& i);
// The poll's test in the White loop: anything in force for the problem or held for the thread?
// With nothing pending a node makes no call, as the loop runs for every White move.
inline bool IsEnginePollDueFFM(const TChessboard& node)
{
    const uint64_t word = node.m_pProblem->Solving().m_nSchedulerStateAndThread.load(std::memory_order_relaxed);
    return static_cast<uint8_t>(word & 0xFF) != SCHEDULER_RUN ||
           RelaxedLoad(node.m_pAnalysisContext->m_Control.m_cThreadControl) != 0;
}

// The regular tuples, X(kind, log, VerifyHeuristics, register, queen clamp, depth): per kind
// every combination of moves log off and on, VerifyHeuristics -1, 0 and 1, register off and on,
// clamp off and on, quicker-mate depth 9 and 11 (what the dispatchers run), 48 in all. Each
// kind's list is its entry instances (entered by a root-move loop, a retry or a hand-over
// besides the workers) and its thread instances (entered only by workers and themselves).
//
// Every kind: the clamp on or the register off; only worker threads reach these.
#define VELMORA_FFM_WORKER_ONLY_SLOTS(X, K, LOG, VH)                                                        \
    X(K, LOG, VH, true, true, 9) X(K, LOG, VH, true, true, 11) X(K, LOG, VH, false, true, 9)                \
    X(K, LOG, VH, false, true, 11) X(K, LOG, VH, false, false, 9) X(K, LOG, VH, false, false, 11)
#define VELMORA_FFM_FOR_EACH_GROUP(G, X, K) \
    G(X, K, false, -1) G(X, K, false, 0) G(X, K, false, 1) G(X, K, true, -1) G(X, K, true, 0) G(X, K, true, 1)
// Kinds 0, 1, 4, 5, 6: the root-move loops enter register on, clamp off, depth 9.
#define VELMORA_FFM_ENTRY_AT_9(X, K, LOG, VH) X(K, LOG, VH, true, false, 9)
#define VELMORA_FFM_THREAD_BESIDE_9(X, K, LOG, VH) X(K, LOG, VH, true, false, 11) VELMORA_FFM_WORKER_ONLY_SLOTS(X, K, LOG, VH)
// Kinds 7, 8, 9: the root-move loops enter register on, clamp off, depth 11.
#define VELMORA_FFM_ENTRY_AT_11(X, K, LOG, VH) X(K, LOG, VH, true, false, 11)
#define VELMORA_FFM_THREAD_BESIDE_11(X, K, LOG, VH) X(K, LOG, VH, true, false, 9) VELMORA_FFM_WORKER_ONLY_SLOTS(X, K, LOG, VH)
// Kinds 2 and 3 also have depth-11 entry instances without moves log: the hand-over of kinds
// 7-9 and the depth -11 root nodes search with them (kind 3 as the retry of those).
#define VELMORA_FFM_ENTRY_KIND2_3(X, K)                                                                      \
    VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_ENTRY_AT_9, X, K)                                                 \
    X(K, false, -1, true, false, 11) X(K, false, 0, true, false, 11) X(K, false, 1, true, false, 11)
#define VELMORA_FFM_THREAD_KIND2_3(X, K)                                                                     \
    VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_WORKER_ONLY_SLOTS, X, K)                                          \
    X(K, true, -1, true, false, 11) X(K, true, 0, true, false, 11) X(K, true, 1, true, false, 11)

#define VELMORA_FFM_ENTRY_TUPLES_0(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_ENTRY_AT_9, X, 0)
#define VELMORA_FFM_ENTRY_TUPLES_1(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_ENTRY_AT_9, X, 1)
#define VELMORA_FFM_ENTRY_TUPLES_2(X) VELMORA_FFM_ENTRY_KIND2_3(X, 2)
#define VELMORA_FFM_ENTRY_TUPLES_3(X) VELMORA_FFM_ENTRY_KIND2_3(X, 3)
#define VELMORA_FFM_ENTRY_TUPLES_4(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_ENTRY_AT_9, X, 4)
#define VELMORA_FFM_ENTRY_TUPLES_5(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_ENTRY_AT_9, X, 5)
#define VELMORA_FFM_ENTRY_TUPLES_6(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_ENTRY_AT_9, X, 6)
#define VELMORA_FFM_ENTRY_TUPLES_7(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_ENTRY_AT_11, X, 7)
#define VELMORA_FFM_ENTRY_TUPLES_8(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_ENTRY_AT_11, X, 8)
#define VELMORA_FFM_ENTRY_TUPLES_9(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_ENTRY_AT_11, X, 9)
#define VELMORA_FFM_THREAD_TUPLES_0(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_THREAD_BESIDE_9, X, 0)
#define VELMORA_FFM_THREAD_TUPLES_1(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_THREAD_BESIDE_9, X, 1)
#define VELMORA_FFM_THREAD_TUPLES_2(X) VELMORA_FFM_THREAD_KIND2_3(X, 2)
#define VELMORA_FFM_THREAD_TUPLES_3(X) VELMORA_FFM_THREAD_KIND2_3(X, 3)
#define VELMORA_FFM_THREAD_TUPLES_4(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_THREAD_BESIDE_9, X, 4)
#define VELMORA_FFM_THREAD_TUPLES_5(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_THREAD_BESIDE_9, X, 5)
#define VELMORA_FFM_THREAD_TUPLES_6(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_THREAD_BESIDE_9, X, 6)
#define VELMORA_FFM_THREAD_TUPLES_7(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_THREAD_BESIDE_11, X, 7)
#define VELMORA_FFM_THREAD_TUPLES_8(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_THREAD_BESIDE_11, X, 8)
#define VELMORA_FFM_THREAD_TUPLES_9(X) VELMORA_FFM_FOR_EACH_GROUP(VELMORA_FFM_THREAD_BESIDE_11, X, 9)

// K is a literal 0-9.
#define VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(X, K) VELMORA_FFM_ENTRY_TUPLES_##K(X)
#define VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(X, K) VELMORA_FFM_THREAD_TUPLES_##K(X)
#define VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, K) \
    VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(X, K) VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(X, K)
// The root nodes of the kind-2 search of kinds 7-9 (depth -11), one per VerifyHeuristics value:
// entry instances of kind 2 beside the regular tuples.
#define VELMORA_FOR_EACH_FFM_ROOT_KIND2_TUPLE(X) \
    X(2, false, -1, true, false, -11) X(2, false, 0, true, false, -11) X(2, false, 1, true, false, -11)
// The bounded probes of the special-heuristic tests: the blocked-figure probe (kind 3, depth 3),
// the save-queen probe (kind 0 with the queen clamp, depth 0) and its kind-3 retry. Their budgets
// (4 and 10 moves) stay far below the fan-out's, so they never split and have no launcher.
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
