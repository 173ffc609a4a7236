// The status word of a worker slot, shared by the pass workers and the workers of the
// multithreading levels.
#pragma once

#include "platform/threads.h"

#include <atomic>
#include <cstdint>

// Statuses of a worker slot: the worker waits for the start signal, is cancelled before it,
// runs, or has ended (its result fields are then valid).
constexpr int8_t THREAD_STATUS_WAIT = -1;
constexpr int8_t THREAD_STATUS_CANCEL = -2;
constexpr int8_t THREAD_STATUS_RUN = 1;
constexpr int8_t THREAD_STATUS_DONE = 0;

// Gives a waiting worker its start signal or its cancel: the worker may sleep on the word.
inline void SignalWorkerStatus(std::atomic<int8_t>& status, int8_t value)
{
    status.exchange(value);
    status.notify_all();
}

// A worker's wait for its start signal; answers the status that ended it. A few yields cover a
// launcher that is about done; then the worker sleeps on the word, since a launcher may still
// be cloning the contexts of many more workers, and spinning ones took the cores it needed.
inline int8_t WaitForStartSignal(const std::atomic<int8_t>& status)
{
    for (int nYields = 0;; ++nYields) {
        const int8_t value = status.load(std::memory_order_acquire);
        if (value != THREAD_STATUS_WAIT)
            return value;
        if (nYields < 16)
            YieldThread();
        else
            status.wait(THREAD_STATUS_WAIT, std::memory_order_acquire);
    }
}
