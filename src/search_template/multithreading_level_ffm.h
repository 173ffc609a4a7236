// The fan-out launcher of the FindMateFFM search: a node of the upper plies deals its moves to
// up to 64 worker threads, each searching a private copy of the node restricted to its slice,
// supervises them (a stop addressed to the node's thread is handed down to them and back),
// combines their results and frees everything it made before it returns.
#pragma once

#include "board/chessboard.h"
#include "board/search_results.h"
#include "problems/chess_problem.h"
#include "search_template/ffm_level.h"
#include "search_template/find_mate_ffm.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int FAN_OUT_MAX_WORKERS = 64;

// The six values that tell one FindMateFFM instance from another; a launcher instance writes its
// own into every worker block, so its workers run the instance that split.
struct TFanOutTuple {
    bool m_bLogMoves;
    int16_t m_shLookForQuickerMateDepth;
    bool m_bUseTemporaryRegister;
    uint8_t m_cFindForcedMateKind;
    int8_t m_cVerifyHeuristics;
    bool m_bLimitDepthAfterQueenMove;
};

// The launcher body every instance shares. RESULT_MATE, RESULT_NO_MATE, RESULT_DOUBTFUL,
// RESULT_REPETITION (the smallest reported ply in the entry below the node's plies of its
// context's m_shRepetitionPlies, where the node's children report theirs), or RESULT_NOT_SPLIT
// when the workers could not be started or one of them failed: the caller then searches the node
// itself.
int8_t RunFanOutFFM(TChessboard* node, uint8_t count, const TMove* moves, const TFanOutTuple& tuple);

// The launcher of one FindMateFFM instance; the budget is not handed on (every worker starts
// with the unlimited one).
template <uint8_t nKind, bool bLogMoves, int8_t nVerifyHeuristics, bool bUseTemporaryRegister,
          bool bLimitDepthAfterQueenMove, int16_t nQuickerMateDepth>
int8_t StartMultithreadingLevelFFM(TChessboard* node, uint8_t count, const TMove* moves, uint16_t budget);

// ---- Steps of the launcher, for its tests ----

// Workers for a node of count moves: the node's fan-out width, at most count and 64.
int CountFanOutWorkers(const TChessboard& node, uint8_t count);

// The dealt moves of one split: worker k gets moves k, k + n, k + 2n ... of the list as one
// slice of at most ceil(count / n) entries. The table holds n x ceil(count / n) entries, so
// every slice fits whatever the count (up to 255) and the worker count (up to 64).
struct TFanOutDeal {
    std::vector<TMove> m_vDealt;
    uint8_t m_cCounts[FAN_OUT_MAX_WORKERS] = {};
    size_t m_nStride = 0;

    // Throws std::bad_alloc when the table cannot be had.
    void Deal(const TMove* moves, uint8_t count, int workers);
    const TMove* Slice(int worker) const { return m_vDealt.data() + static_cast<size_t>(worker) * m_nStride; }
};

// A result the combination takes as the answer of a worker's search; any other value (a failed
// search, no result at all) leaves the node unsplit.
bool IsWorkerAnswer(int8_t result);

// The running combination of the workers' results.
struct TFanOutCombination {
    int8_t m_cResult = RESULT_NO_MATE;
    uint16_t m_shSmallestRepetitionPly = 0xFFFF; // none yet
    bool m_bFailed = false;                      // a worker's search failed: its moves count as unsearched
    std::string m_sError;

    // Takes in the worker of slot s that the wait saw ending; true for a mate (its own, or one
    // another finished worker already holds), which ends the split.
    bool Collect(TMultithreadingLevelParamsDeque& slots, size_t s);
    // After every worker has left THREAD_STATUS_RUN: the node's result, RESULT_NOT_SPLIT when a
    // worker failed or gave no result and none found a mate.
    int8_t Final(TMultithreadingLevelParamsDeque& slots);
    // One worker's result into the running result (a mate aside); its repetition ply is taken by
    // the collection alone.
    void FoldResult(const TMultithreadingLevelParams& slot);
    // The ply a repetition hands on to the node's children entry: 0 when none was reported.
    uint16_t RepetitionPlyToHandOn() const { return m_shSmallestRepetitionPly == 0xFFFF ? 0 : m_shSmallestRepetitionPly; }
};

// How the stop of one worker ended.
enum class TFanOutRelay {
    Done,    // the worker has ended
    GaveUp,  // a stop for all threads is pending: no further worker is addressed
    OwnStop, // a stop addressed to the launcher's own thread arrived first
};

// A stop addressed to the node's thread: handed to every running worker in slot order, each
// time after the one before has ended, then addressed back to the node's thread; returns when
// every worker has left THREAD_STATUS_RUN. The level above posting it to the node's thread again
// meanwhile (it saw the stop move on) only hands it down once more.
void ForwardStopToWorkers(TChessProblem& problem, const TAnalysisContext& node, TMultithreadingLevelParamsDeque& slots);

// After a mate in slot `collected`: every other running worker is stopped in turn by a stop
// addressed to its thread; once it has ended the fields get back the user's latest request (a
// pause or skip request pending before the stop or given over it; a resume ends a pause), else
// SCHEDULER_RUN. OwnStop when a stop for the launcher's own thread came in meanwhile (the caller
// then forwards it).
TFanOutRelay StopOtherWorkersAfterMate(TChessProblem& problem, const TAnalysisContext& node,
                                       TMultithreadingLevelParamsDeque& slots, size_t collected);

// The 48 instances of kind 0, X(log, depth, register, VerifyHeuristics, queen clamp): moves log
// off and on, quicker-mate depth 9 or 11, temporary register off and on, VerifyHeuristics -1, 0
// or 1, the depth clamp after a queen move off and on.
#define VELMORA_FAN_OUT_KIND0_VH(X, LOG, DEPTH, REG, QUEEN) \
    X(LOG, DEPTH, REG, -1, QUEEN) X(LOG, DEPTH, REG, 0, QUEEN) X(LOG, DEPTH, REG, 1, QUEEN)
#define VELMORA_FAN_OUT_KIND0_LOG(X, LOG)                                                                      \
    VELMORA_FAN_OUT_KIND0_VH(X, LOG, 9, false, false) VELMORA_FAN_OUT_KIND0_VH(X, LOG, 9, false, true)         \
    VELMORA_FAN_OUT_KIND0_VH(X, LOG, 9, true, false) VELMORA_FAN_OUT_KIND0_VH(X, LOG, 9, true, true)           \
    VELMORA_FAN_OUT_KIND0_VH(X, LOG, 11, false, false) VELMORA_FAN_OUT_KIND0_VH(X, LOG, 11, false, true)       \
    VELMORA_FAN_OUT_KIND0_VH(X, LOG, 11, true, false) VELMORA_FAN_OUT_KIND0_VH(X, LOG, 11, true, true)
#define VELMORA_FOR_EACH_FAN_OUT_KIND0(X) VELMORA_FAN_OUT_KIND0_LOG(X, false) VELMORA_FAN_OUT_KIND0_LOG(X, true)

#define VELMORA_FAN_OUT_KIND0_EXTERN(LOG, DEPTH, REG, VH, QUEEN) \
    extern template int8_t StartMultithreadingLevelFFM<0, LOG, VH, REG, QUEEN, DEPTH>(TChessboard*, uint8_t, const TMove*, uint16_t);
VELMORA_FOR_EACH_FAN_OUT_KIND0(VELMORA_FAN_OUT_KIND0_EXTERN)
#undef VELMORA_FAN_OUT_KIND0_EXTERN

// The launchers of every other node that may split, X(kind, log, VerifyHeuristics, register,
// queen clamp, depth): the regular tuples of kinds 1-9 and the three root nodes of the kind-2
// search (depth -11, whose workers no dispatcher serves: such a split answers RESULT_NOT_SPLIT). The
// bounded heuristic probes (depths 0 and 3) never split and have none.
#define VELMORA_FOR_EACH_FAN_OUT_ABOVE_KIND0(X)                                                                 \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 1) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 2)                            \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 3) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 4)                            \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 5) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 6)                            \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 7) VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 8)                            \
    VELMORA_FOR_EACH_FFM_TUPLE_OF_KIND(X, 9) VELMORA_FOR_EACH_FFM_ROOT_KIND2_TUPLE(X)

#define VELMORA_FAN_OUT_EXTERN(K, LOG, VH, REG, CLAMP, DEPTH) \
    extern template int8_t StartMultithreadingLevelFFM<K, LOG, VH, REG, CLAMP, DEPTH>(TChessboard*, uint8_t, const TMove*, uint16_t);
VELMORA_FOR_EACH_FAN_OUT_ABOVE_KIND0(VELMORA_FAN_OUT_EXTERN)
#undef VELMORA_FAN_OUT_EXTERN
