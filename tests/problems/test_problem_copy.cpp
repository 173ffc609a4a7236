// The copy of a problem record made for a trial pass keeps what the solve has learnt about the
// problem's positions.
#include "common/board_setup.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "problems/king_region.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ProblemCopy, KeepsKnownMates)
{
    TChessProblem source;
    TKnownMate known{};
    known.m_Fields.m_cFields[4] = WHITE_KING;
    known.m_Fields.m_cFields[60] = BLACK_KING;
    known.m_shLength = 5;
    source.Solving().m_setKnownMates.insert(known);
    const TChessProblem copy(source);
    // A const record offers its state through FindSolvingState, a pointer. The test dereferences
    // it at once, so the copy must have a solving state of its own as soon as it is constructed.
    ASSERT_EQ(copy.FindSolvingState()->m_setKnownMates.size(), 1u);
    EXPECT_EQ(copy.FindSolvingState()->m_setKnownMates.begin()->m_shLength, 5);
}

TEST(ProblemCopy, KeepsTheKingRegionCacheAsRecordsOfItsOwn)
{
    TChessProblem source;
    std::unique_ptr<TChessboard> board = MakeRootBoard("Kc2 kh8 pd3", 21);
    int8_t map[64];
    std::memset(map, KING_MAP_OPEN, sizeof map);
    source.Solving().m_KingRegionCache.Add(*board, map, NO_FIELD, NO_FIELD, Field("a1"), TKingStepMap());
    // Points into the source's cache and is taken before the copy is made, so that the two
    // addresses can be compared while both records are alive.
    const TKingRegion* kept = source.Solving().m_KingRegionCache.Find(*board, NO_FIELD, NO_FIELD);
    ASSERT_NE(kept, nullptr);

    const TChessProblem copy(source);
    TKingRegionCache& cache = copy.FindSolvingState()->m_KingRegionCache;
    ASSERT_EQ(cache.Size(), 1u);
    // The lookup repeats the board and the two NO_FIELD arguments given to Add, so a copy that
    // lost part of its key would find nothing here.
    const TKingRegion* copied = cache.Find(*board, NO_FIELD, NO_FIELD);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, kept); // the source's records die with the source
    EXPECT_EQ(copied->m_cRegionFieldCount, kept->m_cRegionFieldCount);
    EXPECT_EQ(std::memcmp(copied->m_cRouteLength, kept->m_cRouteLength, 64), 0);
}
