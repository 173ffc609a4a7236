// The lock of a register's table: the buckets fall into stripes, each a reader/writer spin lock.
// A look-up takes its bucket's stripe shared and an insert takes it exclusively, so an insert
// holds up only the look-ups of its own stripe; with one lock for the whole table every insert
// stopped the look-ups of every thread. What changes the bucket array or walks the whole table
// takes every stripe, in index order.
// A reader counts itself in on a line of its processor's reader slot, not on the stripe: with
// the count on the stripe's line, every look-up of every thread wrote one of 256 lines that the
// others wrote too, and at 16 threads the line's trip between the processors was most of a
// look-up's time. A slot by thread was shared by two or three threads running at once where
// the scheduler levels start more threads than there are processors. A writer marks the stripe
// and then reads the stripe's count of every slot.
// As CSharedSpinLock: the exclusive side is re-entrant for its owner, which may also take the
// lock shared; a shared holder must not ask for it exclusively. Waiters for a writer spin, yield
// a few times and then sleep on the stripe until it lets go; a writer that finds readers inside
// takes its mark off again, so that it keeps no new ones out while it waits for them. A stripe
// counts its sleepers, and a release wakes only when there are any: the library's own check
// shares one waiter count among every aligned address, so a single thread asleep anywhere made
// each release a system call.
#pragma once

#include "platform/threads.h"
#include "temporary_register/register_combined_map.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>

class CRegisterTableLock {
public:
    static constexpr uint32_t STRIPE_BITS = 8;
    static constexpr uint32_t STRIPES = 1u << STRIPE_BITS;
    // Processors share a slot only beyond this many.
    static constexpr uint32_t READER_SLOTS = 16;
    static constexpr uint32_t SPIN_STAGE = 64000;
    // The reads after which a waiter asks whether the processors are oversubscribed; if they
    // are, the rest of the spin stage is skipped (see WaitForNoWriter).
    static constexpr uint32_t CROWDED_SPIN_STAGE = 1024;
    static constexpr uint32_t YIELD_STAGE = 8;
    // The reads of a writer waiting for readers inside its stripe before it yields between them.
    static constexpr uint32_t READER_SPIN_STAGE = 1024;
    static constexpr uint32_t WRITER = 1u << 31; // a stripe's state while held exclusively

    struct alignas(64) TStripe {
        std::atomic<uint32_t> m_nState{0};         // WRITER while held exclusively, else 0
        std::atomic<uint32_t> m_nOwnerThreadId{0}; // the exclusive holder, 0 when free
        std::atomic<uint32_t> m_nReentryCount{0};  // entries of the owner beyond the first; owner only
        std::atomic<uint32_t> m_nSleepers{0};      // threads asleep on m_nState, or about to be
    };
    // The readers of one slot inside each stripe.
    struct alignas(64) TReaderSlot {
        std::atomic<uint32_t> m_aCount[STRIPES] = {};
    };

    constexpr CRegisterTableLock() noexcept = default;
    CRegisterTableLock(const CRegisterTableLock&) = delete;
    CRegisterTableLock& operator=(const CRegisterTableLock&) = delete;

    // A stripe must cover whole buckets, so it is chosen by the bucket index: the lock follows
    // the table's bucket count, which changes only while every stripe is held (or the table is
    // not shared yet). The index is mixed: the low bits of the board hashes are far from even
    // (with two kings and a rook 155 of 256 stripes got buckets, the busiest twice the average).
    void FollowBucketCount(uint32_t bucketCount)
    {
        m_nBucketMask.store(std::max<uint32_t>(bucketCount, 1) - 1, std::memory_order_relaxed);
    }
    uint32_t BucketMask() const { return m_nBucketMask.load(std::memory_order_relaxed); }
    static uint32_t StripeIndex(uint32_t hash, uint32_t bucketMask)
    {
        return ((hash & bucketMask) * 0x9E3779B1u) >> (32 - STRIPE_BITS);
    }
    // The stripe that holds a hash's bucket now, for a look at its state.
    const TStripe& StripeOf(uint32_t hash) const { return m_aStripes[StripeIndex(hash, BucketMask())]; }
    // The readers inside that stripe now, over every slot.
    uint32_t ReadersOf(uint32_t hash) const
    {
        const uint32_t i = StripeIndex(hash, BucketMask());
        uint32_t n = 0;
        for (const TReaderSlot& slot : m_aReaders)
            n += slot.m_aCount[i].load();
        return n;
    }
    void SwapBucketMask(CRegisterTableLock& other)
    {
        m_nBucketMask.store(other.m_nBucketMask.exchange(BucketMask(), std::memory_order_relaxed),
                            std::memory_order_relaxed);
    }

    // Holds the stripe of one bucket (by the item's hash), shared or exclusively.
    template <bool bExclusive>
    class LockBucket {
    public:
        [[nodiscard]] LockBucket(const CRegisterTableLock& lock, uint32_t hash)
        {
            CRegisterTableLock& owner = const_cast<CRegisterTableLock&>(lock);
            for (;;) {
                const uint32_t nMask = owner.BucketMask();
                const uint32_t i = StripeIndex(hash, nMask);
                if constexpr (bExclusive) {
                    m_pHeld = &owner.m_aStripes[i];
                    owner.AcquireExclusive(i);
                } else {
                    m_pHeld = &owner.m_aReaders[OwnReaderSlot()].m_aCount[i];
                    owner.AcquireShared(i, *m_pHeld);
                }
                // Held, the mask can no longer change; it may have changed before.
                if (owner.BucketMask() == nMask)
                    return;
                Release();
            }
        }
        LockBucket(const LockBucket&) = delete;
        LockBucket& operator=(const LockBucket&) = delete;
        ~LockBucket() { Release(); }

    private:
        void Release()
        {
            if constexpr (bExclusive)
                ReleaseExclusive(*m_pHeld);
            else
                m_pHeld->fetch_sub(1);
        }

        // The stripe held exclusively, or the reader count this hold is in.
        std::conditional_t<bExclusive, TStripe, std::atomic<uint32_t>>* m_pHeld;
    };

    // Holds the stripe of one bucket shared if no writer (the caller included) has it, else
    // nothing: it neither waits nor calls, so a look-up's own path keeps no value over a call,
    // and a stripe found held sends it to its full path (LockBucket) out of line.
    class TryLockBucketShared {
    public:
        [[nodiscard]] TryLockBucketShared(const CRegisterTableLock& lock, uint32_t hash)
            : m_pCount(TryAcquire(const_cast<CRegisterTableLock&>(lock), hash))
        {
        }
        TryLockBucketShared(const TryLockBucketShared&) = delete;
        TryLockBucketShared& operator=(const TryLockBucketShared&) = delete;
        ~TryLockBucketShared()
        {
            if (m_pCount)
                m_pCount->fetch_sub(1);
        }
        bool IsHeld() const { return m_pCount != nullptr; }

    private:
        // The reader count this hold is in, or null.
        static std::atomic<uint32_t>* TryAcquire(CRegisterTableLock& owner, uint32_t hash)
        {
            const uint32_t nMask = owner.BucketMask();
            const uint32_t i = StripeIndex(hash, nMask);
            std::atomic<uint32_t>& count = owner.m_aReaders[OwnReaderSlot()].m_aCount[i];
            count.fetch_add(1);
            // Held, the mask can no longer change; it may have changed before.
            if ((owner.m_aStripes[i].m_nState.load() & WRITER) != 0 || owner.BucketMask() != nMask) {
                count.fetch_sub(1);
                return nullptr;
            }
            return &count;
        }

        std::atomic<uint32_t>* const m_pCount;
    };

    // Holds every stripe, shared or exclusively; an exclusive hold lets the mask follow the
    // table's bucket count at its end.
    template <bool bExclusive>
    class LockTable {
    public:
        [[nodiscard]] explicit LockTable(const CRegisterTableLock& lock, const TRegisterCombinedMap* table = nullptr)
            : m_pLock(&const_cast<CRegisterTableLock&>(lock)), m_pTable(table), m_nSlot(OwnReaderSlot())
        {
            for (uint32_t i = 0; i < STRIPES; ++i) {
                if constexpr (bExclusive)
                    m_pLock->AcquireExclusive(i);
                else
                    m_pLock->AcquireShared(i, m_pLock->m_aReaders[m_nSlot].m_aCount[i]);
            }
        }
        LockTable(const LockTable&) = delete;
        LockTable& operator=(const LockTable&) = delete;
        ~LockTable()
        {
            if constexpr (bExclusive) {
                if (m_pTable)
                    m_pLock->FollowBucketCount(m_pTable->m_nBucketCount);
            }
            for (uint32_t i = 0; i < STRIPES; ++i) {
                if constexpr (bExclusive)
                    ReleaseExclusive(m_pLock->m_aStripes[i]);
                else
                    m_pLock->m_aReaders[m_nSlot].m_aCount[i].fetch_sub(1);
            }
        }

    private:
        CRegisterTableLock* m_pLock;
        const TRegisterCombinedMap* m_pTable;
        uint32_t m_nSlot;
    };
    using LockExclusive = LockTable<true>;
    using LockShared = LockTable<false>;

private:
    // The reader slot of the caller's processor. A hold counts out where it counted in, if the
    // thread has moved on meanwhile too.
    static uint32_t OwnReaderSlot() { return CurrentProcessorNumber() % READER_SLOTS; }

    // Waits until the stripe has no writer: SPIN_STAGE reads, YIELD_STAGE yields, then sleeps
    // until the writer's release wakes it. A writer not gone after CROWDED_SPIN_STAGE reads while
    // more search threads run than there are processors has most likely lost its processor:
    // with nested levels of workers, waiters that read on took the processors it needed to get
    // back, and spent a tenth of the solve's time so.
    static void WaitForNoWriter(TStripe& stripe, uint32_t& nSpins)
    {
        for (;;) {
            const uint32_t nState = stripe.m_nState.load();
            if ((nState & WRITER) == 0)
                return;
            if (nSpins < SPIN_STAGE + YIELD_STAGE) {
                if (nSpins == CROWDED_SPIN_STAGE && AreProcessorsOversubscribed())
                    nSpins = SPIN_STAGE;
                if (nSpins++ >= SPIN_STAGE)
                    YieldThread();
            } else {
                // Counted before the state is read again (both sequentially consistent): either
                // the release sees the count and wakes, or the wait sees the changed state.
                stripe.m_nSleepers.fetch_add(1);
                stripe.m_nState.wait(nState);
                stripe.m_nSleepers.fetch_sub(1);
            }
        }
    }

    // Only this thread ever writes its own id there, so a match cannot be stale.
    static bool IsOwnedByCaller(const TStripe& stripe)
    {
        return stripe.m_nOwnerThreadId.load(std::memory_order_relaxed) == GetCurrentThreadId();
    }

    // Counts the caller in on count (its slot's for stripe i) once the stripe has no writer but
    // the caller. The count goes up before the mark is read, and a writer reads the counts after
    // it set its mark (all sequentially consistent): either the writer sees this reader or the
    // reader sees the writer, which it then waits for counted out.
    void AcquireShared(uint32_t i, std::atomic<uint32_t>& count)
    {
        count.fetch_add(1);
        if ((m_aStripes[i].m_nState.load() & WRITER) != 0)
            AcquireSharedContended(m_aStripes[i], count);
    }

    // AcquireShared after it met a writer, counted in. Out of line, so that the look-ups' own
    // code keeps its registers for the free stripe that they nearly always find.
    [[gnu::noinline, gnu::cold]] static void AcquireSharedContended(TStripe& stripe, std::atomic<uint32_t>& count)
    {
        uint32_t nSpins = 0;
        while ((stripe.m_nState.load() & WRITER) != 0 && !IsOwnedByCaller(stripe)) {
            count.fetch_sub(1);
            WaitForNoWriter(stripe, nSpins);
            count.fetch_add(1);
        }
    }

    // Whether any slot has a reader inside stripe i.
    bool HasReaders(uint32_t i) const
    {
        for (const TReaderSlot& slot : m_aReaders)
            if (slot.m_aCount[i].load() != 0)
                return true;
        return false;
    }

    // Waits until each slot has been seen without readers inside stripe i once, reading one
    // slot at a time, so that the wait does not take the lines of the others. Their holds are
    // short and their releases wake no one: a reader still inside after READER_SPIN_STAGE reads
    // has most likely lost its processor, and reads go on only between yields. Spun for the
    // whole SPIN_STAGE, a writer waited for a preempted reader for a time slice on a processor
    // that reader could have had back.
    void WaitForReaders(uint32_t i, uint32_t& nSpins) const
    {
        for (const TReaderSlot& slot : m_aReaders) {
            while (slot.m_aCount[i].load() != 0) {
                if (nSpins < READER_SPIN_STAGE)
                    ++nSpins;
                else
                    YieldThread();
            }
        }
    }

    // A writer gets in only when the stripe is free: it sets its mark, and if readers are
    // inside it takes the mark off and waits for them without keeping new ones out. With its
    // mark kept on, a reader that lost its processor inside a hold kept every look-up of the
    // stripe queued behind the writer until it ran again: a time slice, when other programs
    // share the processors. A writer may now wait longer on a stripe in demand, but it is one
    // thread where the queue was many.
    void AcquireExclusive(uint32_t i)
    {
        TStripe& stripe = m_aStripes[i];
        const uint32_t nThread = GetCurrentThreadId();
        uint32_t nSpins = 0, nReaderSpins = 0;
        for (;;) {
            uint32_t nState = 0;
            if (stripe.m_nState.compare_exchange_strong(nState, WRITER)) {
                if (!HasReaders(i))
                    break;
                ClearWriterMark(stripe);
                WaitForReaders(i, nReaderSpins);
                continue;
            }
            if (stripe.m_nOwnerThreadId.load(std::memory_order_relaxed) == nThread) {
                stripe.m_nReentryCount.store(stripe.m_nReentryCount.load(std::memory_order_relaxed) + 1,
                                             std::memory_order_relaxed);
                return;
            }
            WaitForNoWriter(stripe, nSpins);
        }
        stripe.m_nOwnerThreadId.store(nThread, std::memory_order_relaxed);
    }

    static void ClearWriterMark(TStripe& stripe)
    {
        stripe.m_nState.store(0);
        if (stripe.m_nSleepers.load() != 0)
            stripe.m_nState.notify_all();
    }

    static void ReleaseExclusive(TStripe& stripe)
    {
        const uint32_t nReentries = stripe.m_nReentryCount.load(std::memory_order_relaxed);
        if (nReentries > 0) {
            stripe.m_nReentryCount.store(nReentries - 1, std::memory_order_relaxed);
            return;
        }
        stripe.m_nOwnerThreadId.store(0, std::memory_order_relaxed);
        ClearWriterMark(stripe);
    }

    alignas(64) std::atomic<uint32_t> m_nBucketMask{0}; // read by every look-up, written rarely
    TStripe m_aStripes[STRIPES];
    TReaderSlot m_aReaders[READER_SLOTS];
};

static_assert(std::is_trivially_destructible_v<CRegisterTableLock>);
