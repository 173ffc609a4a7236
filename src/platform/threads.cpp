#include "platform/threads.h"

#include <chrono>
#include <thread>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

uint32_t GetCurrentThreadId()
{
    // The kernel's thread id is never 0 and unique among live threads; cache it per thread.
    thread_local const uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

void YieldThread()
{
    ::sched_yield();
}

uint64_t GetTickCount64()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMilliseconds(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
