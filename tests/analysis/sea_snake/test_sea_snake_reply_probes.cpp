#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "problems/king_region.h"
#include "search/engine_control.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SeaSnakeReplies : ::testing::Test, TSearchSetup {};

// A region in which every field is open; route lengths by king distance to h8 except where set.
struct Region {
    TKingRegion r;
    Region()
    {
        r.Init();
        for (int f = 0; f < 64; ++f) {
            r.m_cFieldMap[f] = KING_MAP_OPEN;
            r.m_cRouteLength[f] = static_cast<int8_t>(KingDistance(f, Field("h8")));
        }
    }
};

} // namespace

TEST_F(SeaSnakeReplies, OnlySafeReply)
{
    // The rook holds the 7th rank: Kb8 is the only move.
    SetUpFen("k7/7R/8/8/8/8/8/K7 b - - 0 1", 10);
    TMove out{};
    ASSERT_TRUE(root.FindOnlySafeBlackReply(out));
    EXPECT_EQ(out.m_cFrom, Field("a8"));
    EXPECT_EQ(out.m_cTo, Field("b8"));
    // Two safe king moves: false, though the out move is written.
    SetUpFen("k7/8/8/8/8/8/8/K7 b - - 0 1", 10);
    out = TMove{};
    EXPECT_FALSE(root.FindOnlySafeBlackReply(out));
    EXPECT_EQ(out.m_cFrom, Field("a8"));
}

TEST_F(SeaSnakeReplies, FreeFigureCounts)
{
    SetUpFen("k7/8/8/8/8/8/8/K7 w - - 0 1", 11);
    EXPECT_EQ(root.CountFreeBlackFigures(), 1) << "the king counts";
    EXPECT_EQ(root.CountMovableBlackPiecesUpTo2(), 0) << "the king does not";
    SetUpFen("k7/8/8/2n5/8/4b3/8/K5r1 w - - 0 1", 11);
    EXPECT_EQ(root.CountFreeBlackFigures(), 2);
    EXPECT_EQ(root.CountMovableBlackPiecesUpTo2(), 2);
    // Pawns do not count; blocked pawns are examined.
    SetUpFen("k7/p7/8/8/8/8/8/K7 w - - 0 1", 11);
    EXPECT_EQ(root.CountMovableBlackPiecesUpTo2(), 0);
}

TEST_F(SeaSnakeReplies, FreeFigureCountAfterAPassOutOfDoubleCheck)
{
    // White passes out of the double check of the f2 and h2 pawns: the king's one legal move
    // counts, as after any pass out of check, though Ra8 mates after it.
    SetUpFen("7k/5ppp/8/8/8/8/5p1p/R5K1 w - - 0 1", 11);
    ASSERT_EQ(root.m_cWhiteKingCheck, 64);
    EXPECT_EQ(root.CountFreeBlackFigures(), 1);
    // Without the check the move that allows mate does not count.
    SetUpFen("7k/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 11);
    EXPECT_EQ(root.CountFreeBlackFigures(), 0);
}

TEST_F(SeaSnakeReplies, ShortMateWithoutFigure)
{
    // The knight on e7 is pinned against the black king by the rook on e1.
    SetUpFen("4k3/4n3/8/8/8/8/8/K3R3 w - - 0 1", 11);
    uint8_t fields[64];
    std::memcpy(fields, root.m_cFields, 64);
    EXPECT_EQ(root.HasWhiteShortMateWithoutFigure(Field("e7")), 255);
    EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0);
    // Without the b7 pawn Rh8 mates.
    SetUpFen("k7/1p6/1K6/8/8/8/8/7R w - - 0 1", 11);
    EXPECT_EQ(root.HasWhiteShortMateWithoutFigure(Field("b7")), 1);
    EXPECT_EQ(root.m_cFields[Field("b7")], BLACK_PAWN) << "put back";
    // The black rook behind the figure would check the White king: 0.
    SetUpFen("r6k/8/8/8/N7/8/8/K7 w - - 0 1", 11);
    EXPECT_EQ(root.HasWhiteShortMateWithoutFigure(Field("a4")), 0);
}

TEST_F(SeaSnakeReplies, LastStepPicksTheShortestRoute)
{
    SetUpFen("k7/8/8/8/4K3/8/8/8 w - - 0 1", 11);
    Region region;
    const TFieldSet none{};
    uint8_t first = 0;
    const uint8_t end = root.LookUpFieldInSharedMap(1, Field("e4"), &region.r, none, NO_FIELD, &first);
    EXPECT_EQ(KingDistance(end, Field("h8")), 3) << "f5 or a stepping field one nearer";
    EXPECT_EQ(first, end);
    // Fields without a route length are never picked.
    for (int f = 0; f < 64; ++f)
        region.r.m_cRouteLength[f] = -1;
    region.r.m_cRouteLength[Field("d4")] = 5;
    region.r.m_cRouteLength[Field("e3")] = 9;
    EXPECT_EQ(root.LookUpFieldInSharedMap(1, Field("e4"), &region.r, none, NO_FIELD, nullptr), Field("d4"));
    EXPECT_EQ(root.LookUpFieldInSharedMap(1, Field("e4"), &region.r, none, Field("d4"), nullptr), Field("e3"))
        << "the excluded field is never the answer";
    region.r.m_cRouteLength[Field("d4")] = -1;
    region.r.m_cRouteLength[Field("e3")] = -1;
    EXPECT_EQ(root.LookUpFieldInSharedMap(1, Field("e4"), &region.r, none, NO_FIELD, nullptr), NO_FIELD);
}

TEST_F(SeaSnakeReplies, WalkKeepsToTheAllowedSteps)
{
    SetUpFen("k7/8/8/8/4K3/8/8/8 w - - 0 1", 11);
    Region region;
    TSmallFieldSet only;
    only.Add(Field("d3"));
    region.r.m_StepMap.Set(Field("e4"), only);
    const TFieldSet none{};
    uint8_t first = 0;
    EXPECT_NE(root.LookUpFieldInSharedMap(3, Field("e4"), &region.r, none, NO_FIELD, &first), NO_FIELD);
    EXPECT_EQ(first, Field("d3"));
    // A stop request ends the walk at every depth.
    WriteEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_EQ(root.LookUpFieldInSharedMap(3, Field("e4"), &region.r, none, NO_FIELD, &first), NO_FIELD);
    EXPECT_EQ(root.LookUpFieldInSharedMap(1, Field("e4"), &region.r, none, NO_FIELD, &first), NO_FIELD);
    WriteEngineState(&problem, SCHEDULER_RUN, -1);
}

TEST_F(SeaSnakeReplies, TempoOnTheApproachField)
{
    SetUpFen("k7/8/8/8/8/2r5/1K6/8 w - - 0 1", 11);
    context.m_cSeaSnakePendulumField2 = Field("c4");
    context.m_cSeaSnakePendulumField1 = Field("c3");
    context.m_cSeaSnakeApproachField = Field("b2");
    uint8_t out = 0;
    bool flag = false;
    EXPECT_FALSE(root.TestSeaSnakeKingTempo(nullptr, -1, &flag, &out));
    EXPECT_EQ(out, Field("c3"));
}

// The route record takes the king region of the pendulum pattern: the fields the White king may
// stand on, cached for the problem, and the route from the turn-back field to the approach field.
TEST_F(SeaSnakeReplies, RouteRecordTakesTheKingRegion)
{
    SetUpFen("7k/6pp/8/8/3n4/8/B7/K7 w - - 0 1", 21);
    context.m_SeaSnake.m_cSeaSnakePendulumFigure = BLACK_KNIGHT;
    context.m_SeaSnake.m_cSeaSnakeAfterMoves = 0;
    TSeaSnakeRecord record;
    record.Clear();
    record.m_cSeaSnakePendulumField2 = Field("d4");
    record.m_cSeaSnakePendulumField1 = Field("e6");
    record.m_cFigure = BLACK_KNIGHT;
    TSeaSnakeRegion out;
    const TSmallFieldSet none{};
    root.PrepareSnakeRouteRecord(out, record, nullptr, none, none, nullptr);
    ASSERT_EQ(record.m_cSeaSnakeApproachField, Field("c3"));
    EXPECT_EQ(record.m_cSeaSnakePendulumField2, Field("e6")) << "the field beside the approach field comes second";
    EXPECT_EQ(record.m_cSeaSnakePendulumField1, Field("d4"));
    EXPECT_EQ(problem.Solving().m_KingRegionCache.Size(), 1u);
    EXPECT_EQ(out.m_cFieldMap[Field("c3")], SEA_SNAKE_FIELD_OPEN);
    EXPECT_EQ(out.m_cFieldMap[Field("a8")], SEA_SNAKE_FIELD_OPEN);
    for (const char* closed : {"d4", "e6", "b3", "f3", "c2", "e2", "b5", "f5", "c6", "f6", "g6", "h6", "g8"})
        EXPECT_EQ(out.m_cFieldMap[Field(closed)], SEA_SNAKE_FIELD_CLOSED) << closed;
    ASSERT_EQ(record.m_cSeaSnakeTurnBackField, Field("d3"));
    ASSERT_EQ(out.m_cRouteLength, 2);
    EXPECT_EQ(out.m_cRoute[0], Field("d3"));
    EXPECT_EQ(out.m_cRoute[1], Field("c3"));

    // No approach field for the White king: no pattern, nothing cached.
    SetUpFen("7k/8/8/8/8/2r5/1K6/8 w - - 0 1", 21);
    TChessProblem fresh;
    root.m_pProblem = &fresh;
    record.Clear();
    record.m_cSeaSnakePendulumField2 = Field("c3");
    record.m_cSeaSnakePendulumField1 = Field("c4");
    record.m_cFigure = BLACK_ROOK;
    root.PrepareSnakeRouteRecord(out, record, nullptr, none, none, nullptr);
    EXPECT_EQ(record.m_cSeaSnakePendulumField2, NO_FIELD);
    EXPECT_EQ(fresh.Solving().m_KingRegionCache.Size(), 0u);
    root.m_pProblem = &problem;
}
