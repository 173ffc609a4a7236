// A temporary register stays within its memory, however its items spread over the buckets and
// however often the clean-up empties them, whichever part (main table or heuristics) they fill;
// a register without memory stores nothing.
#include "register_test_util.h"

#include "platform/threads.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace register_test;

namespace {

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Two kings and a few figures anywhere: boards spread over every bucket, most items alone in
// theirs (the dearest case).
void SpreadBoard(std::mt19937& random, TChessboard& board)
{
    static constexpr uint8_t figures[] = {WHITE_PAWN, BLACK_PAWN, WHITE_KNIGHT, BLACK_KNIGHT, WHITE_ROOK, BLACK_ROOK, WHITE_QUEEN};
    std::fill(std::begin(board.m_cFields), std::end(board.m_cFields), 0);
    board.m_cFields[random() % 8] = WHITE_KING;
    board.m_cFields[56 + random() % 8] = BLACK_KING;
    for (int n = 0; n < 6; ++n) {
        uint8_t& field = board.m_cFields[8 + random() % 48];
        if (field == 0)
            field = figures[random() % std::size(figures)];
    }
}

} // namespace

TEST(RegisterMemory, ASmallRegisterKeepsItsCountAndItsMemory)
{
    const size_t heapBefore = HeapInUse();
    if (heapBefore == 0)
        GTEST_SKIP() << "the heap does not report its use (a sanitizer's allocator)";
    TRegisterMemoryShare share(1);
    TChessProblem problem;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    const uint32_t capacity = reg.m_nCapacity.load();
    ASSERT_GT(capacity, 0u);
    const size_t heapSized = HeapInUse(); // the bucket words are not items

    std::mt19937 random(7);
    TChessboard board;
    board.m_pProblem = &problem;
    size_t peak = 0;
    // Many times the capacity, so that clean-ups empty buckets over and over while new items
    // land in others.
    for (uint32_t i = 0; i < 30 * capacity; ++i) {
        SpreadBoard(random, board);
        board.InsertIntoTemporaryRegister(static_cast<uint16_t>(5 + 2 * (i % 6)), i % 3 == 0);
        ASSERT_LE(reg.GetElementsCount(), capacity) << i;
        if (i % 256 == 0)
            peak = std::max(peak, HeapInUse() - heapSized);
    }
    peak = std::max(peak, HeapInUse() - heapSized);
    EXPECT_GT(reg.GetElementsCount(), capacity / 2);
    EXPECT_LE(peak, reg.m_nUsableMemory.load()) << reg.GetElementsCount() << " items";
    board.m_pProblem = nullptr;
}

TEST(RegisterMemory, ARegisterWithoutMemoryStoresNothing)
{
    TRegisterMemoryShare share(0);
    TChessProblem problem;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    ASSERT_EQ(reg.m_nCapacity.load(), 0u);
    std::mt19937 random(11);
    TChessboard board;
    board.m_pProblem = &problem;
    for (int i = 0; i < 100; ++i) {
        SpreadBoard(random, board);
        board.InsertIntoTemporaryRegister(9, i % 2 == 0);
    }
    EXPECT_EQ(reg.GetElementsCount(), 0u);
    EXPECT_EQ(CountItems(reg.m_Table), 0u);
    board.m_pProblem = nullptr;
}

namespace {

constexpr uint32_t SH = 0x11, PARAMS = 0x2200;

// One result stored through the path the searches take: the main table or the heuristics' part.
void StoreResult(TAggregatedTemporaryChessboardRegister& reg, TChessboard& board, bool bUnderHeuristics)
{
    if (bUnderHeuristics)
        reg.InsertIntoSubregister(9, board, SH, PARAMS);
    else
        board.InsertIntoTemporaryRegister(9, false);
}

} // namespace

// A clean-up that has just run is not repeated: a store that finds the register full meanwhile
// must give up, into either part and whichever part filled it.
TEST(RegisterMemory, AFullRegisterRefusesEveryStoreWhileTheCleanUpRests)
{
    TRegisterMemoryShare share(1);
    for (const bool bFillUnderHeuristics : {false, true}) {
        for (const bool bStoreUnderHeuristics : {false, true}) {
            SCOPED_TRACE(std::string(bFillUnderHeuristics ? "filled under heuristics" : "main table filled") +
                         (bStoreUnderHeuristics ? ", stored under heuristics" : ", stored in the main table"));
            TChessProblem problem;
            TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
            reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
            const uint32_t capacity = reg.m_nCapacity.load();
            ASSERT_GT(capacity, 0u);
            uint32_t number = 0;
            while (reg.GetElementsCount() < capacity) {
                auto board = NumberedBoard(++number);
                board->m_pProblem = &problem;
                StoreResult(reg, *board, bFillUnderHeuristics);
                board->m_pProblem = nullptr;
            }
            ASSERT_EQ(reg.GetElementsCount(), capacity);
            for (int i = 0; i < 500; ++i) {
                reg.m_nLastCleanUpTick = GetTickCount64(); // another thread has just made room
                auto board = NumberedBoard(++number);
                board->m_pProblem = &problem;
                StoreResult(reg, *board, bStoreUnderHeuristics);
                board->m_pProblem = nullptr;
                ASSERT_LE(reg.GetElementsCount(), capacity) << i;
            }
        }
    }
}

// Sixteen search threads storing far more than a small register holds, half of them under
// heuristics: each check of the count may race with the other threads' stores, never more.
TEST(RegisterMemory, ManyThreadsStayWithinTheCapacity)
{
    TRegisterMemoryShare share(1);
    TChessProblem problem;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    const uint32_t capacity = reg.m_nCapacity.load();
    ASSERT_GT(capacity, 0u);
    constexpr uint32_t THREADS = 16;
    std::atomic<uint32_t> peak{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (uint32_t i = 0; i < 4 * capacity; ++i) {
                auto board = NumberedBoard(1 + t + THREADS * i);
                board->m_pProblem = &problem;
                StoreResult(reg, *board, t % 2 == 0);
                board->m_pProblem = nullptr;
                const uint32_t count = reg.GetElementsCount();
                for (uint32_t seen = peak.load(); count > seen && !peak.compare_exchange_weak(seen, count);) {
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(peak.load(), capacity + THREADS);
    // The stores did fill it. (The count at the end depends on when the last clean-up ran.)
    EXPECT_GT(peak.load(), capacity / 2);
}

// The count the capacity checks read is one value over both parts: each path that adds or drops
// items, in the main table or a sub-register, keeps it at the items the tables hold.
TEST(RegisterMemory, TheCountFollowsTheItemsOfBothParts)
{
    TRegisterMemoryShare share(1);
    constexpr uint32_t SH_OTHER = 0x21;
    TChessProblem problem;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    auto stored = [](const TAggregatedTemporaryChessboardRegister& r) {
        uint32_t n = CountItems(r.m_Table);
        for (const auto& [key, sub] : r.m_mapSubregisters)
            n += CountItems(sub->m_Table);
        return n;
    };
    uint32_t number = 0;
    // n new boards: main table (sh 0) or the sub-register of sh.
    auto store = [&](TAggregatedTemporaryChessboardRegister& r, uint32_t n, uint32_t sh) {
        for (uint32_t i = 0; i < n; ++i) {
            auto board = NumberedBoard(++number);
            board->m_pProblem = &problem;
            if (sh == 0)
                board->InsertIntoTemporaryRegister(9, false);
            else
                r.InsertIntoSubregister(9, *board, sh, PARAMS);
            board->m_pProblem = nullptr;
        }
    };
    store(reg, 100, 0);
    store(reg, 100, SH);
    store(reg, 100, SH_OTHER);
    ASSERT_EQ(stored(reg), 300u);
    EXPECT_EQ(reg.GetElementsCount(), 300u);
    // A known board adds no item.
    auto known = NumberedBoard(number);
    reg.InsertIntoSubregister(9, *known, SH_OTHER, PARAMS);
    EXPECT_EQ(reg.GetElementsCount(), 300u);

    // The main table's no-mates of 9 plies go, those under heuristics stay two plies longer.
    reg.RemoveNMovers(9);
    EXPECT_EQ(stored(reg), 200u);
    EXPECT_EQ(reg.GetElementsCount(), 200u);
    EXPECT_EQ(reg.RemoveDoubtful(SH, PARAMS), 100u);
    EXPECT_EQ(reg.GetElementsCount(), 100u);
    EXPECT_EQ(reg.GetDoubtfulElementsCount(), 100u);

    // Another bucket count drops the items of every table.
    store(reg, 50, 0);
    EXPECT_EQ(reg.GetElementsCount(), 150u);
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL / 2);
    EXPECT_EQ(stored(reg), 0u);
    EXPECT_EQ(reg.GetElementsCount(), 0u);

    // Swapped, each register counts the items it holds now, and goes on counting its new ones.
    store(reg, 30, 0);
    store(reg, 20, SH);
    TChessProblem otherProblem;
    TAggregatedTemporaryChessboardRegister& other = otherProblem.Solving().m_TemporaryRegister;
    other.SetBucketCount(REGISTER_BUCKETS_SMALL / 2);
    reg.Swap(other);
    EXPECT_EQ(reg.GetElementsCount(), 0u);
    EXPECT_EQ(other.GetElementsCount(), 50u);
    store(other, 5, SH_OTHER);
    store(other, 7, SH);
    EXPECT_EQ(stored(other), 62u);
    EXPECT_EQ(other.GetElementsCount(), 62u);
    EXPECT_EQ(reg.GetElementsCount(), 0u);

    // Clearing the sub-registers leaves the main table's count; the whole clear leaves none.
    other.Clear(255, true);
    EXPECT_EQ(other.GetElementsCount(), 30u);
    other.Clear(0, true);
    EXPECT_EQ(other.GetElementsCount(), 0u);
}
