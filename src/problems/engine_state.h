// The engine state every search polls (stop, pause, skip): its words, the searches' view of it
// and the plain write under the problem's byte spin lock.
#pragma once

#include "problems/chess_problem.h"

#include <atomic>
#include <cstdint>

constexpr uint8_t SCHEDULER_RUN = 0;
constexpr uint8_t SCHEDULER_WAIT = 1;   // pause
constexpr uint8_t SCHEDULER_SWITCH = 2; // skip request
constexpr uint8_t SCHEDULER_STOP = 3;

// The engine state and its target thread as the one word of TChessProblem.
constexpr uint64_t PackEngineState(uint8_t state, int32_t thread)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(thread)) << 32) | state;
}

// Writes state and thread under the lock whatever is pending: for the writers that know what
// they overwrite (the stop of all threads, a fan-out level taking its thread-addressed stop back).
void WriteEngineState(TChessProblem* problem, uint8_t state, int32_t thread);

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
// Stores the pair; the caller holds the lock. A stop addressed to one thread wakes the waits
// that watch for it (EngineStopWatchKey).
void StoreEngineStateLocked(TChessProblem* problem, uint8_t state, int32_t thread);

// The key under which a thread that waits for its workers watches for a stop addressed to it
// (never 0; two pairs may share a key, which costs only a needless wake).
inline uint64_t EngineStopWatchKey(const TChessProblem* problem, int32_t thread)
{
    return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(problem)) << 16) ^ static_cast<uint32_t>(thread) ^
           (uint64_t{1} << 63);
}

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
