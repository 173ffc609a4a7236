// The FindMate multithreading level: a White node of the upper levels deals its moves to
// worker threads, each of which searches a private copy of the node restricted to its moves;
// their results are combined into the node's result.
#pragma once

#include "board/chessboard.h"
#include "platform/threads.h"
#include "search/threads/thread_status.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

// The result of a worker whose search failed (an exception): not a search result, so the node
// that split cannot take it for "no mate".
constexpr int8_t WORKER_RESULT_FAILED = -100;
// No result yet (a fresh or cancelled slot).
constexpr int8_t WORKER_RESULT_NONE = -2;

// The slot of one worker.
struct TFindMateMultithreadingLevelParams {
    TChessboard* m_pOwnBoard = nullptr;   // owns the worker's cloned context
    TChessboard* m_pStartBoard = nullptr; // the copy of the split node in the clone's position stack
    int8_t m_cResult = WORKER_RESULT_NONE;
    std::atomic<uint16_t> m_shRepetitionPly{0};
    std::atomic<int8_t> m_cStatus{THREAD_STATUS_WAIT};
    uint32_t m_nThreadId = 0;
    CSearchThread* m_hThread = nullptr;
    bool m_bLogMoves = false;
    int32_t m_nFindMateVariant = 0;
    int32_t m_nThreadNumber = -1;
    uint8_t m_cMoveCount = 0;
    TMove* m_pMoves = nullptr;            // the worker's slice of the pool's dealt moves
    std::string m_sError;                 // what failed, with WORKER_RESULT_FAILED

    TFindMateMultithreadingLevelParams() = default;
    TFindMateMultithreadingLevelParams(const TFindMateMultithreadingLevelParams&) = delete;
    TFindMateMultithreadingLevelParams& operator=(const TFindMateMultithreadingLevelParams&) = delete;
    // Waits for the thread (the pool never leaves a running one behind), closes it and deletes
    // the own board with its context.
    ~TFindMateMultithreadingLevelParams();
};

// The slots of one pool call: elements never move while the container grows, because each
// worker holds a pointer to its slot.
using TFindMateMultithreadingLevelParamsDeque = std::deque<TFindMateMultithreadingLevelParams>;

// Splits the node's n moves over worker threads running FindMate variant nVariant (with the
// moves log when bLogMoves) with the temporary register. The node must lie in its context's
// position stack. RESULT_MATE, RESULT_NO_MATE, RESULT_DOUBTFUL, RESULT_REPETITION (the combined
// ply stored at the entry below the node's plies), or RESULT_NOT_SPLIT when the workers could
// not be set up or one of them failed: the caller then searches the node itself.
template <int nVariant, bool bLogMoves>
int8_t StartMultithreadingLevel(TChessboard* node, uint8_t n, const TMove* moves);

// The stop protocol of a pool, on the slots of its running workers. After a mate, the other
// workers are stopped one at a time with a stop addressed to each; OwnStop when a stop for the
// pool's own thread came first (it is then passed down), StopOfAll when all threads stop.
enum class TStopOutcome { Done, OwnStop, StopOfAll };
TStopOutcome StopWorkersAfterMate(TChessProblem& P, int32_t self, TFindMateMultithreadingLevelParamsDeque& slots);
// A stop addressed to the pool's thread self: passed down to every running worker in turn, then
// addressed back to self, whose own search ends on it.
void PassStopDown(TChessProblem& P, int32_t self, TFindMateMultithreadingLevelParamsDeque& slots);

// The worker thread procedure; returns 1.
uint32_t FindMateMultithreadingLevelThreadProc(void* slot);

// Deals n moves to w workers: move i to worker i mod w, at position i div w of its slice of
// ceil(n / w) entries. dealt gets w slices; sizes[k] the moves of slice k.
void DealMoves(const TMove* moves, int n, int w, TMove* dealt, uint8_t* sizes);
