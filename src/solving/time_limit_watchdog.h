// The solving-time limit: a watchdog thread beside each solving pass stops the problem's engine
// when the limit runs out before the pass has ended.
#pragma once

#include "search/engine_control.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TChessboard;

// The longest the watchdog sleeps at a time: a changed limit applies within it.
constexpr uint64_t TIME_LIMIT_POLL_MS = 1000;

// How long the watchdog sleeps next, elapsedMs into a limit of limitMs: to just past the limit,
// so the stop comes once the limit is exceeded, not up to a poll later. 0: the limit has run out.
uint64_t TimeLimitWatchdogSleepMs(uint64_t elapsedMs, uint64_t limitMs);

// Thread body: returns when *pDone is set (the driver sets it and signals pWake while holding
// *pWakeMutex) or when it stopped every thread of the problem because the limit ran out; then
// *pTimeLimitHit (when given) is set. It takes the problem, not the board: the pass rewrites its
// root board while the watchdog waits.
void SolvingTimeLimitWatchdog(TChessProblem* problem, const std::atomic<bool>* pDone, bool bWindow,
                              std::atomic<bool>* pTimeLimitHit, std::condition_variable* pWake, std::mutex* pWakeMutex);

// The watchdog of one pass: started by the constructor, told that the pass ended and joined by
// Finish (or the destructor).
class TTimeLimitWatchdogThread {
public:
    TTimeLimitWatchdogThread(TChessboard* board, bool bWindow, std::atomic<bool>* pTimeLimitHit);
    ~TTimeLimitWatchdogThread() { Finish(); }
    TTimeLimitWatchdogThread(const TTimeLimitWatchdogThread&) = delete;
    TTimeLimitWatchdogThread& operator=(const TTimeLimitWatchdogThread&) = delete;

    void Finish();

private:
    std::atomic<bool> m_bDone{false};
    std::mutex m_WakeMutex;
    std::condition_variable m_Wake;
    std::thread m_Thread;
};
