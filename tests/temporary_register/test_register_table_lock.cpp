// The striped lock of a register's table under many threads: run under ThreadSanitizer by the CI.
#include "temporary_register/register_table_lock.h"

#include "common/thread_state.h"
#include "platform/threads.h"
#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

template <class TCondition>
bool Eventually(TCondition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// One search thread's turns at a stripe: every fourth one exclusive (and now and then held long
// enough for the waiters to sleep), the others shared.
struct THoldsInTurn {
    static constexpr uint32_t HASH = 5;
    static constexpr int ROUNDS = 400;
    CRegisterTableLock* m_pLock = nullptr;
    long* m_pShared = nullptr; // written only under the exclusive hold
    std::atomic<long>* m_pReads = nullptr;
    int m_nIndex = 0;
};

uint32_t HoldInTurn(void* parameter)
{
    const THoldsInTurn& t = *static_cast<const THoldsInTurn*>(parameter);
    for (int r = 0; r < THoldsInTurn::ROUNDS; ++r) {
        if ((r + t.m_nIndex) % 4 == 0) {
            CRegisterTableLock::LockBucket<true> guard(*t.m_pLock, THoldsInTurn::HASH);
            ++*t.m_pShared;
            if (r % 100 == 0)
                std::this_thread::sleep_for(2ms);
        } else {
            CRegisterTableLock::LockBucket<false> guard(*t.m_pLock, THoldsInTurn::HASH);
            *t.m_pReads += *t.m_pShared >= 0 ? 1 : 0;
        }
    }
    return 1;
}

} // namespace

// Readers and writers of a stripe held for long fall asleep, counted on the stripe, and every
// one of them gets in when the holder lets go.
TEST(RegisterTableLockThreads, WaitersOfALongHoldSleepCountedAndAllGetIn)
{
    static CRegisterTableLock lock;
    lock.FollowBucketCount(1024);
    constexpr uint32_t HASH = 77;
    constexpr int READERS = 4;
    constexpr int WRITERS = 2;
    std::atomic<long> tids[READERS + WRITERS];
    for (auto& tid : tids)
        tid = 0;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    {
        CRegisterTableLock::LockBucket<true> holder(lock, HASH);
        for (int i = 0; i < READERS + WRITERS; ++i)
            threads.emplace_back([&, i] {
                tids[i] = KernelThreadId();
                if (i < READERS) {
                    CRegisterTableLock::LockBucket<false> guard(lock, HASH);
                    ++done;
                } else {
                    CRegisterTableLock::LockBucket<true> guard(lock, HASH);
                    ++done;
                }
            });
        for (auto& tid : tids) {
            ASSERT_TRUE(Eventually([&] { return tid.load() != 0; }));
            EXPECT_TRUE(ThreadFallsAsleep(tid.load())) << "thread " << tid.load() << " does not sleep";
        }
        EXPECT_TRUE(Eventually([&] { return lock.StripeOf(HASH).m_nSleepers.load() == READERS + WRITERS; }));
        EXPECT_EQ(done.load(), 0);
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(done.load(), READERS + WRITERS);
    EXPECT_EQ(lock.StripeOf(HASH).m_nSleepers.load(), 0u);
    EXPECT_EQ(lock.StripeOf(HASH).m_nState.load(), 0u);
    EXPECT_EQ(lock.ReadersOf(HASH), 0u);
}

// Short holds of one stripe taken in turn by more search threads than processors, so that the
// waiters cut their spinning short, long enough now and then for them to sleep: no wake-up is
// lost and no reader meets a writer.
TEST(RegisterTableLockThreads, ManyHoldsOfOneStripeLoseNoWakeUp)
{
    static CRegisterTableLock lock;
    lock.FollowBucketCount(1024);
    const int threadCount = static_cast<int>(std::max(4u, 2 * std::thread::hardware_concurrency()));
    long shared = 0;
    std::atomic<long> reads{0};
    std::vector<THoldsInTurn> turns(static_cast<size_t>(threadCount));
    std::vector<CSearchThread*> threads;
    for (int i = 0; i < threadCount; ++i) {
        turns[static_cast<size_t>(i)] = THoldsInTurn{&lock, &shared, &reads, i};
        threads.push_back(CreateSuspendedSearchThread(HoldInTurn, &turns[static_cast<size_t>(i)], SearchThreadStackSize(0), 0));
        ASSERT_NE(threads.back(), nullptr);
    }
    for (CSearchThread* thread : threads)
        ResumeSearchThread(thread);
    for (CSearchThread* thread : threads)
        CloseSearchThread(thread);
    long writes = 0;
    for (int i = 0; i < threadCount; ++i)
        for (int r = 0; r < THoldsInTurn::ROUNDS; ++r)
            writes += (r + i) % 4 == 0 ? 1 : 0;
    EXPECT_EQ(shared, writes);
    EXPECT_EQ(reads.load(), static_cast<long>(threadCount) * THoldsInTurn::ROUNDS - writes);
    EXPECT_EQ(lock.StripeOf(THoldsInTurn::HASH).m_nSleepers.load(), 0u);
    EXPECT_EQ(lock.StripeOf(THoldsInTurn::HASH).m_nState.load(), 0u);
    EXPECT_EQ(lock.ReadersOf(THoldsInTurn::HASH), 0u);
}

// A shared hold counts itself in on a free stripe, beside other readers and beside its own
// exclusive hold, and counts itself out again.
TEST(RegisterTableLock, SharedHoldCountsOnAnyStripeItMayEnter)
{
    static CRegisterTableLock lock;
    lock.FollowBucketCount(1024);
    constexpr uint32_t HASH = 19;
    const auto state = [&] { return lock.ReadersOf(HASH); };
    struct TCase {
        int readersIn;
        bool bOwnExclusive;
    };
    for (const TCase& k : {TCase{0, false}, TCase{1, false}, TCase{3, false}, TCase{0, true}}) {
        SCOPED_TRACE(std::to_string(k.readersIn) + (k.bOwnExclusive ? " owner" : ""));
        std::vector<std::unique_ptr<CRegisterTableLock::LockBucket<false>>> others;
        for (int i = 0; i < k.readersIn; ++i)
            others.push_back(std::make_unique<CRegisterTableLock::LockBucket<false>>(lock, HASH));
        std::unique_ptr<CRegisterTableLock::LockBucket<true>> own;
        if (k.bOwnExclusive)
            own = std::make_unique<CRegisterTableLock::LockBucket<true>>(lock, HASH);
        const uint32_t before = state();
        {
            CRegisterTableLock::LockBucket<false> guard(lock, HASH);
            EXPECT_EQ(state(), before + 1);
        }
        EXPECT_EQ(state(), before);
        own.reset();
        others.clear();
        EXPECT_EQ(state(), 0u);
    }
}

// The try hold counts itself in beside other readers as the shared hold does, but on a stripe
// held exclusively, its own caller's hold too, it holds nothing and leaves the state as it was.
TEST(RegisterTableLock, TryHoldGetsInBesideReadersOnlyAndNeverWaits)
{
    static CRegisterTableLock lock;
    lock.FollowBucketCount(1024);
    constexpr uint32_t HASH = 23;
    const auto state = [&] { return lock.ReadersOf(HASH); };
    struct TCase {
        int readersIn;
        bool bOwnExclusive;
    };
    for (const TCase& k : {TCase{0, false}, TCase{2, false}, TCase{0, true}, TCase{1, true}}) {
        SCOPED_TRACE(std::to_string(k.readersIn) + (k.bOwnExclusive ? " owner" : ""));
        std::unique_ptr<CRegisterTableLock::LockBucket<true>> own;
        if (k.bOwnExclusive)
            own = std::make_unique<CRegisterTableLock::LockBucket<true>>(lock, HASH);
        std::vector<std::unique_ptr<CRegisterTableLock::LockBucket<false>>> others;
        for (int i = 0; i < k.readersIn; ++i)
            others.push_back(std::make_unique<CRegisterTableLock::LockBucket<false>>(lock, HASH));
        const uint32_t before = state();
        {
            CRegisterTableLock::TryLockBucketShared guard(lock, HASH);
            EXPECT_EQ(guard.IsHeld(), !k.bOwnExclusive);
            EXPECT_EQ(state(), before + (k.bOwnExclusive ? 0 : 1));
        }
        EXPECT_EQ(state(), before);
        others.clear();
        own.reset();
        EXPECT_EQ(state(), 0u);
    }
}

// A reader that finds a writer waits outside: once it has seen the writer it is not counted
// beside it, and it gets in once the writer lets go.
TEST(RegisterTableLockThreads, ReaderWaitsUncountedWhileAWriterHolds)
{
    static CRegisterTableLock lock;
    lock.FollowBucketCount(1024);
    constexpr uint32_t HASH = 23;
    const CRegisterTableLock::TStripe& stripe = lock.StripeOf(HASH);
    std::atomic<bool> bIn{false};
    bool bSeen = false; // the reader counted in, or in, beside the writer
    std::thread reader;
    {
        CRegisterTableLock::LockBucket<true> writer(lock, HASH);
        reader = std::thread([&] {
            CRegisterTableLock::LockBucket<false> guard(lock, HASH);
            bIn = true;
        });
        std::this_thread::sleep_for(20ms); // past its first look at the stripe
        // Through its spinning and yielding until it sleeps: no count shows it.
        const auto until = std::chrono::steady_clock::now() + 200ms;
        while (std::chrono::steady_clock::now() < until && !bSeen)
            bSeen = stripe.m_nState.load() != CRegisterTableLock::WRITER || lock.ReadersOf(HASH) != 0 || bIn.load();
    }
    reader.join();
    EXPECT_FALSE(bSeen);
    EXPECT_TRUE(bIn.load());
    EXPECT_EQ(stripe.m_nState.load(), 0u);
    EXPECT_EQ(lock.ReadersOf(HASH), 0u);
}

// A writer waiting for the readers inside keeps no new reader out, so a reader that loses its
// processor during a hold stops no other look-up; the writer gets in once the last one leaves.
TEST(RegisterTableLockThreads, ReaderGetsInWhileAWriterWaitsForReaders)
{
    static CRegisterTableLock lock;
    lock.FollowBucketCount(1024);
    constexpr uint32_t HASH = 29;
    const CRegisterTableLock::TStripe& stripe = lock.StripeOf(HASH);
    std::atomic<bool> bWriterIn{false};
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bReaderIn{false};
    std::thread writer, reader;
    {
        CRegisterTableLock::LockBucket<false> first(lock, HASH);
        writer = std::thread([&] {
            bStarted = true;
            CRegisterTableLock::LockBucket<true> guard(lock, HASH);
            bWriterIn = true;
        });
        ASSERT_TRUE(Eventually([&] { return bStarted.load(); }));
        std::this_thread::sleep_for(20ms); // into its wait
        reader = std::thread([&] {
            CRegisterTableLock::LockBucket<false> guard(lock, HASH);
            bReaderIn = true;
        });
        // A reader kept out gets in only once the first one leaves: the joins come after that.
        const bool bReaderGotIn = Eventually([&] { return bReaderIn.load(); });
        EXPECT_TRUE(bReaderGotIn);
        EXPECT_FALSE(bWriterIn.load());
        if (bReaderGotIn) {
            reader.join();
            // The first reader alone, without a writer's mark.
            EXPECT_EQ(lock.ReadersOf(HASH), 1u);
            EXPECT_EQ(stripe.m_nState.load(), 0u);
        }
    }
    if (reader.joinable())
        reader.join();
    writer.join();
    EXPECT_TRUE(bWriterIn.load());
    EXPECT_EQ(stripe.m_nState.load(), 0u);
    EXPECT_EQ(lock.ReadersOf(HASH), 0u);
}

// King, rook and king, every placement: the buckets of a large table spread evenly over the
// stripes, so that no stripe is the meeting place of the look-ups.
TEST(RegisterTableLock, StripesOfKingRookKingBoardsAreEven)
{
    CRegisterTableLock lock;
    lock.FollowBucketCount(REGISTER_BUCKETS_LARGE);
    std::vector<uint32_t> perStripe(CRegisterTableLock::STRIPES);
    uint32_t boards = 0;
    TChessboard board;
    for (uint8_t wk = 0; wk < 64; ++wk)
        for (uint8_t bk = 0; bk < 64; ++bk)
            for (uint8_t wr = 0; wr < 64; ++wr) {
                if (wk == bk || wk == wr || bk == wr)
                    continue;
                std::fill(std::begin(board.m_cFields), std::end(board.m_cFields), 0);
                board.m_cFields[wk] = WHITE_KING;
                board.m_cFields[bk] = BLACK_KING;
                board.m_cFields[wr] = WHITE_ROOK;
                const CRegisterTableLock::TStripe& stripe = lock.StripeOf(TChessboard::CalculateHash(board));
                ++perStripe[static_cast<uint32_t>(&stripe - &lock.StripeOf(0))];
                ++boards;
            }
    const uint32_t busiest = *std::max_element(perStripe.begin(), perStripe.end());
    EXPECT_LT(busiest, 1.15 * boards / CRegisterTableLock::STRIPES);
    EXPECT_EQ(std::count(perStripe.begin(), perStripe.end(), 0u), 0);
}
