/*
 * Checks on small positions when White's figures count as tied, which pawns count as idle or
 * active, and when a bishop walk route is refused. The fixture owns the record, field sets and
 * route that Tied() hands to the board, so one call can be checked through what it leaves in them.
 * Each position must be set up before the record is adjusted, because SetUp refills it.
 */
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SeaSnakeGuards : ::testing::Test, TSearchSetup {
    TSeaSnakeRecord record;
    TSmallFieldSet punishers, freeAttackers, idle, mobile;
    std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>> tied;
    std::vector<TSeaSnakeRouteRecord> route;

    // Only the record and the idle set are reset here; punishers and route carry over to a second
    // position within the same test.
    void SetUp(const char* fen)
    {
        SetUpFen(fen, 15);
        record.Clear();
        record.m_cSeaSnakePendulumField2 = Field("b8");
        record.m_cSeaSnakePendulumField1 = Field("c8");
        record.m_cFigure = BLACK_BISHOP;
        idle.Clear();
    }
    bool Tied() { return root.AreWhiteFiguresTiedForSeaSnake(record, punishers, freeAttackers, idle, mobile, tied, route); }
};

} // namespace

TEST_F(SeaSnakeGuards, FreeRookFailsKnightNearKingIsEngaged)
{
    SetUp("k7/8/8/8/8/8/8/K6R w - - 0 1");
    EXPECT_FALSE(Tied()) << "the rook is neither tied nor hemmed in";
    punishers.Add(Field("h1"));
    EXPECT_TRUE(Tied()) << "a punisher is not examined";
    punishers.Clear();
    SetUp("k7/8/2N5/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(Tied()) << "a knight two steps from the black king is not examined";
    EXPECT_TRUE(route.empty());
}

TEST_F(SeaSnakeGuards, IdleAndActivePawns)
{
    SetUp("k7/8/8/p7/8/8/P7/7K w - - 0 1");
    // Starts at 9 so that the expected 0 proves the call wrote the flag.
    uint8_t flag = 9;
    EXPECT_FALSE(root.IsWhitePawnActive(Field("a2"), flag));
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(Tied());
    EXPECT_TRUE(idle.Contains(Field("a2")));
    SetUp("k7/8/8/8/8/8/P7/7K w - - 0 1");
    EXPECT_TRUE(root.IsWhitePawnActive(Field("a2"), flag));
    EXPECT_FALSE(Tied()) << "an active pawn must be tied";
}

TEST_F(SeaSnakeGuards, PinnedRookOnAFileNeverEnablesTheWalk)
{
    // The a7 rook is pinned along the a-file, not a diagonal, so the search returns 0.
    SetUp("k7/r7/8/8/8/8/8/R6K w - - 0 1");
    EXPECT_EQ(root.FindDiagonallyPinnedBlackRook(record), 0);
    uint8_t fields[64];
    std::memcpy(fields, root.m_cFields, 64);
    EXPECT_FALSE(root.BuildWhiteBishopWalkRoute(Field("a1"), Field("a7"), record, route)) << "no bishop there";
    EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0);
}

TEST_F(SeaSnakeGuards, BishopWalkNeedsThePendulumFigure)
{
    // The bishop d5 pins the rook b7 to the boxed king; no black queen stands on or near h5/h6.
    SetUp("kn6/pr6/8/3B4/8/8/8/4K3 w - - 0 1");
    // Replaces the b8/c8 bishop pendulum that SetUp entered.
    record.m_cSeaSnakePendulumField2 = Field("h5");
    record.m_cSeaSnakePendulumField1 = Field("h6");
    record.m_cFigure = BLACK_QUEEN;
    // A refused route must still leave all 64 fields as they were.
    uint8_t fields[64];
    std::memcpy(fields, root.m_cFields, 64);
    EXPECT_FALSE(root.BuildWhiteBishopWalkRoute(Field("d5"), Field("b7"), record, route));
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0);
}
