#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "problems/king_region.h"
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
        context.m_cFigure = root.m_cFields[Field(f2)];
    }
};

} // namespace

TEST_F(SeaSnakeRoot, StartMoveSet)
{
    SetUpFen("k7/8/8/8/8/8/8/K7 w - - 0 1", 15);
    const TMove e4{Field("e2"), Field("e4"), 0, 0};
    EXPECT_TRUE(IsMoveInProblemMoveSet(problem, e4)) << "an empty set allows every move";
    problem.Solving().m_setMoves.insert(TMove{Field("a7"), Field("a8"), FIGURE_QUEEN, 0});
    EXPECT_FALSE(IsMoveInProblemMoveSet(problem, e4));
    EXPECT_TRUE(IsMoveInProblemMoveSet(problem, TMove{Field("a7"), Field("a8"), FIGURE_QUEEN | 0x80, 5}))
        << "promotion flags and the value do not count";
}

TEST_F(SeaSnakeRoot, RegionPreparationFillsTheCacheOnce)
{
    SetUpFen("kr6/pp6/P7/8/8/8/8/7K w - - 0 1", 15);
    root.PrepareSeaSnakeKingRegion();
    EXPECT_EQ(problem.Solving().m_KingRegionCache.Size(), 0u) << "no pendulum fields";
    SetPendulum("b8", "c8", "d7");
    uint8_t fields[64];
    std::memcpy(fields, root.m_cFields, 64);
    root.PrepareSeaSnakeKingRegion();
    EXPECT_EQ(problem.Solving().m_KingRegionCache.Size(), 1u);
    root.PrepareSeaSnakeKingRegion();
    EXPECT_EQ(problem.Solving().m_KingRegionCache.Size(), 1u) << "already there";
    EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0);
}

TEST_F(SeaSnakeRoot, SecondPassOfTheRegion)
{
    SetUpFen("kr6/pp6/P7/8/8/8/8/7K w - - 0 1", 15);
    SetPendulum("b8", "c8", "d7");
    // The field of a tied figure (the a6 pawn, unmoved since the root) is allowed from the start.
    problem.Solving().m_mapSeaSnakeTiedFigures[Field("a6")] = {};
    TSeaSnakeRegion region;
    TKingStepMap accepted;
    root.RebuildSeaSnakeKingRegion<3>(region, &context.SeaSnakeRecord(), accepted);
    EXPECT_EQ(region.m_cFieldMap[Field("a6")], 1);
    EXPECT_EQ(region.m_cFieldMap[Field("b8")], 0);
    EXPECT_EQ(region.m_cFieldMap[Field("d7")], 1) << "the approach field";
    EXPECT_EQ(region.m_cRouteLength, 0);
    EXPECT_EQ(problem.Solving().m_KingRegionCache.Size(), 1u);
    // One ply left: no turn-back search, the field stays.
    root.m_shPliesLeft = 1;
    context.m_cSeaSnakeTurnBackField = Field("h1");
    root.RebuildSeaSnakeKingRegion<3>(region, &context.SeaSnakeRecord(), accepted);
    EXPECT_EQ(context.m_cSeaSnakeTurnBackField, Field("h1"));
}

TEST_F(SeaSnakeRoot, ChecksNeverCountAndAStopEndsTheProbe)
{
    SetUpFen("k7/8/8/8/8/8/8/KR6 w - - 0 1", 17);
    TMove moves[1] = {TMove{Field("b1"), Field("b8"), 0, 0}};
    EXPECT_FALSE(root.FindSeaSnakeAfterWhiteMove(1, moves));
    EXPECT_TRUE(problem.Solving().m_setMoves.empty());
    TMove all[MAX_MOVES];
    const uint8_t count = root.GenerateAllWhiteMoves(all);
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_FALSE(root.FindSeaSnakeAfterWhiteMove(count, all));
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
    EXPECT_FALSE(root.FindSeaSnakeAfterForcedReply());
}

// The king-region probe finds no turn-back field here (the rook swings f5-f6, the approach field
// a1 is out of reach); with a tied-figure map it rebuilds the region with the present fields of the tied
// white figures open from the start and overwrites the cache record the first build stored.
TEST_F(SeaSnakeRoot, ProbeRebuildsTheRegionWithTheTiedFields)
{
    struct TCase {
        const char* fen;
        const char* tied;
    };
    const TCase cases[] = {
        {"7k/8/8/5r2/8/1B6/2K5/8 w - - 0 1", "b3"},
        {"7k/8/5B2/5r2/8/8/2K5/8 w - - 0 1", "f6"}, // a tied figure on a pendulum field
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        problem.Solving().m_mapSeaSnakeTiedFigures.clear();
        SetUpFen(c.fen, 21);
        SetPendulum("f5", "f6", "a1");
        context.m_SeaSnake.m_cSeaSnakePendulumFigure = BLACK_ROOK;
        context.m_SeaSnake.m_cSeaSnakeAfterMoves = 0;
        const uint8_t tied = Field(c.tied);
        uint8_t fields[64];
        std::memcpy(fields, root.m_cFields, 64);
        const size_t size = problem.Solving().m_KingRegionCache.Size();

        // Without a tied-figure map only the first build runs, twice: the tied field stays closed in
        // the probe and in the record, which the second Add leaves alone.
        // With a tied-figure map the rebuild opens it and replaces the record.
        for (const bool bGuardMap : {false, false, true}) {
            SCOPED_TRACE(bGuardMap ? "with tied-figure map" : "without tied-figure map");
            if (bGuardMap)
                problem.Solving().m_mapSeaSnakeTiedFigures[tied][Field("f5")].Add(Field("f6"));
            const int8_t expected = bGuardMap ? KING_MAP_OPEN : KING_MAP_CLOSED;
            TKingRegionProbe probe;
            probe.m_cRouteLength = 7;
            TKingStepMap steps;
            root.GetKingRegionProbeByKind(probe, context.SeaSnakeRecord(), steps);
            EXPECT_EQ(context.m_cSeaSnakeTurnBackField, NO_FIELD);
            EXPECT_EQ(probe.m_cFieldMap[tied], expected);
            EXPECT_EQ(probe.m_cFieldMap[Field("a1")], KING_MAP_OPEN) << "the approach field";
            EXPECT_EQ(probe.m_cRouteLength, 0);
            const TKingRegion* record = problem.Solving().m_KingRegionCache.Find(root, Field("f5"), Field("f6"));
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->m_cFieldMap[tied], expected);
            EXPECT_EQ(problem.Solving().m_KingRegionCache.Size(), size + 1) << "one key";
            EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0) << "board unchanged";
        }
    }
}
