#include "solving/time_limit_watchdog.h"

#include "board/chessboard.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"

#include <algorithm>
#include <chrono>
#include <mutex>


uint64_t TimeLimitWatchdogSleepMs(uint64_t elapsedMs, uint64_t limitMs)
{
    // The limit has run out only once the time spent is past it.
    if (elapsedMs > limitMs)
        return 0;
    return std::min(limitMs - elapsedMs + 1, TIME_LIMIT_POLL_MS);
}

void SolvingTimeLimitWatchdog(TChessProblem* problem, const std::atomic<bool>* pDone, bool /*bWindow*/,
                              std::atomic<bool>* pTimeLimitHit, std::condition_variable* pWake, std::mutex* pWakeMutex)
{
    if (pTimeLimitHit)
        pTimeLimitHit->store(false);
    const uint64_t start = GetTickCount64();
    bool bTimedOut = false;
    uint64_t limitMs = 0;
    {
        std::unique_lock<std::mutex> lock(*pWakeMutex);
        for (;;) {
            // -1 taken unsigned is a limit no pass reaches; read afresh so a change applies
            // within a poll.
            limitMs = static_cast<uint64_t>(static_cast<uint32_t>(g_nSolvingTimeLimit.load(std::memory_order_relaxed))) * 1000;
            const uint64_t sleepMs = TimeLimitWatchdogSleepMs(GetTickCount64() - start, limitMs);
            if (sleepMs == 0 || pDone->load())
                break;
            // Woken early by the end of the pass (or spuriously): the loop looks again.
            bTimedOut = !pWake->wait_for(lock, std::chrono::milliseconds(sleepMs), [pDone] { return pDone->load(); });
        }
    }
    // The limit ran out while the watchdog waited: the pass is cut even when it ends meanwhile.
    if (bTimedOut && GetTickCount64() - start > limitMs) {
        if (pTimeLimitHit)
            pTimeLimitHit->store(true);
        // A stop for all threads is the highest state, so the raise always takes it.
        if (problem)
            RaiseEngineState(problem, SCHEDULER_STOP, -1);
    }
}

TTimeLimitWatchdogThread::TTimeLimitWatchdogThread(TChessboard* board, bool bWindow, std::atomic<bool>* pTimeLimitHit)
    : m_Thread(SolvingTimeLimitWatchdog, board ? board->m_pProblem : nullptr, &m_bDone, bWindow, pTimeLimitHit, &m_Wake,
               &m_WakeMutex)
{
}

void TTimeLimitWatchdogThread::Finish()
{
    if (!m_Thread.joinable())
        return;
    {
        // Under the watchdog's lock: the signal cannot fall between its look at the flag and
        // its wait.
        const std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_bDone.store(true);
        m_Wake.notify_all();
    }
    m_Thread.join();
}
