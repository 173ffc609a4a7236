// The FindForcedMate multithreading level: the parameter block of one worker of a split
// FindMateFFM node, its container, the worker thread procedure and the dispatchers that pick
// the FindMateFFM instance the worker runs from the six parameters in its block.
#pragma once

#include "board/chessboard.h"
#include "platform/threads.h"
#include "search/threads/multithreading_level.h"
#include "search/threads/thread_status.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

struct TMultithreadingLevelParams {
    TChessboard* m_pOwnBoard = nullptr;   // owns the worker's cloned context
    TChessboard* m_pStartBoard = nullptr; // the copy of the split node in the clone's stack
    int8_t m_cResult = WORKER_RESULT_NONE;
    uint16_t m_shRepetitionPly = 0;
    std::atomic<int8_t> m_cStatus{THREAD_STATUS_WAIT};
    uint32_t m_nThreadId = 0;
    CSearchThread* m_hThread = nullptr;
    int32_t m_nThreadNumber = -1;
    uint8_t m_cMoveCount = 0;
    TMove* m_pMoves = nullptr;
    // The template parameters of the instance that split; the worker runs the same family.
    bool m_bLogMoves = false;
    int16_t m_shLookForQuickerMateDepth = -9;
    bool m_bUseTemporaryRegister = true;
    uint8_t m_cFindForcedMateKind = 0;
    int8_t m_cVerifyHeuristics = -1;
    bool m_bLimitDepthAfterQueenMove = false;
    std::string m_sError; // what failed, with WORKER_RESULT_FAILED

    TMultithreadingLevelParams() = default;
    TMultithreadingLevelParams(const TMultithreadingLevelParams&) = delete;
    TMultithreadingLevelParams& operator=(const TMultithreadingLevelParams&) = delete;
    // Waits for the thread, closes it and deletes the own board with its context.
    ~TMultithreadingLevelParams();
};

// One block per worker; blocks never move while the container grows or shrinks at its back.
using TMultithreadingLevelParamsDeque = std::deque<TMultithreadingLevelParams>;

// The worker thread procedure; returns 1. A block whose parameters no instance serves, or whose
// search throws, ends with WORKER_RESULT_FAILED and the reason in m_sError, never with a result
// the launcher could take for "no mate".
uint32_t FindMateMultithreadingLevelThreadProcFFM(void* block);

// The dispatcher of one kind, VerifyHeuristics value and moves-log flag: runs the instance the
// block's register flag, queen clamp and quicker-mate depth (9 or 11) select, with the move
// budget no search exhausts. Throws std::runtime_error for another depth, -11 of the kind-2 root
// node included: a split of that node fails and the node searches its moves itself.
template <uint8_t nKind, int8_t nVerifyHeuristics, bool bLogMoves>
int8_t DispatchMultithreadingLevelFFM(TMultithreadingLevelParams* block);

// The six template parameters of a FindMateFFM instance.
struct TFindMateFFMTuple {
    uint8_t m_cFindForcedMateKind;
    bool m_bLogMoves;
    int8_t m_cVerifyHeuristics;
    bool m_bUseTemporaryRegister;
    bool m_bLimitDepthAfterQueenMove;
    int16_t m_shLookForQuickerMateDepth;
    bool operator==(const TFindMateFFMTuple&) const = default;
};

// The FindMateFFM instance a worker of this block runs, chosen by the very tests the thread
// procedure and the dispatchers make; throws std::runtime_error with their text for a block no
// instance serves (the kind first, then VerifyHeuristics, then the depth).
TFindMateFFMTuple SelectFindMateFFMInstance(const TMultithreadingLevelParams& block);

constexpr uint16_t FFM_UNLIMITED_BUDGET = 0x7FFF;
