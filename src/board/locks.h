// The engine's reader/writer spin lock and the small scope guards that keep critical sections,
// counters and temporarily changed values right on every way out of a scope.
#pragma once

#include "platform/critical_section.h"
#include "platform/threads.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

// A reader/writer spin lock. The exclusive holder may enter again and may also take the lock
// shared; a shared holder must not take it exclusively (it would wait for its own read).
// Zero-initialised, no destruction needed, so it can live in static storage and in records that
// are cleared with memset. Other threads read every field without a lock.
// Waiting for the exclusive flag spins, then yields a few times, then sleeps on the flag until
// its holder lets go: with three levels of workers hundreds of search threads share the cores,
// and threads that only yielded kept the holder (and the readers it waited for) off them.
// The lock counts its sleepers and a release wakes only when there are any: the library's own
// check shares one waiter count among many addresses, so a thread asleep on anything else made
// every release a system call.
// Readers count themselves in one of several slots, each on a cache line of its own, chosen by
// the processor they run on: with one shared counter every look-up of every thread wrote the
// same line, and readers on sixteen cores took turns at it as if the lock were exclusive.
class CSharedSpinLock {
public:
    static constexpr uint32_t SPIN_STAGE = 64000;
    static constexpr uint32_t YIELD_STAGE = 8; // yields after the spins, before a sleep on the flag
    static constexpr uint32_t READER_SLOTS = 16;

    struct alignas(64) TReaderSlot {
        std::atomic<uint32_t> m_nCount{0};
    };

    std::atomic<uint32_t> m_nExclusive{0};      // 0 free, 1 held exclusively; changed by exchange only
    std::atomic<uint32_t> m_nReentryCount{0};   // entries of the owner beyond the first; owner only
    std::atomic<uint32_t> m_nDrainingWriters{0}; // exclusive holders waiting for the readers to leave
    std::atomic<uint32_t> m_nOwnerThreadId{0};  // the exclusive holder, 0 when free
    std::atomic<uint32_t> m_nSleepers{0};       // threads asleep on m_nExclusive, or about to be
    TReaderSlot m_aReaders[READER_SLOTS];       // shared holders, by slot

    constexpr CSharedSpinLock() noexcept = default;
    CSharedSpinLock(const CSharedSpinLock&) = delete;
    CSharedSpinLock& operator=(const CSharedSpinLock&) = delete;

    // Shared holders of every slot (a snapshot).
    uint32_t ReaderCount() const
    {
        uint32_t n = 0;
        for (const TReaderSlot& slot : m_aReaders)
            n += slot.m_nCount.load();
        return n;
    }

    // Exclusive guard: holds the lock from construction to UnlockExclusive or its end.
    class LockExclusive {
    public:
        [[nodiscard]] explicit LockExclusive(CSharedSpinLock& lock) : m_pLock(&lock) { lock.AcquireExclusive(); }
        LockExclusive(const LockExclusive&) = delete;
        LockExclusive& operator=(const LockExclusive&) = delete;
        ~LockExclusive() { UnlockExclusive(); }

        void UnlockExclusive()
        {
            if (m_pLock) {
                m_pLock->ReleaseExclusive();
                m_pLock = nullptr;
            }
        }

    private:
        CSharedSpinLock* m_pLock;
    };

    // Shared guard: holds the lock from construction to UnlockShared or its end.
    class LockShared {
    public:
        [[nodiscard]] explicit LockShared(CSharedSpinLock& lock) : m_pLock(&lock), m_nSlot(lock.AcquireShared()) {}
        LockShared(const LockShared&) = delete;
        LockShared& operator=(const LockShared&) = delete;
        ~LockShared() { UnlockShared(); }

        void UnlockShared()
        {
            if (m_pLock) {
                m_pLock->m_aReaders[m_nSlot].m_nCount.fetch_sub(1);
                m_pLock = nullptr;
            }
        }

    private:
        CSharedSpinLock* m_pLock;
        uint32_t m_nSlot; // the slot counted in, released there whichever processor runs the release
    };

private:
    // Spins while busy() holds: SPIN_STAGE reads in a row, then a yield before every read.
    template <class TBusy>
    static void WaitWhile(TBusy busy, uint32_t& nSpins)
    {
        while (busy()) {
            if (nSpins < SPIN_STAGE)
                ++nSpins;
            else
                YieldThread();
        }
    }

    // Waits until the exclusive flag is free: SPIN_STAGE reads, YIELD_STAGE yields, then sleeps
    // until ReleaseExclusive wakes the flag's sleepers.
    void WaitForExclusiveFree(uint32_t& nSpins)
    {
        for (;;) {
            const uint32_t nFlag = m_nExclusive.load();
            if (nFlag == 0)
                return;
            if (nSpins < SPIN_STAGE + YIELD_STAGE) {
                if (nSpins++ >= SPIN_STAGE)
                    YieldThread();
            } else {
                // Counted before the flag is read again (both sequentially consistent): either
                // the release sees the count and wakes, or the wait sees the flag free.
                m_nSleepers.fetch_add(1);
                m_nExclusive.wait(nFlag);
                m_nSleepers.fetch_sub(1);
            }
        }
    }

    void AcquireExclusive()
    {
        const uint32_t nThread = GetCurrentThreadId();
        uint32_t nWaits = 0;
        for (;;) {
            // Only this thread ever writes its own id here, so a match cannot be stale.
            if (m_nExclusive.load() != 0 && m_nOwnerThreadId.load(std::memory_order_relaxed) == nThread) {
                m_nReentryCount.store(m_nReentryCount.load(std::memory_order_relaxed) + 1,
                                      std::memory_order_relaxed);
                break;
            }
            WaitForExclusiveFree(nWaits);
            if (m_nExclusive.exchange(1) == 0) {
                m_nOwnerThreadId.store(nThread, std::memory_order_relaxed);
                break;
            }
        }
        // New readers now stay out (they see the flag after counting themselves in and leave
        // again); wait for those already inside.
        m_nDrainingWriters.fetch_add(1);
        uint32_t nSpins = 0;
        for (const TReaderSlot& slot : m_aReaders)
            WaitWhile([&slot] { return slot.m_nCount.load() > 0; }, nSpins);
        m_nDrainingWriters.fetch_sub(1);
    }

    void ReleaseExclusive()
    {
        const uint32_t nReentries = m_nReentryCount.load(std::memory_order_relaxed);
        if (nReentries > 0) {
            m_nReentryCount.store(nReentries - 1, std::memory_order_relaxed);
            return;
        }
        m_nOwnerThreadId.store(0, std::memory_order_relaxed);
        m_nExclusive.exchange(0);
        if (m_nSleepers.load() != 0)
            m_nExclusive.notify_all();
    }

    // The slot of the calling thread's processor.
    static uint32_t CurrentSlot() { return CurrentProcessorNumber() % READER_SLOTS; }

    // Only this thread ever writes its own id there, so a match cannot be stale. Asked only
    // while the flag is taken: the id costs a call.
    bool IsOwnedByCaller() const { return m_nOwnerThreadId.load(std::memory_order_relaxed) == GetCurrentThreadId(); }

    uint32_t AcquireShared()
    {
        const uint32_t nSlot = CurrentSlot();
        std::atomic<uint32_t>& count = m_aReaders[nSlot].m_nCount;
        if (m_nExclusive.load() != 0 && IsOwnedByCaller()) {
            count.fetch_add(1);
            return nSlot;
        }
        uint32_t nSpins = 0;
        for (;;) {
            WaitForExclusiveFree(nSpins);
            count.fetch_add(1);
            // A writer may have taken the flag between the wait and the increment: either it
            // sees this count or this thread sees its flag (both sequentially consistent).
            if (m_nExclusive.load() == 0 || IsOwnedByCaller())
                return nSlot;
            count.fetch_sub(1);
            nSpins = SPIN_STAGE; // the budget is spent: yield between reads from now on
        }
    }
};

static_assert(std::is_trivially_destructible_v<CSharedSpinLock>);

// Holds a critical section entered through it; its end leaves as often as it is still entered:
// the section is recursive, so an extra Enter left once would keep it held after the guard.
class CCriticalSectionGuard {
public:
    explicit CCriticalSectionGuard(CCriticalSection& section, bool bEnter = true) : m_pSection(&section)
    {
        if (bEnter)
            Enter();
    }
    CCriticalSectionGuard(const CCriticalSectionGuard&) = delete;
    CCriticalSectionGuard& operator=(const CCriticalSectionGuard&) = delete;
    ~CCriticalSectionGuard()
    {
        while (m_nCount > 0)
            Leave();
    }

    void Enter()
    {
        m_pSection->Enter();
        ++m_nCount;
    }
    // Leaves only when the guard still holds the section.
    void Leave()
    {
        if (m_nCount > 0) {
            --m_nCount;
            m_pSection->Leave();
        }
    }
    // For code that re-enters the section through this guard and knows it holds it.
    void LeaveUnconditionally()
    {
        --m_nCount;
        m_pSection->Leave();
    }
    int32_t EntryCount() const { return m_nCount; }

private:
    int32_t m_nCount = 0;
    CCriticalSection* m_pSection;
};

// Lowers a shared counter at the end of the scope when armed (the counter was raised for it).
class CCounterGuard {
public:
    explicit CCounterGuard(std::atomic<int32_t>& counter, bool bArmed = true) : m_pCounter(&counter), m_bArmed(bArmed) {}
    CCounterGuard(const CCounterGuard&) = delete;
    CCounterGuard& operator=(const CCounterGuard&) = delete;
    ~CCounterGuard()
    {
        if (m_bArmed)
            m_pCounter->fetch_sub(1);
    }

    void Arm(bool bArmed = true) { m_bArmed = bArmed; }

private:
    std::atomic<int32_t>* m_pCounter;
    bool m_bArmed;
};

// Raises a counter owned by the calling thread for the length of a scope.
class CDecrementOnExit {
public:
    explicit CDecrementOnExit(uint8_t& counter) : m_pCounter(&counter) { ++*m_pCounter; }
    CDecrementOnExit(const CDecrementOnExit&) = delete;
    CDecrementOnExit& operator=(const CDecrementOnExit&) = delete;
    ~CDecrementOnExit() { --*m_pCounter; }

private:
    uint8_t* m_pCounter;
};

// Writes a saved value back to its place at the end of the scope. With bArmable the guard has
// an armed flag and restores only while armed.
template <class T, bool bArmable = false>
class CRestoreOnExit {
public:
    explicit CRestoreOnExit(T& place) : m_Saved(place), m_pPlace(&place) {}
    // Saves the value, then puts newValue in its place for the scope.
    CRestoreOnExit(T& place, T newValue) : m_Saved(place), m_pPlace(&place) { place = newValue; }
    CRestoreOnExit(const CRestoreOnExit&) = delete;
    CRestoreOnExit& operator=(const CRestoreOnExit&) = delete;
    ~CRestoreOnExit()
    {
        if constexpr (bArmable) {
            if (!m_bArmed)
                return;
        }
        *m_pPlace = m_Saved;
    }

    void Arm(bool bArmed = true)
        requires bArmable
    {
        m_bArmed = bArmed;
    }

private:
    struct TNoFlag {};
    using TArmedFlag = std::conditional_t<bArmable, bool, TNoFlag>;
    static constexpr TArmedFlag ArmedAtStart()
    {
        if constexpr (bArmable)
            return true;
        else
            return TNoFlag{};
    }
    [[no_unique_address]] TArmedFlag m_bArmed = ArmedAtStart();
    T m_Saved;
    T* m_pPlace;
};
