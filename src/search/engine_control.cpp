/*
 * Changes the engine's state and thread, which the searches and the user interface share. The
 * setters hold the scheduler lock from the first look at the old pair to the write of the new one,
 * so a change by another holder of the lock cannot slip in between. NoteSearchThreadFailure turns
 * a lack of memory into a stop for every thread, and WaitForWorkerOrOwnStop sleeps until a worker
 * ends or a stop addressed to the caller appears.
 */
#include "search/engine_control.h"

#include "platform/threads.h"
#include "problems/chess_problem.h"

#include <cstring>
#include <exception>
#include <new>

// Load it once into a local and test that, as ReportProgressFFM does: the callback may be removed
// between two loads.
std::atomic<TSearchProgressCallback> g_pProgressCallback{nullptr};
std::atomic<int32_t> g_nSolvingTimeLimit{-1};

void SetSearchProgressCallback(TSearchProgressCallback callback)
{
    g_pProgressCallback.store(callback);
}

bool SetEngineState(TChessProblem* problem, uint8_t state, int32_t thread)
{
    TSchedulerLockGuard guard(problem);
    // States above SCHEDULER_SWITCH are stops; test and write share the lock, or a stop arriving
    // between them would be overwritten.
    if (TEngineStateView::Read(*problem).m_cState > SCHEDULER_SWITCH)
        return false;
    StoreEngineStateLocked(problem, state, thread);
    return true;
}

bool RaiseEngineState(TChessProblem* problem, uint8_t state, int32_t thread)
{
    TSchedulerLockGuard guard(problem);
    const TEngineStateView current = TEngineStateView::Read(*problem);
    // With the state unchanged and thread 2 current, 2 and -1 are accepted and 3 is refused. If -1
    // is current, a single thread is refused, so a request to all is not narrowed to one.
    if (state > current.m_cState || (state == current.m_cState && (thread == -1 || thread == current.m_nThread))) {
        StoreEngineStateLocked(problem, state, thread);
        return true;
    }
    return false;
}

void NoteSearchThreadFailure(TChessProblem& problem, std::string* reason) noexcept
{
    const char* text = "unknown error";
    bool bOutOfMemory = false;
    try {
        // Rethrows the exception the caller is handling, to sort it by type; outside a handler
        // this would end the program.
        throw;
    } catch (const std::bad_alloc&) {
        text = TEXT_CANNOT_ALLOCATE_MEMORY;
        bOutOfMemory = true;
    } catch (const std::exception& e) {
        // The analysis context reports a position stack it could not have in these words.
        text = e.what();
        bOutOfMemory = std::strcmp(text, TEXT_CANNOT_ALLOCATE_MEMORY) == 0;
    } catch (...) {
    }
    if (bOutOfMemory) {
        problem.m_bOutOfMemory.store(1);
        WriteEngineState(&problem, SCHEDULER_STOP, -1);
    }
    if (reason) {
        // Copying the text may itself run out of memory, and an exception leaving a noexcept
        // function would end the program.
        try {
            *reason = text;
        } catch (...) {
        }
    }
}

void ResetEngineStateForSolve(TChessProblem* problem, bool (*pfnIsPaused)(const TChessProblem&))
{
    TSchedulerLockGuard guard(problem);
    // Asked under the lock: a pause written after the answer is not overwritten by the reset.
    const bool bPaused = pfnIsPaused && pfnIsPaused(*problem);
    // Stored even when null, which removes the function an earlier solve left. The function is
    // called with the spin lock held, so it must not take that lock itself.
    problem->Solving().m_pfnIsPauseRequested.store(pfnIsPaused, std::memory_order_relaxed);
    StoreEngineStateLocked(problem, bPaused ? SCHEDULER_WAIT : SCHEDULER_RUN, -1);
}

void WriteSkipRequest(TChessProblem* problem, int32_t thread, uint16_t ply, uint8_t reorder)
{
    TSchedulerLockGuard guard(problem);
    // The current pair must be saved before StoreEngineStateLocked replaces it; ply and reorder
    // are filled in ahead of the switch state that announces them.
    problem->Solving().m_nNextSchedulerStateAndThread.store(problem->Solving().m_nSchedulerStateAndThread.load(std::memory_order_relaxed),
                                                  std::memory_order_relaxed);
    problem->Solving().m_shSchedulerPly.store(ply, std::memory_order_relaxed);
    problem->Solving().m_cSchedulerReorder.store(reorder, std::memory_order_relaxed);
    StoreEngineStateLocked(problem, SCHEDULER_SWITCH, thread);
}

namespace {

struct TOwnStopWatch {
    const TChessProblem* m_pProblem;
    int32_t m_nSelf;
};

bool HasOwnStopCome(const void* context)
{
    const TOwnStopWatch& watch = *static_cast<const TOwnStopWatch*>(context);
    const TEngineStateView v = TEngineStateView::Read(*watch.m_pProblem);
    // A stop addressed to another thread does not count, nor does one for -1 unless m_nSelf is -1.
    return v.m_cState >= SCHEDULER_STOP && v.m_nThread == watch.m_nSelf;
}

// Only a look of its own: every writer of a thread-addressed stop wakes the wait at once.
constexpr uint32_t OWN_STOP_LOOK_MS = 50;

} // namespace

int WaitForWorkerOrOwnStop(const TChessProblem& problem, int32_t self, CSearchThread* const* threads, size_t count)
{
    // Lives on this stack frame, which is enough because the wait that uses it ends before the
    // function returns.
    const TOwnStopWatch watch{&problem, self};
    return WaitForAnySearchThreadWatching(threads, count, OWN_STOP_LOOK_MS, EngineStopWatchKey(&problem, self),
                                          HasOwnStopCome, &watch);
}
