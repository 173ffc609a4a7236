// The lock of a register's table: the buckets fall into stripes, each a reader/writer spin lock
// on a cache line of its own. A look-up takes its bucket's stripe shared and an insert takes it
// exclusively, so an insert holds up only the look-ups of its own stripe; with one lock for the
// whole table every insert stopped the look-ups of every thread. What changes the bucket array
// or walks the whole table takes every stripe, in index order.
// As CSharedSpinLock: the exclusive side is re-entrant for its owner, which may also take the
// lock shared; a shared holder must not ask for it exclusively. Waiters for a writer spin, yield
// a few times and then sleep on the stripe until it lets go; a writer waits for the readers
// inside by spinning and yielding, and keeps no new ones out meanwhile. A stripe counts its
// sleepers, and a release wakes only when there are any: the library's own check shares one
// waiter count among every aligned address, so a single thread asleep anywhere made each
// release a system call.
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
    static constexpr uint32_t SPIN_STAGE = 64000;
    // The reads after which a waiter asks whether the processors are oversubscribed; if they
    // are, the rest of the spin stage is skipped (see WaitForNoWriter).
    static constexpr uint32_t CROWDED_SPIN_STAGE = 1024;
    static constexpr uint32_t YIELD_STAGE = 8;
    static constexpr uint32_t WRITER = 1u << 31; // in a stripe's state, beside its reader count

    struct alignas(64) TStripe {
        std::atomic<uint32_t> m_nState{0};         // WRITER while held exclusively, plus the readers
        std::atomic<uint32_t> m_nOwnerThreadId{0}; // the exclusive holder, 0 when free
        std::atomic<uint32_t> m_nReentryCount{0};  // entries of the owner beyond the first; owner only
        std::atomic<uint32_t> m_nSleepers{0};      // threads asleep on m_nState, or about to be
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
                m_pStripe = &owner.m_aStripes[StripeIndex(hash, nMask)];
                Acquire<bExclusive>(*m_pStripe);
                // Held, the mask can no longer change; it may have changed before.
                if (owner.BucketMask() == nMask)
                    return;
                Release<bExclusive>(*m_pStripe);
            }
        }
        LockBucket(const LockBucket&) = delete;
        LockBucket& operator=(const LockBucket&) = delete;
        ~LockBucket() { Release<bExclusive>(*m_pStripe); }

    private:
        TStripe* m_pStripe;
    };

    // Holds the stripe of one bucket shared if no writer (the caller included) has it, else
    // nothing: it neither waits nor calls, so a look-up's own path keeps no value over a call,
    // and a stripe found held sends it to its full path (LockBucket) out of line.
    class TryLockBucketShared {
    public:
        [[nodiscard]] TryLockBucketShared(const CRegisterTableLock& lock, uint32_t hash)
            : m_pStripe(TryAcquire(const_cast<CRegisterTableLock&>(lock), hash))
        {
        }
        TryLockBucketShared(const TryLockBucketShared&) = delete;
        TryLockBucketShared& operator=(const TryLockBucketShared&) = delete;
        ~TryLockBucketShared()
        {
            if (m_pStripe)
                m_pStripe->m_nState.fetch_sub(1);
        }
        bool IsHeld() const { return m_pStripe != nullptr; }

    private:
        // The stripe, held, or null.
        static TStripe* TryAcquire(CRegisterTableLock& owner, uint32_t hash)
        {
            const uint32_t nMask = owner.BucketMask();
            TStripe& stripe = owner.m_aStripes[StripeIndex(hash, nMask)];
            // Guessed free first, as AcquireShared does.
            uint32_t nState = 0;
            if (!stripe.m_nState.compare_exchange_strong(nState, 1) &&
                ((nState & WRITER) != 0 || !stripe.m_nState.compare_exchange_strong(nState, nState + 1)))
                return nullptr;
            // Held, the mask can no longer change; it may have changed before.
            if (owner.BucketMask() != nMask) {
                stripe.m_nState.fetch_sub(1);
                return nullptr;
            }
            return &stripe;
        }

        TStripe* const m_pStripe;
    };

    // Holds every stripe, shared or exclusively; an exclusive hold lets the mask follow the
    // table's bucket count at its end.
    template <bool bExclusive>
    class LockTable {
    public:
        [[nodiscard]] explicit LockTable(const CRegisterTableLock& lock, const TRegisterCombinedMap* table = nullptr)
            : m_pLock(&const_cast<CRegisterTableLock&>(lock)), m_pTable(table)
        {
            for (TStripe& stripe : m_pLock->m_aStripes)
                Acquire<bExclusive>(stripe);
        }
        LockTable(const LockTable&) = delete;
        LockTable& operator=(const LockTable&) = delete;
        ~LockTable()
        {
            if constexpr (bExclusive) {
                if (m_pTable)
                    m_pLock->FollowBucketCount(m_pTable->m_nBucketCount);
            }
            for (TStripe& stripe : m_pLock->m_aStripes)
                Release<bExclusive>(stripe);
        }

    private:
        CRegisterTableLock* m_pLock;
        const TRegisterCombinedMap* m_pTable;
    };
    using LockExclusive = LockTable<true>;
    using LockShared = LockTable<false>;

private:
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

    template <bool bExclusive>
    static void Acquire(TStripe& stripe)
    {
        if constexpr (bExclusive)
            AcquireExclusive(stripe);
        else
            AcquireShared(stripe);
    }
    template <bool bExclusive>
    static void Release(TStripe& stripe)
    {
        if constexpr (bExclusive)
            ReleaseExclusive(stripe);
        else
            stripe.m_nState.fetch_sub(1);
    }

    // Only this thread ever writes its own id there, so a match cannot be stale.
    static bool IsOwnedByCaller(const TStripe& stripe)
    {
        return stripe.m_nOwnerThreadId.load(std::memory_order_relaxed) == GetCurrentThreadId();
    }

    static void AcquireShared(TStripe& stripe)
    {
        // A reader that sees a writer waits without counting itself in: counted in and out
        // again, the readers of a busy stripe kept a waiting writer from finding it free. The
        // count goes up by a compare-exchange that fails on a writer, so a reader never counts
        // itself in beside one. It first guesses a free stripe instead of reading the state:
        // the line then moves to this processor once, for writing, where a read followed by
        // an increment fetched it twice from the processor that last held it.
        uint32_t nState = 0;
        if (stripe.m_nState.compare_exchange_weak(nState, 1))
            return;
        AcquireSharedContended(stripe, nState);
    }

    // AcquireShared after its guess failed, nState the state seen. Out of line, so that the
    // look-ups' own code keeps its registers for the free stripe that they nearly always find.
    [[gnu::noinline, gnu::cold]] static void AcquireSharedContended(TStripe& stripe, uint32_t nState)
    {
        uint32_t nSpins = 0;
        for (;;) {
            if ((nState & WRITER) == 0) {
                if (stripe.m_nState.compare_exchange_weak(nState, nState + 1))
                    return;
                continue; // nState holds the state seen
            }
            if (IsOwnedByCaller(stripe)) {
                stripe.m_nState.fetch_add(1);
                return;
            }
            WaitForNoWriter(stripe, nSpins);
            nState = stripe.m_nState.load(std::memory_order_relaxed);
        }
    }

    // A writer gets in only when the stripe is free; while readers are inside it waits without
    // keeping new ones out. With its mark set first, a reader that lost its processor inside a
    // hold kept every look-up of the stripe queued behind the writer until it ran again: a time
    // slice, when other programs share the processors. A writer may now wait longer on a stripe
    // in demand, but it is one thread where the queue was many.
    static void AcquireExclusive(TStripe& stripe)
    {
        const uint32_t nThread = GetCurrentThreadId();
        uint32_t nState = 0;
        uint32_t nSpins = 0, nReaderSpins = 0;
        // Guessed free first; after that the state is only read until it is, so that the wait
        // does not take the line from the readers it waits for.
        while (!stripe.m_nState.compare_exchange_weak(nState, WRITER)) {
            for (;;) {
                if ((nState & WRITER) != 0) {
                    if (stripe.m_nOwnerThreadId.load(std::memory_order_relaxed) == nThread) {
                        stripe.m_nReentryCount.store(stripe.m_nReentryCount.load(std::memory_order_relaxed) + 1,
                                                     std::memory_order_relaxed);
                        return;
                    }
                    WaitForNoWriter(stripe, nSpins);
                } else if (nState != 0) {
                    // Readers inside: their holds are short, and their releases wake no one.
                    if (nReaderSpins < SPIN_STAGE)
                        ++nReaderSpins;
                    else
                        YieldThread();
                } else {
                    break;
                }
                nState = stripe.m_nState.load(std::memory_order_relaxed);
            }
        }
        stripe.m_nOwnerThreadId.store(nThread, std::memory_order_relaxed);
    }

    static void ReleaseExclusive(TStripe& stripe)
    {
        const uint32_t nReentries = stripe.m_nReentryCount.load(std::memory_order_relaxed);
        if (nReentries > 0) {
            stripe.m_nReentryCount.store(nReentries - 1, std::memory_order_relaxed);
            return;
        }
        stripe.m_nOwnerThreadId.store(0, std::memory_order_relaxed);
        stripe.m_nState.fetch_and(~WRITER);
        if (stripe.m_nSleepers.load() != 0)
            stripe.m_nState.notify_all();
    }

    alignas(64) std::atomic<uint32_t> m_nBucketMask{0}; // read by every look-up, written rarely
    TStripe m_aStripes[STRIPES];
};

static_assert(std::is_trivially_destructible_v<CRegisterTableLock>);
