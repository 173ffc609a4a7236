#include "problems/engine_state.h"

#include "platform/threads.h"

TSchedulerLockGuard::TSchedulerLockGuard(TChessProblem* problem) : m_pProblem(problem)
{
    // Held for a test and a few stores: the exchange is tried again at once.
    while (m_pProblem->Solving().m_cSchedulerLock.exchange(1, std::memory_order_acquire) != 0) {
    }
}

TSchedulerLockGuard::~TSchedulerLockGuard()
{
    m_pProblem->Solving().m_cSchedulerLock.store(0, std::memory_order_seq_cst);
}

void StoreEngineStateLocked(TChessProblem* problem, uint8_t state, int32_t thread)
{
    problem->Solving().m_nSchedulerStateAndThread.store(PackEngineState(state, thread), std::memory_order_relaxed);
    // A launcher waiting for its workers sleeps until its workers end or this comes.
    if (state >= SCHEDULER_STOP && thread != -1)
        WakeSearchThreadWatchers(EngineStopWatchKey(problem, thread));
}

void WriteEngineState(TChessProblem* problem, uint8_t state, int32_t thread)
{
    TSchedulerLockGuard guard(problem);
    StoreEngineStateLocked(problem, state, thread);
}
