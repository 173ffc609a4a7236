#include "board/locks.h"
#include "common/thread_state.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Only a constant-initialisable lock can be declared constinit.
constinit CSharedSpinLock g_StaticLock;

// Yields until the condition holds; false after a generous deadline, so a broken lock fails
// the test instead of hanging it (the tests go on and join their threads).
template <class TCondition>
bool Eventually(TCondition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(SharedSpinLock, ExclusiveReentryNeedsTwoReleases)
{
    CSharedSpinLock& lock = g_StaticLock;
    const uint32_t self = GetCurrentThreadId();
    ASSERT_NE(self, 0u);

    CSharedSpinLock::LockExclusive outer(lock);
    CSharedSpinLock::LockExclusive inner(lock);
    EXPECT_EQ(lock.m_nReentryCount.load(), 1u);

    inner.UnlockExclusive();
    inner.UnlockExclusive(); // a released guard holds nothing
    EXPECT_EQ(lock.m_nExclusive.load(), 1u);
    EXPECT_EQ(lock.m_nOwnerThreadId.load(), self);
    EXPECT_EQ(lock.m_nReentryCount.load(), 0u);

    outer.UnlockExclusive();
    EXPECT_EQ(lock.m_nExclusive.load(), 0u);
    EXPECT_EQ(lock.m_nOwnerThreadId.load(), 0u);

    bool taken = false;
    std::thread([&] {
        CSharedSpinLock::LockExclusive guard(lock);
        taken = lock.m_nOwnerThreadId.load() == GetCurrentThreadId();
    }).join();
    EXPECT_TRUE(taken);
}

TEST(SharedSpinLock, ThreadIdsDifferBetweenLiveThreads)
{
    std::vector<uint32_t> ids(8);
    std::vector<std::thread> threads;
    std::atomic<int> started{0};
    for (size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&, i] {
            ids[i] = GetCurrentThreadId();
            ++started;
            // Stay alive until every thread has its id.
            while (started.load() < static_cast<int>(ids.size()))
                std::this_thread::yield();
        });
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        EXPECT_NE(ids[i], GetCurrentThreadId());
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(ids[i], ids[j]);
    }
}

TEST(SharedSpinLock, ReaderWaitsWhileWriterHoldsIt)
{
    CSharedSpinLock lock;
    CSharedSpinLock::LockExclusive writer(lock);
    std::atomic<bool> readerIn{false};
    std::thread reader([&] {
        CSharedSpinLock::LockShared guard(lock);
        readerIn = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(readerIn.load());
    writer.UnlockExclusive();
    reader.join();
    EXPECT_TRUE(readerIn.load());
    EXPECT_EQ(lock.ReaderCount(), 0u);
}

TEST(SharedSpinLock, WriterTakesFlagAtOnceThenWaitsForBothReaders)
{
    CSharedSpinLock lock;
    std::atomic<int> readersIn{0};
    std::atomic<int> readersAllowedOut{0};
    auto readerBody = [&](int order) {
        CSharedSpinLock::LockShared guard(lock);
        ++readersIn;
        while (readersAllowedOut.load() < order)
            std::this_thread::yield();
    };
    std::thread reader1(readerBody, 1);
    std::thread reader2(readerBody, 2);
    EXPECT_TRUE(Eventually([&] { return readersIn.load() == 2; }));

    std::atomic<bool> writerIn{false};
    std::thread writer([&] {
        CSharedSpinLock::LockExclusive guard(lock);
        writerIn = true;
    });
    // The flag is taken while both readers are still inside; the writer drains them.
    EXPECT_TRUE(Eventually([&] { return lock.m_nExclusive.load() == 1 && lock.m_nDrainingWriters.load() == 1; }));
    EXPECT_FALSE(writerIn.load());

    // A reader arriving now waits for the writer.
    std::atomic<bool> lateReaderSawWriter{false};
    std::thread lateReader([&] {
        CSharedSpinLock::LockShared guard(lock);
        lateReaderSawWriter = writerIn.load();
    });

    readersAllowedOut = 1;
    reader1.join();
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(writerIn.load());

    readersAllowedOut = 2;
    reader2.join();
    writer.join();
    lateReader.join();
    EXPECT_TRUE(writerIn.load());
    EXPECT_TRUE(lateReaderSawWriter.load());
    EXPECT_EQ(lock.m_nExclusive.load(), 0u);
    EXPECT_EQ(lock.ReaderCount(), 0u);
    EXPECT_EQ(lock.m_nDrainingWriters.load(), 0u);
}

TEST(SharedSpinLock, ExclusiveHolderTakesItSharedWithoutWaiting)
{
    CSharedSpinLock lock;
    CSharedSpinLock::LockExclusive writer(lock);
    {
        CSharedSpinLock::LockShared reader(lock);
        EXPECT_EQ(lock.ReaderCount(), 1u);
    }
    EXPECT_EQ(lock.ReaderCount(), 0u);
    EXPECT_EQ(lock.m_nExclusive.load(), 1u);
}

// Writers keep two plain counters equal under the exclusive lock (sometimes entering twice);
// readers check the invariant under the shared lock. Run under ThreadSanitizer too.
TEST(SharedSpinLock, ReadersSeeWritersWorkWhole)
{
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 3000;
    CSharedSpinLock lock;
    long first = 0;
    long second = 0;
    std::atomic<int> torn{0};
    std::atomic<int> writes{0};
    // Widens the windows in which a faulty lock would let a reader and a writer overlap.
    auto pause = [] {
        volatile int sink = 0;
        for (int i = 0; i < 20; ++i)
            sink = sink + i;
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < ROUNDS; ++i) {
                if ((i + t) % 4 == 0) {
                    CSharedSpinLock::LockExclusive guard(lock);
                    ++first;
                    if (i % 8 == 0) {
                        CSharedSpinLock::LockExclusive again(lock);
                        CSharedSpinLock::LockShared ownRead(lock);
                        if (first != second + 1)
                            ++torn;
                    }
                    pause();
                    ++second;
                    ++writes;
                } else {
                    CSharedSpinLock::LockShared guard(lock);
                    const long seen = first;
                    pause();
                    if (seen != second || seen != first)
                        ++torn;
                }
            }
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(first, writes.load());
    EXPECT_EQ(second, writes.load());
    EXPECT_EQ(lock.m_nExclusive.load(), 0u);
    EXPECT_EQ(lock.m_nReentryCount.load(), 0u);
    EXPECT_EQ(lock.ReaderCount(), 0u);
    EXPECT_EQ(lock.m_nOwnerThreadId.load(), 0u);
}

namespace {

// Whether a thread other than the caller can enter the section right now.
bool IsFreeForOtherThreads(CCriticalSection& section)
{
    bool free = false;
    std::thread([&] {
        if (section.TryEnter()) {
            free = true;
            section.Leave();
        }
    }).join();
    return free;
}

} // namespace

TEST(CriticalSectionGuard, LeavesOnlyWhatItEntered)
{
    CCriticalSection section;

    // Not entered through the guard: its Leave must not release the caller's own hold.
    section.Enter();
    {
        CCriticalSectionGuard guard(section, false);
        EXPECT_EQ(guard.EntryCount(), 0);
        guard.Leave();
        EXPECT_FALSE(IsFreeForOtherThreads(section));
    }
    EXPECT_FALSE(IsFreeForOtherThreads(section));
    section.Leave();
    EXPECT_TRUE(IsFreeForOtherThreads(section));

    {
        CCriticalSectionGuard guard(section, true);
        EXPECT_FALSE(IsFreeForOtherThreads(section));
        guard.Leave();
        EXPECT_TRUE(IsFreeForOtherThreads(section));
        guard.Leave(); // nothing left to leave
        guard.Enter();
        EXPECT_FALSE(IsFreeForOtherThreads(section));
        guard.LeaveUnconditionally();
        EXPECT_TRUE(IsFreeForOtherThreads(section));
        guard.Enter();
    }
    EXPECT_TRUE(IsFreeForOtherThreads(section));

    // Entered twice through the guard: its end leaves both times, or other threads would hang.
    {
        CCriticalSectionGuard guard(section);
        guard.Enter();
        EXPECT_EQ(guard.EntryCount(), 2);
    }
    EXPECT_TRUE(IsFreeForOtherThreads(section));
}

TEST(ScopeGuards, RestoreOnEveryWayOut)
{
    uint8_t byteValue = 1;
    uint32_t wordValue = 2;
    uint64_t longValue = 3;
    uint8_t armedValue = 4;
    uint8_t disarmedValue = 5;
    uint8_t depth = 0;
    std::atomic<int32_t> readers{2};

    auto body = [&](bool bThrow) {
        CRestoreOnExit<uint8_t> r1(byteValue, 10);
        CRestoreOnExit<uint32_t> r2(wordValue, 20);
        CRestoreOnExit<uint64_t> r3(longValue);
        longValue = 30;
        CRestoreOnExit<uint8_t, true> r4(armedValue, 40);
        CRestoreOnExit<uint8_t, true> r5(disarmedValue, 50);
        r5.Arm(false);
        CDecrementOnExit nesting(depth);
        EXPECT_EQ(depth, 1);
        CCounterGuard armed(readers);
        CCounterGuard disarmed(readers, false);
        if (bThrow)
            throw std::runtime_error("leave early");
    };

    body(false);
    EXPECT_THROW(body(true), std::runtime_error);
    EXPECT_EQ(byteValue, 1);
    EXPECT_EQ(wordValue, 2u);
    EXPECT_EQ(longValue, 3u);
    EXPECT_EQ(armedValue, 4);
    EXPECT_EQ(disarmedValue, 50); // a disarmed guard leaves the new value
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(readers.load(), 0); // one armed release per run
}

// Readers on different processors count themselves on different cache lines: with one shared
// counter every look-up wrote the same line, and readers on many cores queued for it.
TEST(SharedSpinLock, ReadersOnTwoProcessorsCountInTwoSlots)
{
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
        const bool bOtherSlot = cpus.empty() || cpu % CSharedSpinLock::READER_SLOTS != cpus[0] % CSharedSpinLock::READER_SLOTS;
        if (CPU_ISSET(cpu, &allowed) && bOtherSlot)
            cpus.push_back(cpu);
    }
    if (cpus.size() < 2)
        GTEST_SKIP() << "one processor only";

    CSharedSpinLock lock;
    std::atomic<int> readersIn{0};
    std::atomic<bool> release{false};
    auto reader = [&](int cpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ASSERT_EQ(::pthread_setaffinity_np(::pthread_self(), sizeof(one), &one), 0);
        CSharedSpinLock::LockShared guard(lock);
        ++readersIn;
        while (!release.load())
            std::this_thread::yield();
    };
    std::thread first(reader, cpus[0]);
    std::thread second(reader, cpus[1]);
    EXPECT_TRUE(Eventually([&] { return readersIn.load() == 2; }));
    int slotsInUse = 0;
    for (const CSharedSpinLock::TReaderSlot& slot : lock.m_aReaders)
        slotsInUse += slot.m_nCount.load() != 0 ? 1 : 0;
    EXPECT_EQ(slotsInUse, 2);
    EXPECT_EQ(lock.ReaderCount(), 2u);
    release = true;
    first.join();
    second.join();
    EXPECT_EQ(lock.ReaderCount(), 0u);
}

// A long exclusive hold (a register clean-up) with many more search threads than processors:
// the threads waiting for it sleep after their spins instead of yielding the holder off the
// cores, and its release wakes every one of them.
TEST(SharedSpinLockThreads, WaitersOfALongHoldSleepAndAllGetIn)
{
    CSharedSpinLock lock;
    CSharedSpinLock::LockExclusive holder(lock);
    constexpr int READERS = 6;
    constexpr int WRITERS = 2;
    std::atomic<long> tids[READERS + WRITERS];
    for (auto& tid : tids)
        tid = 0;
    std::atomic<int> readersDone{0};
    std::atomic<int> writersDone{0};
    std::atomic<int> inside{0}; // readers inside while a writer holds it: must stay 0
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < READERS; ++i)
        threads.emplace_back([&, i] {
            tids[i] = KernelThreadId();
            CSharedSpinLock::LockShared guard(lock);
            ++inside;
            ++readersDone;
            --inside;
        });
    for (int i = 0; i < WRITERS; ++i)
        threads.emplace_back([&, i] {
            tids[READERS + i] = KernelThreadId();
            CSharedSpinLock::LockExclusive guard(lock);
            if (inside.load() != 0)
                overlap = true;
            ++writersDone;
        });
    for (auto& tid : tids) {
        ASSERT_TRUE(Eventually([&] { return tid.load() != 0; }));
        EXPECT_TRUE(ThreadFallsAsleep(tid.load())) << "thread " << tid.load() << " does not sleep";
    }
    EXPECT_EQ(readersDone.load() + writersDone.load(), 0);
    holder.UnlockExclusive();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(readersDone.load(), READERS);
    EXPECT_EQ(writersDone.load(), WRITERS);
    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(lock.ReaderCount(), 0u);
    EXPECT_EQ(lock.m_nExclusive.load(), 0u);
}

// Short holds taken and given back in turn by more threads than processors: no wake-up is lost
// (a lost one would leave a thread asleep on a free lock and the test hanging at the join).
TEST(SharedSpinLockThreads, ManyShortHoldsLoseNoWakeUp)
{
    CSharedSpinLock lock;
    const int threadCount = static_cast<int>(std::max(4u, 2 * std::thread::hardware_concurrency()));
    constexpr int ROUNDS = 2000;
    long shared = 0; // written only under the exclusive lock
    std::atomic<long> reads{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            for (int r = 0; r < ROUNDS; ++r) {
                if ((r + i) % 4 == 0) {
                    CSharedSpinLock::LockExclusive guard(lock);
                    ++shared;
                } else {
                    CSharedSpinLock::LockShared guard(lock);
                    reads += shared >= 0 ? 1 : 0;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    long writes = 0;
    for (int i = 0; i < threadCount; ++i)
        for (int r = 0; r < ROUNDS; ++r)
            writes += (r + i) % 4 == 0 ? 1 : 0;
    EXPECT_EQ(shared, writes);
    EXPECT_EQ(reads.load(), static_cast<long>(threadCount) * ROUNDS - writes);
    EXPECT_EQ(lock.ReaderCount(), 0u);
}
