#include "common/address_space_limit.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

struct TGate {
    std::atomic<bool> m_bOpen{false};
    std::atomic<int> m_nEntered{0};
    std::atomic<int> m_nReturned{0};
    size_t m_nStackSeen = 0;
};

uint32_t WaitAtGate(void* parameter)
{
    TGate* gate = static_cast<TGate*>(parameter);
    gate->m_nEntered.fetch_add(1);
    while (!gate->m_bOpen.load())
        YieldThread();
    gate->m_nReturned.fetch_add(1);
    return 1;
}

uint32_t ReadStackSize(void* parameter)
{
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
        size_t size = 0;
        ::pthread_attr_getstacksize(&attributes, &size);
        static_cast<TGate*>(parameter)->m_nStackSeen = size;
        ::pthread_attr_destroy(&attributes);
    }
    return 1;
}

} // namespace

TEST(SearchThreadStack, OneMebibyteOrTwoKilobytesPerPly)
{
    EXPECT_EQ(SearchThreadStackSize(11), size_t{1} << 20);
    EXPECT_EQ(SearchThreadStackSize(511), size_t{1} << 20);
    EXPECT_EQ(SearchThreadStackSize(512), size_t{1} << 20);
    EXPECT_EQ(SearchThreadStackSize(513), 513u * 2048);
    EXPECT_EQ(SearchThreadStackSize(599), 599u * 2048);
}

TEST(SearchThreadThreads, RunsOnTheRequestedStack)
{
    TGate gate;
    uint32_t id = 0;
    CSearchThread* thread = CreateSearchThread(ReadStackSize, &gate, SearchThreadStackSize(599), -1, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    CloseSearchThread(thread);
    EXPECT_GE(gate.m_nStackSeen, 599u * 2048);
}

// A search thread that has ended leaves its system thread parked for the next one that a new
// system thread would run alike: the same or a smaller stack, and the same priority.
TEST(SearchThreadThreads, AnEndedThreadsSystemThreadRunsTheNextThatFits)
{
    struct TCase {
        uint16_t m_shNextPlies;
        int32_t m_nNextPriority;
        bool m_bSameSystemThread;
    };
    const TCase cases[] = {
        {0, -1, true},   // the same stack and priority
        {11, -1, true},  // a stack of the same size
        {1000, -1, false}, // a larger stack than any thread parked by the other tests
        {0, -2, false},  // another priority
    };
    for (const TCase& c : cases) {
        TGate gate;
        gate.m_bOpen = true;
        uint32_t first = 0;
        uint32_t next = 0;
        CSearchThread* thread = CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), -1, &first);
        ASSERT_NE(thread, nullptr);
        CloseSearchThread(thread);
        thread = CreateSearchThread(ReadStackSize, &gate, SearchThreadStackSize(c.m_shNextPlies), c.m_nNextPriority, &next);
        ASSERT_NE(thread, nullptr);
        CloseSearchThread(thread);
        EXPECT_EQ(first == next, c.m_bSameSystemThread) << c.m_shNextPlies << " " << c.m_nNextPriority;
        EXPECT_GE(gate.m_nStackSeen, SearchThreadStackSize(c.m_shNextPlies));
    }
}

// The processors count as oversubscribed only while more search threads run than the process
// may use processors, and no longer once they have ended.
TEST(SearchThreadThreads, ProcessorsAreOversubscribedOnlyByMoreRunningThreadsThanProcessors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(::sched_getaffinity(0, sizeof(set), &set), 0);
    const int processors = CPU_COUNT(&set);
    EXPECT_FALSE(AreProcessorsOversubscribed());
    TGate gate;
    std::vector<CSearchThread*> threads;
    for (const int running : {processors, processors + 1}) {
        while (static_cast<int>(threads.size()) < running) {
            threads.push_back(CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 0, nullptr));
            ASSERT_NE(threads.back(), nullptr);
        }
        while (gate.m_nEntered.load() < running)
            YieldThread();
        EXPECT_EQ(AreProcessorsOversubscribed(), running > processors) << running;
    }
    gate.m_bOpen = true;
    for (CSearchThread* thread : threads)
        CloseSearchThread(thread);
    EXPECT_FALSE(AreProcessorsOversubscribed());
}

TEST(SearchThreadThreads, WaitAnyNamesTheLowestEndedIndexAndTimesOut)
{
    TGate gates[3];
    std::vector<CSearchThread*> threads;
    for (TGate& gate : gates) {
        threads.push_back(CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 0, nullptr));
        ASSERT_NE(threads.back(), nullptr);
    }
    EXPECT_EQ(WaitForAnySearchThread(threads.data(), threads.size(), 1), WAIT_TIMED_OUT);
    EXPECT_FALSE(WaitForAllSearchThreads(threads.data(), threads.size(), 0));
    EXPECT_FALSE(HasSearchThreadEnded(threads[2]));

    gates[2].m_bOpen = true;
    EXPECT_EQ(WaitForAnySearchThread(threads.data(), threads.size(), WAIT_NO_TIME_LIMIT), 2);
    EXPECT_TRUE(HasSearchThreadEnded(threads[2]));
    EXPECT_EQ(gates[2].m_nReturned.load(), 1); // ended only after the procedure returned

    gates[1].m_bOpen = true;
    gates[0].m_bOpen = true;
    EXPECT_TRUE(WaitForAllSearchThreads(threads.data(), threads.size(), WAIT_NO_TIME_LIMIT));
    EXPECT_EQ(WaitForAnySearchThread(threads.data(), threads.size(), 0), 0);
    for (CSearchThread* thread : threads)
        CloseSearchThread(thread);
}

TEST(SearchThreadThreads, CreationFailureIsReportedAndTheLimitCanBeLifted)
{
    TGate gate;
    gate.m_bOpen = true;
    SetSearchThreadCreationLimit(1);
    CSearchThread* first = CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 0, nullptr);
    CSearchThread* second = CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 0, nullptr);
    SetSearchThreadCreationLimit(-1);
    CSearchThread* third = CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 0, nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    CloseSearchThread(first);
    CloseSearchThread(third);
    CloseSearchThread(nullptr);
    EXPECT_EQ(gate.m_nReturned.load(), 2);
}

// A suspended thread holds its system thread but runs nothing before it is resumed; closing one
// that never was resumes it, and the creation limit counts it like any other.
TEST(SearchThreadThreads, ASuspendedThreadRunsOnlyOnceResumed)
{
    TGate gate;
    gate.m_bOpen = true;
    CSearchThread* thread = CreateSuspendedSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForAnySearchThread(&thread, 1, 20), WAIT_TIMED_OUT);
    EXPECT_EQ(gate.m_nReturned.load(), 0);
    ResumeSearchThread(thread);
    EXPECT_TRUE(WaitForAllSearchThreads(&thread, 1, WAIT_NO_TIME_LIMIT));
    EXPECT_EQ(gate.m_nReturned.load(), 1);
    ResumeSearchThread(thread); // no longer suspended: nothing happens
    CloseSearchThread(thread);

    CSearchThread* neverResumed = CreateSuspendedSearchThread(WaitAtGate, &gate, SearchThreadStackSize(599), 0);
    ASSERT_NE(neverResumed, nullptr);
    CloseSearchThread(neverResumed);
    EXPECT_EQ(gate.m_nReturned.load(), 2);

    SetSearchThreadCreationLimit(0);
    EXPECT_EQ(CreateSuspendedSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 0), nullptr);
    SetSearchThreadCreationLimit(-1);
}

TEST(SearchThreadThreads, AnUnattainablePriorityIsIgnored)
{
    TGate gate;
    gate.m_bOpen = true;
    CSearchThread* thread = CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 15, nullptr);
    ASSERT_NE(thread, nullptr);
    CloseSearchThread(thread);
    EXPECT_EQ(gate.m_nReturned.load(), 1);
}

// A wait is woken by the end of a thread it waits for, not by the ends of all the others: with
// one wake-up for every end, each waiting node of every level woke at every worker's end.
TEST(SearchThreadThreads, OnlyTheEndsWaitedForWakeAWaiter)
{
    TGate awaited;
    CSearchThread* thread = CreateSearchThread(WaitAtGate, &awaited, SearchThreadStackSize(0), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    std::atomic<int> result{-2};
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting = true;
        result = WaitForAnySearchThread(&thread, 1, WAIT_NO_TIME_LIMIT);
    });
    while (!waiting.load())
        YieldThread();
    SleepMilliseconds(20);
    const uint64_t before = SearchThreadWaitWakeups();

    constexpr int OTHERS = 40;
    TGate open;
    open.m_bOpen = true;
    for (int i = 0; i < OTHERS; ++i) {
        CSearchThread* other = CreateSearchThread(WaitAtGate, &open, SearchThreadStackSize(0), 0, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(WaitForAllSearchThreads(&other, 1, WAIT_NO_TIME_LIMIT));
        CloseSearchThread(other);
    }
    // Each of those waits woke once for its own thread; the waiter above slept through them.
    EXPECT_LE(SearchThreadWaitWakeups() - before, static_cast<uint64_t>(OTHERS) + 2);
    EXPECT_EQ(result.load(), -2);

    awaited.m_bOpen = true;
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    CloseSearchThread(thread);
}

// Two waiters on one thread both wake at its end; a wait for more threads than one wait links
// (the pass drivers wait for up to 64) still sees every end.
TEST(SearchThreadThreads, EveryWaiterSeesTheEndAndLongListsAreWaitedFor)
{
    TGate gate;
    CSearchThread* thread = CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    std::atomic<int> woken{0};
    std::thread first([&] { woken += WaitForAllSearchThreads(&thread, 1, WAIT_NO_TIME_LIMIT) ? 1 : 0; });
    std::thread second([&] { woken += WaitForAnySearchThread(&thread, 1, 60000) == 0 ? 1 : 0; });
    SleepMilliseconds(20);
    gate.m_bOpen = true;
    first.join();
    second.join();
    EXPECT_EQ(woken.load(), 2);
    CloseSearchThread(thread);

    constexpr int MANY = 70;
    TGate late;
    std::vector<CSearchThread*> threads;
    for (int i = 0; i < MANY; ++i) {
        threads.push_back(CreateSearchThread(WaitAtGate, &late, SearchThreadStackSize(0), 0, nullptr));
        ASSERT_NE(threads.back(), nullptr);
    }
    EXPECT_FALSE(WaitForAllSearchThreads(threads.data(), threads.size(), 5));
    std::thread opener([&] {
        SleepMilliseconds(20);
        late.m_bOpen = true;
    });
    EXPECT_TRUE(WaitForAllSearchThreads(threads.data(), threads.size(), WAIT_NO_TIME_LIMIT));
    EXPECT_EQ(late.m_nReturned.load(), MANY);
    opener.join();
    for (CSearchThread* t : threads)
        CloseSearchThread(t);
}

// Ends and hand-overs tell their waiters after leaving the lock, so a wake may reach a waiter
// that has gone on to its next wait, or a system thread's record that a new thread has taken
// over. Threads that wait with short time-outs, chains of starts that reuse parked threads, and
// more threads at once than the park keeps (so that some system threads end and leave their
// records) must still see every end and run every procedure once.
TEST(SearchThreadThreads, LateWakesAreOnlySpuriousOnes)
{
    constexpr int WAITERS = 4;
    constexpr int ROUNDS = 300;
    std::atomic<int> seen{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> waiters;
    for (int w = 0; w < WAITERS; ++w)
        waiters.emplace_back([&, w] {
            TGate gate;
            gate.m_bOpen = true;
            for (int r = 0; r < ROUNDS; ++r) {
                CSearchThread* thread = CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 0, nullptr);
                if (!thread) {
                    ++failures;
                    continue;
                }
                // Alternately a wait by short time-outs and one without limit.
                if ((r + w) % 2 == 0)
                    while (WaitForAnySearchThread(&thread, 1, 1) == WAIT_TIMED_OUT) {
                    }
                else if (!WaitForAllSearchThreads(&thread, 1, WAIT_NO_TIME_LIMIT))
                    ++failures;
                seen += HasSearchThreadEnded(thread) ? 1 : 0;
                CloseSearchThread(thread);
            }
            EXPECT_EQ(gate.m_nReturned.load(), ROUNDS);
        });
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(seen.load(), WAITERS * ROUNDS);

    // More than the park keeps: the system threads beyond it end, and later ones take their records.
    constexpr int CROWD = 300;
    for (int round = 0; round < 2; ++round) {
        TGate gate;
        std::vector<CSearchThread*> threads;
        for (int i = 0; i < CROWD; ++i) {
            threads.push_back(CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(0), 0, nullptr));
            ASSERT_NE(threads.back(), nullptr);
        }
        gate.m_bOpen = true;
        EXPECT_TRUE(WaitForAllSearchThreads(threads.data(), threads.size(), WAIT_NO_TIME_LIMIT));
        EXPECT_EQ(gate.m_nReturned.load(), CROWD);
        for (CSearchThread* t : threads)
            CloseSearchThread(t);
    }
}

// A parked system thread looks for its next work a moment before it sleeps: work handed over at
// once and work handed over after that moment both reach it. A brief look for a thread's end
// sees an end that has come and gives up on one that does not come.
TEST(SearchThreadThreads, HandOversReachAParkedThreadLookingOrAsleep)
{
    TGate open;
    open.m_bOpen = true;
    uint32_t first = 0;
    CSearchThread* thread = CreateSearchThread(WaitAtGate, &open, SearchThreadStackSize(0), 0, &first);
    ASSERT_NE(thread, nullptr);
    CloseSearchThread(thread);
    for (const uint32_t pauseMs : {0u, 20u}) {
        SleepMilliseconds(pauseMs);
        uint32_t next = 0;
        thread = CreateSearchThread(WaitAtGate, &open, SearchThreadStackSize(0), 0, &next);
        ASSERT_NE(thread, nullptr);
        EXPECT_TRUE(WaitForAllSearchThreads(&thread, 1, WAIT_NO_TIME_LIMIT));
        EXPECT_TRUE(AwaitSearchThreadEndBriefly(thread));
        CloseSearchThread(thread);
        EXPECT_EQ(next, first) << pauseMs;
    }
    EXPECT_EQ(open.m_nReturned.load(), 3);

    TGate closed;
    thread = CreateSearchThread(WaitAtGate, &closed, SearchThreadStackSize(0), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(AwaitSearchThreadEndBriefly(thread));
    closed.m_bOpen = true;
    CloseSearchThread(thread);
}

namespace {

struct TWatchedFlag {
    std::atomic<bool> m_bSet{false};
};

bool IsFlagSet(const void* context)
{
    return static_cast<const TWatchedFlag*>(context)->m_bSet.load();
}

} // namespace

// A watching wait without a time limit returns only through its key, its predicate or an end:
// a lost wake would hang the test rather than slow it.
TEST(SearchThreadThreads, AWatchingWaitWakesAtItsKeyItsPredicateOrAnEnd)
{
    constexpr uint64_t KEY = 0x5EED;
    TGate gate;
    CSearchThread* thread = CreateSearchThread(WaitAtGate, &gate, SearchThreadStackSize(11), 0, nullptr);
    ASSERT_NE(thread, nullptr);

    // The state the predicate reads is already set: no sleep at all.
    TWatchedFlag flag;
    flag.m_bSet = true;
    EXPECT_EQ(WaitForAnySearchThreadWatching(&thread, 1, WAIT_NO_TIME_LIMIT, KEY, IsFlagSet, &flag), WAIT_TIMED_OUT);

    // Set and woken from another thread, under the waiter's key; wakes under other keys are
    // called first and do not end the wait.
    flag.m_bSet = false;
    std::thread waker([&] {
        WakeSearchThreadWatchers(KEY + 1);
        WakeSearchThreadWatchers(0);
        flag.m_bSet = true;
        WakeSearchThreadWatchers(KEY);
    });
    EXPECT_EQ(WaitForAnySearchThreadWatching(&thread, 1, WAIT_NO_TIME_LIMIT, KEY, IsFlagSet, &flag), WAIT_TIMED_OUT);
    EXPECT_TRUE(flag.m_bSet.load());
    waker.join();

    // The thread's end still answers with its index.
    flag.m_bSet = false;
    gate.m_bOpen = true;
    EXPECT_EQ(WaitForAnySearchThreadWatching(&thread, 1, WAIT_NO_TIME_LIMIT, KEY, IsFlagSet, &flag), 0);
    CloseSearchThread(thread);
    EXPECT_EQ(gate.m_nReturned.load(), 1);
}

namespace {

uint32_t ReturnAtOnce(void*)
{
    return 1;
}

} // namespace

// Threads end when memory may have run out: their ends, their parking and the waits for them
// ask for none. In a process of its own whose heap is spent under an address-space limit, with
// one allocation arena for all its threads.
TEST(SearchThreadsWithoutMemory, ThreadsEndParkAndAreWaitedForWithTheHeapSpent)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator reserves more address space than the limit leaves";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::mallopt(M_ARENA_MAX, 1);
            constexpr int THREADS = 40;
            CSearchThread* threads[THREADS];
            for (CSearchThread*& thread : threads)
                if (!(thread = CreateSuspendedSearchThread(ReturnAtOnce, nullptr, SearchThreadStackSize(0), 0)))
                    std::_Exit(3);
            if (!LimitAddressSpaceGrowth(0))
                std::_Exit(4);
            // The heap spent to its last bytes, each block holding the one before.
            void* spent = nullptr;
            for (size_t size = size_t{1} << 20; size >= sizeof(void*);) {
                void* block = std::malloc(size);
                if (!block) {
                    size /= 2;
                    continue;
                }
                *static_cast<void**>(block) = spent;
                spent = block;
            }
            // A first wait of this thread, and the ends, the parking and the hand-overs.
            for (CSearchThread* thread : threads)
                ResumeSearchThread(thread);
            const bool bEnded = WaitForAllSearchThreads(threads, THREADS, WAIT_NO_TIME_LIMIT);
            for (CSearchThread* thread : threads)
                CloseSearchThread(thread);
            std::_Exit(bEnded ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}
