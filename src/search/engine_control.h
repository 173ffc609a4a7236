// Engine control: the state every search polls (stop, pause, skip) and the two ways to change
// it under the problem's byte spin lock.
#pragma once

#include "problems/chess_problem.h"

#include <atomic>
#include <cstdint>

class TChessboard;

constexpr uint8_t SCHEDULER_RUN = 0;
constexpr uint8_t SCHEDULER_WAIT = 1;   // pause
constexpr uint8_t SCHEDULER_SWITCH = 2; // skip request
constexpr uint8_t SCHEDULER_STOP = 3;

// The engine state and its target thread as the one word of TChessProblem.
constexpr uint64_t PackEngineState(uint8_t state, int32_t thread)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(thread)) << 32) | state;
}

// Sets state and thread unless a stop is pending; false then.
bool SetEngineState(TChessProblem* problem, uint8_t state, int32_t thread);
// Sets state and thread when the state rises, or stays with thread -1 or the current thread.
bool RaiseEngineState(TChessProblem* problem, uint8_t state, int32_t thread);
// Writes state and thread under the lock whatever is pending: for the writers that know what
// they overwrite (the stop of all threads, a fan-out level taking its thread-addressed stop back).
void WriteEngineState(TChessProblem* problem, uint8_t state, int32_t thread);
// Saves the current pair and writes a skip request (the user interface's skip command).
void WriteSkipRequest(TChessProblem* problem, int32_t thread, uint16_t ply, uint8_t reorder);

// The engine's byte spin lock, for writers that test and write under it themselves.
class TSchedulerLockGuard {
public:
    explicit TSchedulerLockGuard(TChessProblem* problem);
    ~TSchedulerLockGuard();
    TSchedulerLockGuard(const TSchedulerLockGuard&) = delete;
    TSchedulerLockGuard& operator=(const TSchedulerLockGuard&) = delete;

private:
    TChessProblem* m_pProblem;
};
// Stores the pair; the caller holds the lock.
void StoreEngineStateLocked(TChessProblem* problem, uint8_t state, int32_t thread);

// The engine's progress callback (node, text or null); null while no solve reports progress.
using TSearchProgressCallback = void (*)(TChessboard* board, const char* text);
extern std::atomic<TSearchProgressCallback> g_pProgressCallback;
// Installs the callback (the solving front end, before each solve); null removes it.
void SetSearchProgressCallback(TSearchProgressCallback callback);
// The solving-time limit in whole seconds, -1 none: the pass drivers stop their threads when it
// runs out, and so does the watchdog beside a main solve's passes.
extern std::atomic<int32_t> g_nSolvingTimeLimit;

// The searches' view of the engine-control fields: one relaxed read of the pair, re-read at
// every poll.
struct TEngineStateView {
    uint8_t m_cState;
    int32_t m_nThread;

    static TEngineStateView FromWord(uint64_t word)
    {
        return {static_cast<uint8_t>(word & 0xFF), static_cast<int32_t>(static_cast<uint32_t>(word >> 32))};
    }
    static TEngineStateView Read(const TChessProblem& problem)
    {
        return FromWord(problem.Solving().m_nSchedulerStateAndThread.load(std::memory_order_relaxed));
    }
    static TEngineStateView ReadSaved(const TChessProblem& problem)
    {
        return FromWord(problem.Solving().m_nNextSchedulerStateAndThread.load(std::memory_order_relaxed));
    }
    bool IsForThread(int32_t thread) const { return m_nThread == -1 || m_nThread == thread; }
    // A stop that ends the searches of this thread.
    bool StopsThread(int32_t thread) const { return m_cState >= SCHEDULER_STOP && IsForThread(thread); }
    bool IsStopOfAll() const { return m_cState >= SCHEDULER_STOP && m_nThread == -1; }
    bool IsPauseOfAll() const { return m_cState == SCHEDULER_WAIT && m_nThread == -1; }
};

// A new solve starts from SCHEDULER_RUN for all threads, whatever an earlier solve left; with
// pfnIsPaused answering true (asked under the scheduler lock) it starts paused instead.
void ResetEngineStateForSolve(TChessProblem* problem, bool (*pfnIsPaused)(const TChessProblem&) = nullptr);
