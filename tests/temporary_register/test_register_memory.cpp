// A temporary register stays within its memory, however its items spread over the buckets and
// however often the clean-up empties them; a register without memory stores nothing.
#include "register_test_util.h"

#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <random>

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
