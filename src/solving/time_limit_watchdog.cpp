#include "solving/time_limit_watchdog.h"

#include "board/chessboard.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"

#include <chrono>
#include <mutex>

std::atomic<bool> g_bSolvingTimeLimitHit{false};

void SolvingTimeLimitWatchdog(TChessProblem* problem, const std::atomic<bool>* pDone, bool /*bWindow*/,
                              std::atomic<bool>* pTimeLimitHit, std::condition_variable* pWake)
{
    if (pTimeLimitHit)
        pTimeLimitHit->store(false);
    std::mutex waitMutex;
    const uint64_t start = GetTickCount64();
    bool bTimedOut = false;
    uint64_t limitMs = 0;
    for (;;) {
        // -1 taken unsigned is a limit no pass reaches; read afresh so a change applies at once.
        limitMs = static_cast<uint64_t>(static_cast<uint32_t>(g_nSolvingTimeLimit.load(std::memory_order_relaxed))) * 1000;
        if (GetTickCount64() - start > limitMs || pDone->load())
            break;
        std::unique_lock<std::mutex> lock(waitMutex);
        bTimedOut = pWake->wait_for(lock, std::chrono::seconds(1)) == std::cv_status::timeout;
    }
    if (GetTickCount64() - start > limitMs && bTimedOut && !pDone->load()) {
        if (pTimeLimitHit)
            pTimeLimitHit->store(true);
        // A stop for all threads is the highest state, so the raise always takes it.
        if (problem)
            RaiseEngineState(problem, SCHEDULER_STOP, -1);
    }
}

TTimeLimitWatchdogThread::TTimeLimitWatchdogThread(TChessboard* board, bool bWindow, std::atomic<bool>* pTimeLimitHit)
    : m_Thread(SolvingTimeLimitWatchdog, board ? board->m_pProblem : nullptr, &m_bDone, bWindow, pTimeLimitHit, &m_Wake)
{
}

void TTimeLimitWatchdogThread::Finish()
{
    if (!m_Thread.joinable())
        return;
    m_bDone.store(true);
    m_Wake.notify_all();
    m_Thread.join();
}
