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

// Sets state and thread unless a stop is pending; false then.
bool SetEngineState(TChessProblem* problem, uint8_t state, int16_t thread);
// Sets state and thread when the state rises, or stays with thread -1 or the current thread.
bool RaiseEngineState(TChessProblem* problem, uint8_t state, int16_t thread);

// The engine's progress callback (node, text or null); null while no solve reports progress.
using TSearchProgressCallback = void (*)(TChessboard* board, const char* text);
extern std::atomic<TSearchProgressCallback> g_pProgressCallback;
// Installs the callback (the solving front end, before each solve); null removes it.
void SetSearchProgressCallback(TSearchProgressCallback callback);

// The searches' view of the engine-control fields: plain relaxed reads, re-read at every poll.
struct TEngineStateView {
    uint8_t m_cState;
    int16_t m_shThread;

    static TEngineStateView Read(const TChessProblem& problem)
    {
        return {problem.m_cSchedulerState.load(std::memory_order_relaxed),
                problem.m_shSchedulerThread.load(std::memory_order_relaxed)};
    }
    bool IsForThread(int16_t thread) const { return m_shThread == -1 || m_shThread == thread; }
};

// A new solve starts from SCHEDULER_RUN for all threads, whatever an earlier solve left.
void ResetEngineStateForSolve(TChessProblem* problem);
