/*
 * Checks how the root board prepares and caches the king region around a pendulum, how a set of
 * start moves limits the search, and when the probes after a move give up. The tests share the
 * problem, context and root board of the search setup. SetUpFen has to come first, because
 * SetPendulum reads the pendulum figure from the board. The region calls then take the fields from
 * the context and leave their result in the cache of the problem.
 */
#include "analysis/analysis_guards.h"
#include "analysis/king_region.h"
#include "board/analysis_context.h"
#include "search/engine_control.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SeaSnakeRoot : ::testing::Test, TSearchSetup {
    void SetPendulum(const char* f2, const char* f1, const char* approach)
    {
        context.m_cSeaSnakePendulumField2 = Field(f2);
        context.m_cSeaSnakePendulumField1 = Field(f1);
        context.m_cSeaSnakeApproachField = approach ? Field(approach) : NO_FIELD;
        // With f2 = b8 and a rook there, this is the black rook's code; on an empty field it would
        // be 0.
        context.m_cFigure = root.m_cFields[Field(f2)];
    }
};

} // namespace

TEST_F(SeaSnakeRoot, StartMoveSet)
{
    SetUpFen("k7/8/8/8/8/8/8/K7 w - - 0 1", 15);
    const TMove e4{Field("e2"), Field("e4"), 0, 0};
    EXPECT_TRUE(IsMoveInProblemMoveSet(problem, e4)) << "an empty set allows every move";
    problem.m_setMoves.insert(TMove{Field("a7"), Field("a8"), FIGURE_QUEEN, 0});
    EXPECT_FALSE(IsMoveInProblemMoveSet(problem, e4));
    EXPECT_TRUE(IsMoveInProblemMoveSet(problem, TMove{Field("a7"), Field("a8"), FIGURE_QUEEN | 0x80, 5}))
        << "promotion flags and the value do not count";
}

TEST_F(SeaSnakeRoot, RegionPreparationFillsTheCacheOnce)
{
    SetUpFen("kr6/pp6/P7/8/8/8/8/7K w - - 0 1", 15);
    root.PrepareSeaSnakeKingRegion();
    EXPECT_EQ(problem.m_KingRegionCache.Size(), 0u) << "no pendulum fields";
    SetPendulum("b8", "c8", "d7");
    uint8_t fields[64];
    // The snapshot shows that the preparation leaves all 64 fields as it found them.
    std::memcpy(fields, root.m_cFields, 64);
    root.PrepareSeaSnakeKingRegion();
    EXPECT_EQ(problem.m_KingRegionCache.Size(), 1u);
    root.PrepareSeaSnakeKingRegion();
    EXPECT_EQ(problem.m_KingRegionCache.Size(), 1u) << "already there";
    EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0);
}

TEST_F(SeaSnakeRoot, SecondPassOfTheRegion)
{
    SetUpFen("kr6/pp6/P7/8/8/8/8/7K w - - 0 1", 15);
    SetPendulum("b8", "c8", "d7");
    // The field of a tied figure (the a6 pawn, unmoved since the root) is allowed from the start.
    problem.m_mapSeaSnakeTiedFigures[Field("a6")] = {};
    TSeaSnakeRegion region;
    TKingStepMap accepted;
    root.RebuildSeaSnakeKingRegion<3>(region, &context.SeaSnakeRecord(), accepted);
    EXPECT_EQ(region.m_cFieldMap[Field("a6")], 1);
    EXPECT_EQ(region.m_cFieldMap[Field("b8")], 0);
    EXPECT_EQ(region.m_cFieldMap[Field("d7")], 1) << "the approach field";
    EXPECT_EQ(region.m_cRouteLength, 0);
    EXPECT_EQ(problem.m_KingRegionCache.Size(), 1u);
    // One ply left: no turn-back search, the field stays.
    root.m_shPliesLeft = 1;
    // h1 is set beforehand so that a search overwriting or clearing the field would show.
    context.m_cSeaSnakeTurnBackField = Field("h1");
    root.RebuildSeaSnakeKingRegion<3>(region, &context.SeaSnakeRecord(), accepted);
    EXPECT_EQ(context.m_cSeaSnakeTurnBackField, Field("h1"));
}

TEST_F(SeaSnakeRoot, ChecksNeverCountAndAStopEndsTheProbe)
{
    SetUpFen("k7/8/8/8/8/8/8/KR6 w - - 0 1", 17);
    // Rb8 checks the king on a8, so this single move must not yield a find.
    TMove moves[1] = {TMove{Field("b1"), Field("b8"), 0, 0}};
    EXPECT_FALSE(root.FindSeaSnakeAfterWhiteMove(1, moves));
    EXPECT_TRUE(problem.m_setMoves.empty());
    TMove all[MAX_MOVES];
    const uint8_t count = root.GenerateAllWhiteMoves(all);
    // The stop is written before the probe starts, so even the full move list must return false.
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_FALSE(root.FindSeaSnakeAfterWhiteMove(count, all));
    // Without the return to SCHEDULER_RUN, the last probe could be false merely because of the
    // stop.
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
    EXPECT_FALSE(root.FindSeaSnakeAfterForcedReply());
}
