// What the kernel says a thread of this process is doing, for tests of waits that must sleep
// rather than spin.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// The kernel's id of the calling thread.
inline long KernelThreadId()
{
    return ::syscall(SYS_gettid);
}

// The state letter of /proc/self/task/TID/stat: 'R' running or ready (a thread that spins or
// yields), 'S' asleep in a wait; '?' when it cannot be read.
inline char KernelThreadState(long tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold blanks: the state follows the last ')'.
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

// Whether the thread is seen asleep within five seconds.
inline bool ThreadFallsAsleep(long tid)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (KernelThreadState(tid) == 'S')
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}
