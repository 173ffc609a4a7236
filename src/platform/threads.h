// Thread services of the platform layer.
#pragma once

#include <cstdint>

// The calling thread's id: non-zero, and distinct among the threads alive at the same time.
uint32_t GetCurrentThreadId();

// Gives up the rest of the time slice so that another ready thread can run.
void YieldThread();

// Milliseconds on a steady clock; only differences between two readings mean anything.
uint64_t GetTickCount64();

// Suspends the calling thread for about that many milliseconds.
void SleepMilliseconds(uint32_t milliseconds);
