// Engine control: the ways the searches and the user interface change the engine state under
// the problem's byte spin lock, the progress callback and the solving-time limit.
#pragma once

#include "problems/engine_state.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class TChessboard;
class CSearchThread;

// Sets state and thread unless a stop is pending; false then.
bool SetEngineState(TChessProblem* problem, uint8_t state, int32_t thread);
// Sets state and thread when the state rises, or stays with thread -1 or the current thread.
bool RaiseEngineState(TChessProblem* problem, uint8_t state, int32_t thread);
// Saves the current pair and writes a skip request (the user interface's skip command).
void WriteSkipRequest(TChessProblem* problem, int32_t thread, uint16_t ply, uint8_t reorder);

// The engine's one progress callback (node, or a null board and the key of a worker that has
// gone); null while no solve reports progress. Every search reports through it, a board
// without a problem too.
extern std::atomic<TSearchProgressCallback> g_pProgressCallback;
// Installs the callback (the solving front end, before each solve); null removes it.
void SetSearchProgressCallback(TSearchProgressCallback callback);

// The solving-time limit in whole seconds, -1 none: the pass drivers stop their threads when it
// runs out, and so does the watchdog beside a main solve's passes.
extern std::atomic<int32_t> g_nSolvingTimeLimit;

// Waits until one of the threads has ended or a stop addressed to thread self may have come:
// the index of an ended thread, else WAIT_TIMED_OUT (the caller then reads the engine state).
// The wait sleeps; the stop's writer wakes it, and it looks again on its own now and then.
int WaitForWorkerOrOwnStop(const TChessProblem& problem, int32_t self, CSearchThread* const* threads, size_t count);

// The text of a solve that ran out of memory.
constexpr const char* TEXT_CANNOT_ALLOCATE_MEMORY = "Cannot allocate memory";

// Called in the handler at the boundary of a search thread, for what its search threw. A lack
// of memory ends the whole solve: the thread's moves are left unsearched, and a search that
// took them up again would run short as well, so the problem is marked (m_bOutOfMemory) and
// every thread stopped; the solve then ends with that error. The reason goes to *reason when
// given and when there is memory to write it. Never throws.
void NoteSearchThreadFailure(TChessProblem& problem, std::string* reason) noexcept;

// A new solve starts from SCHEDULER_RUN for all threads, whatever an earlier solve left; with
// pfnIsPaused answering true (asked under the scheduler lock) it starts paused instead. The
// solve keeps pfnIsPaused (m_pfnIsPauseRequested) for the fan-outs that stop workers over a pause.
void ResetEngineStateForSolve(TChessProblem* problem, bool (*pfnIsPaused)(const TChessProblem&) = nullptr);
