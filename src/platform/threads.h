// Thread services of the platform layer.
#pragma once

#include <cstdint>

// The calling thread's id: non-zero, and distinct among the threads alive at the same time.
uint32_t GetCurrentThreadId();

// Gives up the rest of the time slice so that another ready thread can run.
void YieldThread();

// Milliseconds on a steady clock; only differences between two readings mean anything.
uint64_t GetTickCount64();

#include <cstddef>
#include <functional>

// Starts body on a detached thread with the given stack size (at least the system's minimum);
// false when the thread could not be created.
bool StartDetachedThread(std::size_t stackBytes, std::function<void()> body);

// The process's scheduling niceness (-20 highest .. 19 lowest); SetProcessNiceness answers
// false when the system refuses (raising the priority needs privileges).
int GetProcessNiceness();
bool SetProcessNiceness(int niceness);
// The niceness of "below normal".
constexpr int NICENESS_BELOW_NORMAL = 10;
