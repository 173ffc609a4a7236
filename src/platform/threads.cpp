#include "platform/threads.h"

#include <cerrno>
#include <climits>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>
#include <vector>
#include <sched.h>
#include <sys/resource.h>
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

// ---- Search threads ----

namespace {

// One mutex guards the end flags' changes and the waiter lists of every search thread. A
// waiter hangs one link into the list of each thread it waits for, and a thread's end wakes
// only the waiters on its own list: one condition variable for every end woke every waiting
// node of every level at each end, and scheduler levels end workers by the thousand a second.
std::mutex g_mtxThreadEnds;
std::atomic<int64_t> g_nCreationLimit{-1};
std::atomic<uint64_t> g_nWaitWakeups{0};

// A waiting thread's wake, told after the end has left the mutex: told under it, the woken
// waiter ran at once and slept again on the mutex the end still held. So an end may tell a
// waiter that has meanwhile gone on (a time-out, a spurious wake): the records are never freed
// but taken over by later threads, and a late wake is only a spurious one to its next wait.
struct TEndWaiter {
    std::condition_variable m_cvEnded;
    TEndWaiter* m_pNextFree = nullptr; // under g_mtxThreadEnds
    // While a watching wait runs (all under g_mtxThreadEnds): its key, whether a wake for the
    // key came, and its links in the watchers of the key's bucket.
    uint64_t m_nWatchKey = 0;
    bool m_bWatchWoken = false;
    TEndWaiter* m_pNextWatcher = nullptr;
    TEndWaiter* m_pPreviousWatcher = nullptr;
};

// The waiters of the watching waits, by key. Under g_mtxThreadEnds.
constexpr size_t WATCH_BUCKETS = 64;
TEndWaiter* g_apWatchers[WATCH_BUCKETS] = {};

size_t WatchBucket(uint64_t key)
{
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 58);
}

// What a watching wait looks for besides the ends of its threads.
struct TWatch {
    uint64_t m_nKey = 0; // 0: an ordinary wait
    bool (*m_pfnWoken)(const void*) = nullptr;
    const void* m_pContext = nullptr;
};

TEndWaiter* g_pFreeEndWaiters = nullptr; // under g_mtxThreadEnds

// Hands a thread's waiter record back at the thread's end.
void GiveBackEndWaiter(void* record)
{
    std::lock_guard<std::mutex> lock(g_mtxThreadEnds);
    TEndWaiter* waiter = static_cast<TEndWaiter*>(record);
    waiter->m_pNextFree = g_pFreeEndWaiters;
    g_pFreeEndWaiters = waiter;
}

// The calling thread's waiter record, had from the free ones at its first wait and handed back
// at its end by the key's destructor. A plain pointer: a thread-local object with a destructor
// is registered with the C library at its first use, which asks for memory and ends the
// process when there is none.
thread_local TEndWaiter* t_pEndWaiter = nullptr;

// Held: g_mtxThreadEnds. Null when there was no memory for a record.
TEndWaiter* OwnEndWaiter()
{
    if (t_pEndWaiter)
        return t_pEndWaiter;
    static pthread_key_t s_Key;
    static const bool s_bKey = ::pthread_key_create(&s_Key, GiveBackEndWaiter) == 0;
    TEndWaiter* waiter = g_pFreeEndWaiters;
    if (waiter)
        g_pFreeEndWaiters = waiter->m_pNextFree;
    else if (!(waiter = new (std::nothrow) TEndWaiter))
        return nullptr;
    // Without the key the record stays the thread's for good.
    if (s_bKey)
        ::pthread_setspecific(s_Key, waiter);
    t_pEndWaiter = waiter;
    return waiter;
}

// The record of the waits of threads that have none of their own. Never destroyed: a thread
// may wait on it while the process exits.
TEndWaiter& SharedEndWaiter()
{
    alignas(TEndWaiter) static unsigned char storage[sizeof(TEndWaiter)];
    static TEndWaiter* const waiter = new (storage) TEndWaiter;
    return *waiter;
}

struct TEndWaiterLink {
    TEndWaiter* m_pWaiter = nullptr;
    TEndWaiterLink* m_pNext = nullptr;
    TEndWaiterLink* m_pPrevious = nullptr;
};

struct TParkedThread;

} // namespace

class CSearchThread {
public:
    TSearchThreadProc m_pProc = nullptr;
    void* m_pParameter = nullptr;
    int32_t m_nPriority = 0;
    std::atomic<uint32_t> m_nThreadId{0};
    std::atomic<bool> m_bEnded{false};
    TEndWaiterLink* m_pWaiters = nullptr; // under g_mtxThreadEnds
    std::atomic<TParkedThread*> m_pHost{nullptr}; // a suspended thread's system thread
};

namespace {

// Windows priority steps as nice values: each step is five nice levels.
int NiceForPriority(int32_t priority)
{
    return std::clamp(-5 * priority, -20, 19);
}

// How long a thread looks for a hand-over before it sleeps. A scheduler level at one thread
// hands the processor on at every worker's start and end, and half its workers end within 20
// microseconds: a sleep and a wake at each cost more than the worker, the woken thread mostly
// on a processor that had gone idle.
constexpr auto BRIEF_SPIN = std::chrono::microseconds(40);

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The processors the calling thread may run on (at least 1); the affinity (the user's to
// change) is read again after a second.
int32_t AvailableProcessors()
{
    constexpr uint64_t RECHECK_MS = 1000;
    thread_local uint64_t t_nCheckedAt = 0;
    thread_local int32_t t_nProcessors = 1;
    const uint64_t now = GetTickCount64();
    if (t_nCheckedAt == 0 || now - t_nCheckedAt >= RECHECK_MS) {
        cpu_set_t set;
        CPU_ZERO(&set);
        t_nProcessors = ::sched_getaffinity(0, sizeof(set), &set) == 0 ? std::max(CPU_COUNT(&set), 1) : 1;
        t_nCheckedAt = now == 0 ? 1 : now;
    }
    return t_nProcessors;
}

// Search procedures running now, less those asleep in a wait for thread ends. With as many as
// there are processors, a look that spins takes the processor from one of them: with three
// levels of workers, parked threads looking for work took a seventh of the processors' time.
std::atomic<int32_t> g_nBusySearchThreads{0};
thread_local bool t_bRunsSearch = false;

// Whether a processor is likely free for a look (never on a single processor, where a look only
// keeps the thread looked for from running).
bool MaySpin()
{
    const int32_t processors = AvailableProcessors();
    return processors > 1 && g_nBusySearchThreads.load(std::memory_order_relaxed) < processors;
}

// A search thread asleep in a wait leaves its processor to the others.
class TAsleepInWait {
public:
    TAsleepInWait()
    {
        if (t_bRunsSearch)
            g_nBusySearchThreads.fetch_sub(1, std::memory_order_relaxed);
    }
    ~TAsleepInWait()
    {
        if (t_bRunsSearch)
            g_nBusySearchThreads.fetch_add(1, std::memory_order_relaxed);
    }
    TAsleepInWait(const TAsleepInWait&) = delete;
    TAsleepInWait& operator=(const TAsleepInWait&) = delete;
};

// Looks at ready() until it holds, for at most BRIEF_SPIN, and only while a processor is
// likely free; whether it held.
template <class TReady>
bool SpinBriefly(TReady ready)
{
    if (ready())
        return true;
    if (!MaySpin())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + BRIEF_SPIN;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (ready())
                return true;
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= deadline || !MaySpin())
            return ready();
    }
}

// Runs one search thread's procedure on the calling system thread.
void RunSearchThread(CSearchThread* thread)
{
    thread->m_nThreadId.store(GetCurrentThreadId(), std::memory_order_release);
    thread->m_nThreadId.notify_one();
    SetCurrentThreadPriority(thread->m_nPriority);
    t_bRunsSearch = true;
    g_nBusySearchThreads.fetch_add(1, std::memory_order_relaxed);
    try {
        thread->m_pProc(thread->m_pParameter);
    } catch (...) {
        // A procedure answers for its own failures; one that let a failure out still ends
        // here, and its waiters are told, rather than the process.
    }
    g_nBusySearchThreads.fetch_sub(1, std::memory_order_relaxed);
    t_bRunsSearch = false;
}

// Once ended, the thread's handle may be freed at any moment, so it is not touched again. The
// waiters are told once the mutex is left (beyond the first few, under it).
void EndSearchThread(CSearchThread* thread)
{
    constexpr size_t TOLD_OUTSIDE = 8;
    TEndWaiter* waiters[TOLD_OUTSIDE];
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(g_mtxThreadEnds);
        thread->m_bEnded.store(true, std::memory_order_release);
        for (TEndWaiterLink* link = thread->m_pWaiters; link; link = link->m_pNext) {
            if (count < TOLD_OUTSIDE)
                waiters[count++] = link->m_pWaiter;
            else
                link->m_pWaiter->m_cvEnded.notify_one();
        }
    }
    for (size_t i = 0; i < count; ++i)
        waiters[i]->m_cvEnded.notify_one();
}

// The calling thread's niceness as this file last set or read it. A thread's niceness changes
// only by its own calls here, so a parked thread that takes work of its own niceness asks the
// kernel neither to set it nor to tell it: two system calls saved at every worker start.
constexpr int NICE_UNKNOWN = INT_MIN;
thread_local int t_nNice = NICE_UNKNOWN;

// The niceness of the calling thread.
int CurrentThreadNice()
{
    if (t_nNice != NICE_UNKNOWN)
        return t_nNice;
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()));
    if (errno != 0)
        return 0;
    t_nNice = nice;
    return nice;
}

// System threads whose search procedure has returned wait here for the next one: the levels
// start and end workers by the thousand, and a new system thread each time cost a stack mapping,
// its guard page and a clone, all serialised in the kernel and in the C library's stack cache.
// A parked thread takes only work that a new thread would run alike: a stack at least as large,
// and the niceness the new thread would get (it could not always be raised again).
struct TParkedThread {
    // The thread's own lock for the hand-over of its work: a hand-over under the park's lock,
    // which every start and end takes, made the woken thread wait for that lock at once.
    std::mutex m_Mutex;
    std::condition_variable m_cvWork;
    std::atomic<CSearchThread*> m_pWork{nullptr}; // set under m_Mutex
    bool m_bAsleep = false;                       // on m_cvWork; under m_Mutex
    size_t m_nStackSize = 0;
    int m_nNice = 0;
    TParkedThread* m_pNextFree = nullptr; // under the park's lock
};

// Parked threads beyond these end: each holds the pages its stack has touched. Three levels of
// 16 workers keep over a thousand threads busy at times; with a quarter of that parked, the
// rest ended and were made again at the next splits, each a stack mapping and a clone.
constexpr size_t MAX_PARKED_THREADS = 1024;

struct TThreadPark {
    // A thread parks at the end of its work, when memory may have run out: the list has room
    // for all of them from the start.
    TThreadPark() { m_vIdle.reserve(MAX_PARKED_THREADS); }

    std::mutex m_Mutex;
    std::vector<TParkedThread*> m_vIdle;
    // The records of system threads that have ended, for the next new ones: a hand-over tells
    // its thread after leaving the record's lock, when the thread may have run the work and
    // ended already, so a record is never freed.
    TParkedThread* m_pFree = nullptr;
};

// Never destroyed: parked threads may still wait on it while the process exits.
TThreadPark& ThreadPark()
{
    static TThreadPark* park = new TThreadPark;
    return *park;
}

// A record for a new system thread: an ended thread's, or a new one.
TParkedThread* NewParkedThread(TThreadPark& park)
{
    {
        std::lock_guard<std::mutex> lock(park.m_Mutex);
        if (TParkedThread* reused = park.m_pFree) {
            park.m_pFree = reused->m_pNextFree;
            reused->m_pWork.store(nullptr, std::memory_order_relaxed);
            reused->m_bAsleep = false;
            reused->m_nNice = 0;
            return reused;
        }
    }
    return new (std::nothrow) TParkedThread;
}

// Gives back a record whose system thread has ended or could not be made.
void FreeParkedThread(TThreadPark& park, TParkedThread* record)
{
    std::lock_guard<std::mutex> lock(park.m_Mutex);
    record->m_pNextFree = park.m_pFree;
    park.m_pFree = record;
}

void* ParkedThreadMain(void* argument)
{
    TParkedThread* self = static_cast<TParkedThread*>(argument);
    TThreadPark& park = ThreadPark();
    for (;;) {
        // Looked for a moment before the sleep: a scheduler level starts its next worker a few
        // microseconds after the last one's end, and this thread, the last parked, takes it.
        if (!SpinBriefly([self] { return self->m_pWork.load(std::memory_order_acquire) != nullptr; })) {
            std::unique_lock<std::mutex> lock(self->m_Mutex);
            self->m_bAsleep = true;
            self->m_cvWork.wait(lock, [self] { return self->m_pWork.load(std::memory_order_relaxed) != nullptr; });
            self->m_bAsleep = false;
        }
        CSearchThread* work = nullptr;
        {
            // The giver may still hold the lock; its store is complete once the lock is had.
            std::lock_guard<std::mutex> lock(self->m_Mutex);
            work = self->m_pWork.exchange(nullptr, std::memory_order_relaxed);
        }
        RunSearchThread(work);
        self->m_nNice = CurrentThreadNice();
        // Parked before the end is told: whoever saw the end and starts the next worker finds
        // this thread waiting. The end is told outside the park's lock, which every start and
        // end takes.
        bool bPark;
        {
            std::lock_guard<std::mutex> lock(park.m_Mutex);
            bPark = park.m_vIdle.size() < MAX_PARKED_THREADS;
            if (bPark)
                park.m_vIdle.push_back(self);
        }
        EndSearchThread(work);
        if (!bPark)
            break;
    }
    FreeParkedThread(park, self);
    return nullptr;
}

// Gives a parked or new system thread its work. Told once the thread's lock is left: told under
// it, the woken thread ran at once and slept again on the lock the giver still held.
void HandOverWork(TParkedThread* host, CSearchThread* thread)
{
    bool bAsleep;
    {
        std::lock_guard<std::mutex> lock(host->m_Mutex);
        host->m_pWork.store(thread, std::memory_order_release);
        bAsleep = host->m_bAsleep;
    }
    // A thread still looking sees the work, or sees it under the lock before it would sleep.
    if (bAsleep)
        host->m_cvWork.notify_one();
}

// Hands the thread to a parked system thread that fits, or to a new one; false when none could
// be had. A suspended thread only reserves the system thread: it waits, parked, for its work.
bool StartOnSystemThread(CSearchThread* thread, size_t stackSize, bool bSuspended)
{
    const int nice = thread->m_nPriority != 0 ? NiceForPriority(thread->m_nPriority) : CurrentThreadNice();
    TThreadPark& park = ThreadPark();
    TParkedThread* host = nullptr;
    {
        std::lock_guard<std::mutex> lock(park.m_Mutex);
        // The most recently parked first: its stack is the likeliest to be in the caches.
        for (size_t i = park.m_vIdle.size(); i-- > 0;) {
            TParkedThread* parked = park.m_vIdle[i];
            if (parked->m_nStackSize < stackSize || parked->m_nNice != nice)
                continue;
            park.m_vIdle.erase(park.m_vIdle.begin() + static_cast<ptrdiff_t>(i));
            host = parked;
            break;
        }
    }
    if (host) {
        if (bSuspended)
            thread->m_pHost.store(host);
        else
            HandOverWork(host, thread);
        return true;
    }
    TParkedThread* fresh = NewParkedThread(park);
    if (!fresh)
        return false;
    fresh->m_pWork.store(bSuspended ? nullptr : thread, std::memory_order_relaxed);
    fresh->m_nStackSize = std::max<size_t>(stackSize, PTHREAD_STACK_MIN);
    if (bSuspended)
        thread->m_pHost.store(fresh);
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        thread->m_pHost.store(nullptr);
        FreeParkedThread(park, fresh);
        return false;
    }
    pthread_t handle;
    const bool bCreated = ::pthread_attr_setstacksize(&attributes, fresh->m_nStackSize) == 0 &&
                          ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                          ::pthread_create(&handle, &attributes, ParkedThreadMain, fresh) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!bCreated) {
        thread->m_pHost.store(nullptr);
        FreeParkedThread(park, fresh);
    }
    return bCreated;
}

CSearchThread* MakeSearchThread(TSearchThreadProc proc, void* parameter, size_t stackSize, int32_t priority,
                                bool bSuspended)
{
    for (int64_t limit = g_nCreationLimit.load(); limit >= 0;) {
        if (limit == 0)
            return nullptr;
        if (g_nCreationLimit.compare_exchange_weak(limit, limit - 1))
            break;
    }
    CSearchThread* thread = new (std::nothrow) CSearchThread;
    if (!thread)
        return nullptr;
    thread->m_pProc = proc;
    thread->m_pParameter = parameter;
    thread->m_nPriority = priority;
    if (!StartOnSystemThread(thread, stackSize, bSuspended)) {
        delete thread;
        return nullptr;
    }
    return thread;
}

// Waits on the given threads until done() holds (checked under the mutex), at most timeoutMs.
template <class TPredicate>
bool WaitForThreadEnds(CSearchThread* const* threads, size_t count, uint32_t timeoutMs, TPredicate done,
                       const TWatch& watch = TWatch{})
{
    std::unique_lock<std::mutex> lock(g_mtxThreadEnds);
    if (done())
        return true;
    if (timeoutMs == 0)
        return false;
    // The links live on this stack, one for each of up to 64 threads (the most any caller waits
    // for); threads beyond them are looked at every millisecond.
    constexpr size_t MAX_LINKS = 64;
    // A thread without a record of its own (it had no memory for one: a wait in the clean-up
    // after a failure must still work) shares one that it looks at every millisecond; only
    // records of their own are watchers.
    TEndWaiter* const own = OwnEndWaiter();
    TEndWaiter& waiter = own ? *own : SharedEndWaiter();
    TEndWaiterLink links[MAX_LINKS];
    const size_t linked = std::min(count, MAX_LINKS);
    for (size_t i = 0; i < linked; ++i) {
        TEndWaiterLink& link = links[i];
        link.m_pWaiter = &waiter;
        link.m_pNext = threads[i]->m_pWaiters;
        if (link.m_pNext)
            link.m_pNext->m_pPrevious = &link;
        threads[i]->m_pWaiters = &link;
    }
    const bool bPolled = count > MAX_LINKS || !own;
    const bool bWatching = watch.m_nKey != 0 && own;
    if (bWatching) {
        TEndWaiter*& head = g_apWatchers[WatchBucket(watch.m_nKey)];
        waiter.m_nWatchKey = watch.m_nKey;
        waiter.m_bWatchWoken = false;
        waiter.m_pPreviousWatcher = nullptr;
        waiter.m_pNextWatcher = head;
        if (head)
            head->m_pPreviousWatcher = &waiter;
        head = &waiter;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool bDone;
    while (!(bDone = done())) {
        // Registered before this look: a waker that changed the state after it finds the wait.
        if (watch.m_nKey != 0 && ((bWatching && waiter.m_bWatchWoken) || watch.m_pfnWoken(watch.m_pContext)))
            break;
        const TAsleepInWait asleep;
        const auto now = std::chrono::steady_clock::now();
        if (timeoutMs == WAIT_NO_TIME_LIMIT) {
            if (bPolled)
                waiter.m_cvEnded.wait_until(lock, now + std::chrono::milliseconds(1));
            else
                waiter.m_cvEnded.wait(lock);
        } else {
            if (now >= deadline)
                break;
            waiter.m_cvEnded.wait_until(lock, bPolled ? std::min(deadline, now + std::chrono::milliseconds(1)) : deadline);
        }
        g_nWaitWakeups.fetch_add(1, std::memory_order_relaxed);
    }
    if (bWatching) {
        if (waiter.m_pPreviousWatcher)
            waiter.m_pPreviousWatcher->m_pNextWatcher = waiter.m_pNextWatcher;
        else
            g_apWatchers[WatchBucket(watch.m_nKey)] = waiter.m_pNextWatcher;
        if (waiter.m_pNextWatcher)
            waiter.m_pNextWatcher->m_pPreviousWatcher = waiter.m_pPreviousWatcher;
        waiter.m_nWatchKey = 0;
        waiter.m_pNextWatcher = waiter.m_pPreviousWatcher = nullptr;
    }
    for (size_t i = 0; i < linked; ++i) {
        TEndWaiterLink& link = links[i];
        if (link.m_pPrevious)
            link.m_pPrevious->m_pNext = link.m_pNext;
        else
            threads[i]->m_pWaiters = link.m_pNext;
        if (link.m_pNext)
            link.m_pNext->m_pPrevious = link.m_pPrevious;
    }
    return bDone;
}

} // namespace

bool AreProcessorsOversubscribed()
{
    return g_nBusySearchThreads.load(std::memory_order_relaxed) > AvailableProcessors();
}

size_t SearchThreadStackSize(uint16_t pliesAtRoot)
{
    return std::max<size_t>(size_t{1} << 20, static_cast<size_t>(pliesAtRoot) * 2048);
}

void SetCurrentThreadPriority(int32_t priority)
{
    // Per-thread nice on Linux; raising it may be refused, which leaves the niceness as it was.
    if (priority == 0)
        return;
    const int nice = NiceForPriority(priority);
    if (t_nNice == nice)
        return;
    t_nNice = ::setpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()), nice) == 0 ? nice : NICE_UNKNOWN;
}

CSearchThread* CreateSearchThread(TSearchThreadProc proc, void* parameter, size_t stackSize, int32_t priority,
                                  uint32_t* threadId)
{
    CSearchThread* thread = MakeSearchThread(proc, parameter, stackSize, priority, false);
    if (thread && threadId) {
        // The id is known once the thread runs. The creator sleeps until then: with hundreds of
        // search threads runnable, a creator that only yielded kept taking turns with them.
        thread->m_nThreadId.wait(0, std::memory_order_acquire);
        *threadId = thread->m_nThreadId.load(std::memory_order_acquire);
    }
    return thread;
}

CSearchThread* CreateSuspendedSearchThread(TSearchThreadProc proc, void* parameter, size_t stackSize, int32_t priority)
{
    return MakeSearchThread(proc, parameter, stackSize, priority, true);
}

void ResumeSearchThread(CSearchThread* thread)
{
    if (TParkedThread* host = thread->m_pHost.exchange(nullptr))
        HandOverWork(host, thread);
}

bool HasSearchThreadEnded(const CSearchThread* thread)
{
    return thread->m_bEnded.load(std::memory_order_acquire);
}

bool AwaitSearchThreadEndBriefly(const CSearchThread* thread)
{
    return SpinBriefly([thread] { return thread->m_bEnded.load(std::memory_order_acquire); });
}

int WaitForAnySearchThread(CSearchThread* const* threads, size_t count, uint32_t timeoutMs)
{
    int found = WAIT_TIMED_OUT;
    WaitForThreadEnds(threads, count, timeoutMs, [&] {
        for (size_t i = 0; i < count; ++i)
            if (threads[i]->m_bEnded.load(std::memory_order_acquire)) {
                found = static_cast<int>(i);
                return true;
            }
        return false;
    });
    return found;
}

int WaitForAnySearchThreadWatching(CSearchThread* const* threads, size_t count, uint32_t timeoutMs, uint64_t key,
                                   bool (*woken)(const void* context), const void* context)
{
    int found = WAIT_TIMED_OUT;
    WaitForThreadEnds(
        threads, count, timeoutMs,
        [&] {
            for (size_t i = 0; i < count; ++i)
                if (threads[i]->m_bEnded.load(std::memory_order_acquire)) {
                    found = static_cast<int>(i);
                    return true;
                }
            return false;
        },
        TWatch{key, woken, context});
    return found;
}

void WakeSearchThreadWatchers(uint64_t key)
{
    if (key == 0)
        return;
    // Told after the mutex is left, as at a thread's end; waiter records are never freed.
    constexpr size_t TOLD_OUTSIDE = 8;
    TEndWaiter* woken[TOLD_OUTSIDE];
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(g_mtxThreadEnds);
        for (TEndWaiter* waiter = g_apWatchers[WatchBucket(key)]; waiter; waiter = waiter->m_pNextWatcher) {
            if (waiter->m_nWatchKey != key)
                continue;
            waiter->m_bWatchWoken = true;
            if (count < TOLD_OUTSIDE)
                woken[count++] = waiter;
            else
                waiter->m_cvEnded.notify_one();
        }
    }
    for (size_t i = 0; i < count; ++i)
        woken[i]->m_cvEnded.notify_one();
}

bool WaitForAllSearchThreads(CSearchThread* const* threads, size_t count, uint32_t timeoutMs)
{
    return WaitForThreadEnds(threads, count, timeoutMs, [&] {
        for (size_t i = 0; i < count; ++i)
            if (!threads[i]->m_bEnded.load(std::memory_order_acquire))
                return false;
        return true;
    });
}

void CloseSearchThread(CSearchThread* thread)
{
    if (!thread)
        return;
    ResumeSearchThread(thread);
    // The system thread itself goes on, parked or ended; the handle is done with.
    WaitForAllSearchThreads(&thread, 1, WAIT_NO_TIME_LIMIT);
    delete thread;
}

void SetSearchThreadCreationLimit(int64_t creations)
{
    g_nCreationLimit.store(creations < 0 ? -1 : creations);
}

uint64_t SearchThreadWaitWakeups()
{
    return g_nWaitWakeups.load(std::memory_order_relaxed);
}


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
    // It changes the calling thread's niceness too.
    t_nNice = NICE_UNKNOWN;
    return ::setpriority(PRIO_PROCESS, 0, niceness) == 0;
}

void SleepMilliseconds(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
