// Thread services of the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sched.h>
#include <sys/rseq.h>

// The calling thread's id: non-zero, and distinct among the threads alive at the same time.
uint32_t GetCurrentThreadId();

// Gives up the rest of the time slice so that another ready thread can run.
void YieldThread();

// The processor the calling thread runs on now (it may move on at any time); 0 when unknown.
// Read in line from the restartable-sequence area that the C library registers for every
// thread, where the kernel keeps it up to date: every look-up of the register asks for it. The
// call where no area is registered.
inline uint32_t CurrentProcessorNumber()
{
    if (__rseq_size != 0) {
        const auto* area = reinterpret_cast<const volatile struct rseq*>(
            static_cast<const char*>(__builtin_thread_pointer()) + __rseq_offset);
        const uint32_t cpu = area->cpu_id;
        if (cpu < 0x80000000u) // the negative states: not registered, registration failed
            return cpu;
    }
    const int cpu = ::sched_getcpu();
    return cpu < 0 ? 0u : static_cast<uint32_t>(cpu);
}

// Milliseconds on a steady clock; only differences between two readings mean anything.
uint64_t GetTickCount64();

// Whether more search threads run than there are processors, so that some of them wait for one:
// a lock's holder may then have lost its processor, and a waiter that spins keeps it waiting.
bool AreProcessorsOversubscribed();

// ---- Search threads ----
// A search thread runs one procedure on a stack of a given size. Its "ended" flag is set after
// the procedure has returned; waits on it sleep on a condition variable, never spin, and only
// the ends of the threads waited for wake them.
class CSearchThread;
using TSearchThreadProc = uint32_t (*)(void* parameter);

constexpr uint32_t WAIT_NO_TIME_LIMIT = 0xFFFFFFFF;
constexpr int WAIT_TIMED_OUT = -1;

// The stack of a search thread: 1 MiB, or 2048 bytes per ply of the root when that is more.
size_t SearchThreadStackSize(uint16_t pliesAtRoot);

// Starts proc(parameter) at once on a new thread with the given stack and priority (the
// Windows scale: -1 below normal, 0 normal, 1 above normal ...; a priority the process may not
// take is ignored). Null when the thread cannot be created; *threadId gets a non-zero id.
CSearchThread* CreateSearchThread(TSearchThreadProc proc, void* parameter, size_t stackSize, int32_t priority,
                                  uint32_t* threadId);
// As CreateSearchThread, but the procedure begins only at ResumeSearchThread: the system thread
// is had now, so that a failure is known before any of a launcher's workers starts, while the
// workers made first sleep in the kernel until the launcher has set up the last one.
CSearchThread* CreateSuspendedSearchThread(TSearchThreadProc proc, void* parameter, size_t stackSize, int32_t priority);
// Lets a suspended thread's procedure begin; any other thread is left as it is.
void ResumeSearchThread(CSearchThread* thread);
// Gives the calling thread a priority of the same scale (0 leaves it as it is).
void SetCurrentThreadPriority(int32_t priority);
// Whether the thread's procedure has returned.
bool HasSearchThreadEnded(const CSearchThread* thread);
// Looks for the thread's end for some tens of microseconds, without a sleep; whether it came.
// For a waiter whose thread often ends at once: a sleep and a wake cost more than such a thread.
bool AwaitSearchThreadEndBriefly(const CSearchThread* thread);
// Waits until the procedure of at least one of the threads has returned, at most timeoutMs
// (WAIT_NO_TIME_LIMIT: no limit). The lowest index among the ended threads, or WAIT_TIMED_OUT.
int WaitForAnySearchThread(CSearchThread* const* threads, size_t count, uint32_t timeoutMs);
// As WaitForAnySearchThread, and also woken by WakeSearchThreadWatchers(key): WAIT_TIMED_OUT
// then, as after a time-out. woken(context) is asked once the wait is registered and at every
// wake-up; when it holds, the wait returns WAIT_TIMED_OUT at once. So a waker that changes what
// woken reads and then calls WakeSearchThreadWatchers is never missed, and a waiter that only
// polled some state every millisecond can sleep until the state changes.
int WaitForAnySearchThreadWatching(CSearchThread* const* threads, size_t count, uint32_t timeoutMs, uint64_t key,
                                   bool (*woken)(const void* context), const void* context);
// Wakes every wait of WaitForAnySearchThreadWatching registered under key (0 is never a key).
void WakeSearchThreadWatchers(uint64_t key);
// Waits until all have ended, at most timeoutMs; true when they have.
bool WaitForAllSearchThreads(CSearchThread* const* threads, size_t count, uint32_t timeoutMs);
// Waits for the thread's end without limit and frees it (a suspended thread is resumed first).
// Null is accepted. The system thread that ran it may be parked and run a later search thread
// of the same stack and priority.
void CloseSearchThread(CSearchThread* thread);

// Test hook: after this many further successful creations every creation fails (-1: never).
void SetSearchThreadCreationLimit(int64_t creations);
// Test hook: how often the waits above have woken up (at an end, a time-out or spuriously).
uint64_t SearchThreadWaitWakeups();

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

// Suspends the calling thread for about that many milliseconds.
void SleepMilliseconds(uint32_t milliseconds);
