// Thread identity and time-slice yielding for the engine's spin locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// A non-zero id of the calling thread. Ids are handed out in order and never reused while the
// process runs (short of 2^32 threads), so no two live threads share one.
inline uint32_t GetCurrentThreadIdValue()
{
    static std::atomic<uint32_t> s_nNextId{1};
    thread_local const uint32_t nId = [] {
        uint32_t n;
        do
            n = s_nNextId.fetch_add(1, std::memory_order_relaxed);
        while (n == 0);
        return n;
    }();
    return nId;
}

// Gives up the rest of the time slice; never waits for anything.
inline void YieldThread() { std::this_thread::yield(); }
