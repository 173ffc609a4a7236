#include "board/analysis_context.h"
#include "problems/chess_problem.h"
#include "problems/multithreaded_chessboard.h"
#include "search/threads/thread_numbering.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

namespace {

// A node of a problem with a multithreaded start board: t threads per level, the problem's
// thread count and the previous (forced-over) count, m full moves made, thread n.
struct TNumbering {
    TChessProblem problem;
    TChessboard node{true};

    TNumbering() { node.m_pProblem = &problem; }

    TChessboard& At(int threadsPerLevel, int problemThreads, uint32_t previous, int moves, int32_t thread)
    {
        problem.m_cThreads = static_cast<uint8_t>(problemThreads);
        if (problem.m_cBoardFlags == BOARD_FLAGS_SOLVING_ROOT)
            static_cast<TMultithreadedChessboard*>(problem.m_pStartChessboard)->m_nPreviousThreadCount = previous;
        node.m_pAnalysisContext->m_Control.m_cThreadsPerLevel = static_cast<uint8_t>(threadsPerLevel);
        node.m_pAnalysisContext->m_Pass.m_shThreadNumber = thread;
        node.m_shPliesAtRoot = 41;
        node.m_shPliesLeft = static_cast<uint16_t>(41 - 2 * moves);
        return node;
    }
};

} // namespace

TEST(ThreadNumbering, FirstNumbersOfTheNextLevel)
{
    TNumbering n;
    // Single-threaded: the first level's first worker is 1 + n; three moves in thread 2 give 4.
    EXPECT_EQ(n.At(1, 1, 0, 1, 0).GetFirstThreadOfNextLevel(), 1);
    EXPECT_EQ(n.At(1, 1, 0, 3, 2).GetFirstThreadOfNextLevel(), 4);
    // m = 0 and m = 1 agree.
    EXPECT_EQ(n.At(4, 4, 0, 0, 3).GetFirstThreadOfNextLevel(), n.At(4, 4, 0, 1, 3).GetFirstThreadOfNextLevel());
    if (n.problem.m_cBoardFlags != BOARD_FLAGS_SOLVING_ROOT)
        GTEST_SKIP() << "a single-processor machine builds no multithreaded start board";
    // t = 8 with a previous count of 3: w = 3; with 8, 1 or a single-threaded problem w = 8.
    EXPECT_EQ(n.At(8, 2, 3, 1, 2).GetFirstThreadOfNextLevel(), 14);
    EXPECT_EQ(n.At(8, 2, 8, 1, 2).GetFirstThreadOfNextLevel(), 24);
    EXPECT_EQ(n.At(8, 2, 1, 1, 2).GetFirstThreadOfNextLevel(), 24);
    EXPECT_EQ(n.At(8, 1, 3, 1, 2).GetFirstThreadOfNextLevel(), 24);
}

TEST(ThreadNumbering, LevelsNeverShareANumber)
{
    // t = w = 4, three levels: 0-3, 4-19, 20-83, then 100-355; every worker number distinct.
    TNumbering n;
    std::set<int64_t> seen;
    std::vector<int64_t> level = {0, 1, 2, 3};
    seen.insert(level.begin(), level.end());
    for (int moves = 1; moves <= 3; ++moves) {
        std::vector<int64_t> next;
        for (int64_t thread : level) {
            const int64_t first = n.At(4, 4, 0, moves, static_cast<int32_t>(thread)).GetFirstThreadOfNextLevel();
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(seen.insert(first + k).second) << "number " << first + k << " twice";
                next.push_back(first + k);
            }
        }
        level = next;
    }
    EXPECT_EQ(*seen.rbegin(), 355);
    EXPECT_EQ(n.At(4, 4, 0, 2, 19).GetFirstThreadOfNextLevel(), 80);
    EXPECT_EQ(n.At(4, 4, 0, 3, 20).GetFirstThreadOfNextLevel(), 100);
}

TEST(ThreadNumbering, DeepLevelsRunOutOfNumbersInsteadOfWrapping)
{
    // 64 threads per level, each level's last worker splitting again: a 16-bit number would
    // wrap at the third level, a 32-bit one at the sixth; the computation reports numbers
    // beyond any thread number instead, and a fan-out there stays unsplit.
    TNumbering n;
    int64_t thread = 63;
    int levels = 0;
    while (thread <= INT32_MAX) {
        const int64_t first = n.At(64, 64, 0, 1 + levels, static_cast<int32_t>(thread)).GetFirstThreadOfNextLevel();
        ASSERT_GT(first, thread) << "level " << levels; // never wraps to a small number
        thread = first + 63;
        ++levels;
    }
    EXPECT_EQ(levels, 5);
    EXPECT_GT(n.At(64, 64, 0, 1, 0x7FFFFFFF).GetFirstThreadOfNextLevel(), int64_t{INT32_MAX});
    EXPECT_GT(n.At(64, 64, 0, 1, -1).GetFirstThreadOfNextLevel(), int64_t{INT32_MAX});
}

TEST(ThreadNumbering, AThreadThatSkippedALevelNumbersItsWorkersAsBefore)
{
    // t = w = 4. A first-level thread that did not split at its first full move (one move,
    // a nested search) splits deeper: its workers keep the numbers of its own range, apart
    // from those of every other thread, whatever the depth of the node.
    TNumbering n;
    std::map<int64_t, int64_t> owner; // worker number -> thread that starts it
    for (int64_t thread = 0; thread < 100; ++thread) {
        const int64_t first = n.At(4, 4, 0, 1, static_cast<int32_t>(thread)).GetFirstThreadOfNextLevel();
        for (int moves = 2; moves <= 6; ++moves)
            EXPECT_EQ(n.At(4, 4, 0, moves, static_cast<int32_t>(thread)).GetFirstThreadOfNextLevel(), first)
                << "thread " << thread << " after " << moves << " moves";
        EXPECT_GT(first, thread);
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(owner.emplace(first + k, thread).second) << "number " << first + k << " twice";
    }
    // Thread 5 of the first level splitting three moves deep, beside thread 9 splitting at its
    // own level: 24 .. 27 and 40 .. 43.
    EXPECT_EQ(n.At(4, 4, 0, 3, 5).GetFirstThreadOfNextLevel(), 24);
    EXPECT_EQ(n.At(4, 4, 0, 2, 9).GetFirstThreadOfNextLevel(), 40);
}

TEST(ThreadNumbering, ThreadsOfTheNextLevel)
{
    TNumbering n;
    n.problem.m_cMultithreadingLevels = 2;
    TChessboard& node = n.At(4, 4, 0, 1, 2);
    const int64_t first = node.GetFirstThreadOfNextLevel();
    // Every worker of the fan-out (w = 4), none of the next thread's.
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(node.IsThreadOfNextLevel(static_cast<int32_t>(first + k)));
    EXPECT_FALSE(node.IsThreadOfNextLevel(static_cast<int32_t>(first + 4)));
    EXPECT_FALSE(node.IsThreadOfNextLevel(static_cast<int32_t>(first - 1)));
    // At or below the last level nothing belongs to a next level.
    EXPECT_FALSE(n.At(4, 4, 0, 2, 2).IsThreadOfNextLevel(static_cast<int32_t>(n.node.GetFirstThreadOfNextLevel())));
    if (n.problem.m_cBoardFlags != BOARD_FLAGS_SOLVING_ROOT)
        return;
    // A previous thread count of 5 widens the range to f .. f + 5.
    TChessboard& forced = n.At(8, 4, 5, 1, 2);
    const int64_t f = forced.GetFirstThreadOfNextLevel();
    for (int k = 0; k <= 5; ++k)
        EXPECT_TRUE(forced.IsThreadOfNextLevel(static_cast<int32_t>(f + k)));
    EXPECT_FALSE(forced.IsThreadOfNextLevel(static_cast<int32_t>(f + 6)));
}

TEST(ThreadNumbering, PlaceOfANumberAndNoNumbersForASchedulerWorker)
{
    // t = w = 4: 0-3, 4-19, 20-83 (of a range up to 99), 100-...
    const struct {
        int64_t m_nNumber;
        int m_nLevel;
        int64_t m_nIndex, m_nNextFirst;
    } cases[] = {{0, 0, 0, 4}, {3, 0, 3, 4}, {4, 1, 0, 20}, {19, 1, 15, 20}, {20, 2, 0, 100}, {99, 2, 79, 100},
                 {100, 3, 0, 500}, {-1, -1, 0, 0}, {int64_t{1} << 41, -1, 0, 0}};
    for (const auto& c : cases) {
        const TThreadPlace place = LocateThreadNumber(c.m_nNumber, 4, 4);
        EXPECT_EQ(place.m_nLevel, c.m_nLevel) << c.m_nNumber;
        if (c.m_nLevel >= 0) {
            EXPECT_EQ(place.m_nIndex, c.m_nIndex) << c.m_nNumber;
            EXPECT_EQ(place.m_nNextFirst, c.m_nNextFirst) << c.m_nNumber;
        }
    }
    // A scheduler worker shares its node thread's number with its siblings: it has no numbers
    // of its own to give, so no fan-out splits under it and no number is one of its workers'.
    TNumbering n;
    n.problem.m_cMultithreadingLevels = 2;
    TChessboard& node = n.At(4, 4, 0, 1, 2);
    const int64_t first = node.GetFirstThreadOfNextLevel();
    node.m_pAnalysisContext->m_Pass.m_shSchedulerNodePlies = 17;
    EXPECT_GT(node.GetFirstThreadOfNextLevel(), int64_t{INT32_MAX});
    EXPECT_FALSE(node.IsThreadOfNextLevel(static_cast<int32_t>(first)));
    node.m_pAnalysisContext->m_Pass.m_shSchedulerNodePlies = 0;
}
