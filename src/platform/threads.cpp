#include "platform/threads.h"

#include <chrono>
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

#include <cerrno>
#include <memory>
#include <pthread.h>
#include <sys/resource.h>

namespace {

void* RunThreadBody(void* parameter)
{
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
    (*body)();
    return nullptr;
}

} // namespace

bool StartDetachedThread(std::size_t stackBytes, std::function<void()> body)
{
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return false;
    const std::size_t minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    if (stackBytes < minimum)
        stackBytes = minimum;
    ::pthread_attr_setstacksize(&attributes, stackBytes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* parameter = new std::function<void()>(std::move(body));
    pthread_t thread;
    const int error = ::pthread_create(&thread, &attributes, RunThreadBody, parameter);
    ::pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete parameter;
        return false;
    }
    return true;
}

int GetProcessNiceness()
{
    errno = 0;
    const int value = ::getpriority(PRIO_PROCESS, 0);
    return errno != 0 ? 0 : value;
}

bool SetProcessNiceness(int niceness)
{
    return ::setpriority(PRIO_PROCESS, 0, niceness) == 0;
}
