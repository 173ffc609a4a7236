// The multithreaded solving pass: the root moves of a pass become tasks of one table, and a
// fixed pool of worker threads takes them one after another until none is left.
#pragma once

#include "board/chessboard.h"
#include "problems/multithreaded_chessboard.h"
#include "search/passes/solving_pass.h"
#include "search/search_support.h"
#include "search/threads/thread_status.h"

#include <atomic>
#include <cstdint>
#include <string>

// TSolvingPassWorker::m_nResult.
constexpr int32_t PASS_WORKER_RUNNING = 0;
constexpr int32_t PASS_WORKER_SOLVED = 1;  // found at least one solution (first-solution mode: one, then ended)
constexpr int32_t PASS_WORKER_NO_SOLUTION = 2;
constexpr int32_t PASS_WORKER_FAILED = 3;  // its search threw; m_sError says what

// Task states of the table (TPassRootTasks::m_vTaskStates, read as signed): -2 not taken yet,
// other negative values open (doubtful, repetition), 0 no mate, 1 mate.
constexpr int8_t TASK_NEW = -2;

// One worker thread of a pass, made and freed by the driver.
struct TSolvingPassWorker {
    TChessboard* m_pBoard = nullptr;       // its own copy of the pass root with a cloned context (owned)
    TMultithreadedChessboard* m_pRoot = nullptr;  // the start board of the problem
    TPassRootTasks* m_pTasks = nullptr;    // the task table of the pass
    uint64_t m_nIndex = 0;
    std::atomic<int32_t> m_nResult{PASS_WORKER_RUNNING};
    std::atomic<int8_t> m_cStatus{THREAD_STATUS_WAIT};
    TUniqueMoveVector<TMove> m_vSolutions; // in finding order, every push appends
    std::string m_sError;

    template <bool bLogMoves>
    bool RunTasks();
};

// The task table's steps, each under its lock. A worker at relaxation level `level` takes the
// open task of the lowest level not below its own, one no other worker holds unless
// bTwoWorkers: its level and worker count rise by one, workers gets the count. False when none.
bool TakePassTask(TPassRootTasks& tasks, uint8_t level, bool bTwoWorkers, size_t& k, uint8_t& taskLevel, uint8_t& workers);
// A worker that has caught up to `level`, without heuristics, gives back unsearched a task
// another worker holds now; the task is left at `level` at least. False when no other worker
// holds it: it stays with the caller, who must search it.
bool GivePassTaskBack(TPassRootTasks& tasks, size_t k, uint8_t level);
// Closes or re-opens a task with the worker's outcome; a task another worker has closed keeps
// its state and its worker count.
void SetTaskOutcome(TPassRootTasks& tasks, size_t k, int8_t state);

// Fills a fresh worker record: a copy of the board with a clone of its context, no solutions.
TSolvingPassWorker& CopyBoardForPass(TSolvingPassWorker& worker, const TChessboard& board);
// The worker thread procedure; returns 1.
uint32_t SolvingPassWorkerThreadProc(void* worker);

// One pass with t = board.m_shThreadCount workers (at most 64). Result: a proposal to run the
// pass again with another thread count (nothing was searched); a solution when the solutions
// were complete before any thread ran, or when a worker found one in all-solutions mode; no
// solution otherwise. The caller
// decides by the solution vector and the engine state. Throws ChessException when the pass
// cannot run its workers or a worker's search failed without a solution to show for it.
template <bool bLogMoves, bool bWindow>
TPassResult RunSolvingPassMultithreaded(TMultithreadedChessboard& board, uint16_t plies, TUniqueMoveVector<TMove>& solutions,
                                        bool bMayProposeThreads);

extern template TPassResult RunSolvingPassMultithreaded<false, false>(TMultithreadedChessboard&, uint16_t, TUniqueMoveVector<TMove>&, bool);
extern template TPassResult RunSolvingPassMultithreaded<true, false>(TMultithreadedChessboard&, uint16_t, TUniqueMoveVector<TMove>&, bool);
extern template TPassResult RunSolvingPassMultithreaded<false, true>(TMultithreadedChessboard&, uint16_t, TUniqueMoveVector<TMove>&, bool);
extern template TPassResult RunSolvingPassMultithreaded<true, true>(TMultithreadedChessboard&, uint16_t, TUniqueMoveVector<TMove>&, bool);

// How many of the White moves are legal and give check or threaten mate.
uint8_t CountForcingRootMoves(TChessboard& board, uint8_t count, const TMove* moves);
// Counts a relaxation key once per solve: the pass count grows by one for a new pair.
void AddPassHeuristicsKey(TChessProblem& problem, uint32_t specialHeuristics, uint32_t heuristicParams);
