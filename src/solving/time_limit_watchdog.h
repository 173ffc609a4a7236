// The solving-time limit: a watchdog thread beside each solving pass stops the problem's engine
// when the limit runs out before the pass has ended.
#pragma once

#include "search/engine_control.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>

class TChessboard;

// Set by the watchdog of the main solve when the limit stopped its pass.
extern std::atomic<bool> g_bSolvingTimeLimitHit;

// Thread body: returns when *pDone is set (the driver signals pWake right after setting it) or
// when it stopped every thread of the problem because the limit ran out; then *pTimeLimitHit
// (when given) is set. It takes the problem, not the board: the pass rewrites its root board
// while the watchdog waits.
void SolvingTimeLimitWatchdog(TChessProblem* problem, const std::atomic<bool>* pDone, bool bWindow,
                              std::atomic<bool>* pTimeLimitHit, std::condition_variable* pWake);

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
    std::condition_variable m_Wake;
    std::thread m_Thread;
};
