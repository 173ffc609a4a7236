// The striped lock of a register's table under many threads: run under ThreadSanitizer by the CI.
#include "temporary_register/register_table_lock.h"

#include "common/thread_state.h"
#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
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
}

// Short holds of one stripe taken in turn by more threads than processors, long enough now and
// then for the waiters to sleep: no wake-up is lost and no reader meets a writer.
TEST(RegisterTableLockThreads, ManyHoldsOfOneStripeLoseNoWakeUp)
{
    static CRegisterTableLock lock;
    lock.FollowBucketCount(1024);
    constexpr uint32_t HASH = 5;
    const int threadCount = static_cast<int>(std::max(4u, 2 * std::thread::hardware_concurrency()));
    constexpr int ROUNDS = 400;
    long shared = 0; // written only under the exclusive hold
    std::atomic<long> reads{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            for (int r = 0; r < ROUNDS; ++r) {
                if ((r + i) % 4 == 0) {
                    CRegisterTableLock::LockBucket<true> guard(lock, HASH);
                    ++shared;
                    if (r % 100 == 0)
                        std::this_thread::sleep_for(2ms);
                } else {
                    CRegisterTableLock::LockBucket<false> guard(lock, HASH);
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
    EXPECT_EQ(lock.StripeOf(HASH).m_nSleepers.load(), 0u);
    EXPECT_EQ(lock.StripeOf(HASH).m_nState.load(), 0u);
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
