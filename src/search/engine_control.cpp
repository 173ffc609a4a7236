#include "search/engine_control.h"

#include <thread>

std::atomic<TSearchProgressCallback> g_pProgressCallback{nullptr};

void SetSearchProgressCallback(TSearchProgressCallback callback)
{
    g_pProgressCallback.store(callback);
}

namespace {

// The problem's byte spin lock: a busy wait on an atomic exchange.
class TSchedulerLockGuard {
public:
    explicit TSchedulerLockGuard(TChessProblem* problem) : m_pProblem(problem)
    {
        while (m_pProblem->m_cSchedulerLock.exchange(1, std::memory_order_acquire) != 0)
            std::this_thread::yield();
    }
    ~TSchedulerLockGuard() { m_pProblem->m_cSchedulerLock.store(0, std::memory_order_release); }
    TSchedulerLockGuard(const TSchedulerLockGuard&) = delete;
    TSchedulerLockGuard& operator=(const TSchedulerLockGuard&) = delete;

private:
    TChessProblem* m_pProblem;
};

void StoreState(TChessProblem* problem, uint8_t state, int16_t thread)
{
    problem->m_shSchedulerThread.store(thread, std::memory_order_relaxed);
    problem->m_cSchedulerState.store(state, std::memory_order_relaxed);
}

} // namespace

bool SetEngineState(TChessProblem* problem, uint8_t state, int16_t thread)
{
    TSchedulerLockGuard guard(problem);
    if (problem->m_cSchedulerState.load(std::memory_order_relaxed) > SCHEDULER_SWITCH)
        return false;
    StoreState(problem, state, thread);
    return true;
}

bool RaiseEngineState(TChessProblem* problem, uint8_t state, int16_t thread)
{
    TSchedulerLockGuard guard(problem);
    const uint8_t current = problem->m_cSchedulerState.load(std::memory_order_relaxed);
    const int16_t currentThread = problem->m_shSchedulerThread.load(std::memory_order_relaxed);
    if (state > current || (state == current && (thread == -1 || thread == currentThread))) {
        StoreState(problem, state, thread);
        return true;
    }
    return false;
}

void ResetEngineStateForSolve(TChessProblem* problem)
{
    TSchedulerLockGuard guard(problem);
    StoreState(problem, SCHEDULER_RUN, -1);
}
