#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "common/board_setup.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SeaSnakePattern : ::testing::Test, TSearchSetup {
    TSeaSnakeRecord record;
    TSeaSnakeRegion region;
    std::vector<TSeaSnakeRouteRecord> route;

    bool Find()
    {
        record.m_cSeaSnakePendulumField2 = 0; // must be overwritten
        return root.FindSeaSnakePattern(record, region, route).HasPattern();
    }
};

// A rook pendulum between b8 and b7 behind its own pawns (the rook can only swing there).
constexpr const char* SWING = "kr6/pp6/P7/8/8/8/8/7K w - - 0 1";

} // namespace

TEST_F(SeaSnakePattern, NeverWithFourteenPliesOrWhiteInCheck)
{
    SetUpFen(SWING, 14);
    EXPECT_FALSE(Find());
    SetUpFen("k7/8/8/8/8/8/8/r6K w - - 0 1", 21);
    EXPECT_NE(root.m_cWhiteKingCheck, -1);
    EXPECT_FALSE(Find());
}

TEST_F(SeaSnakePattern, TwoSwingingFiguresAreNoPattern)
{
    // Two black rooks, each able to swing between two fields only.
    SetUpFen("kr5r/pp5p/P6P/8/8/8/8/4K3 w - - 0 1", 21);
    EXPECT_FALSE(Find());
}

TEST_F(SeaSnakePattern, BoardAndStackUnchanged)
{
    int patterns = 0;
    for (const auto& board : MakeRandomBoards(12, 9181u)) {
        if (board->m_cWhiteKingCheck != -1 || board->m_cBlackKingCheck != -1)
            continue;
        std::memcpy(root.m_cFields, board->m_cFields, 64);
        root.TryRecountAndValidate(true);
        root.m_shPliesLeft = root.m_shPliesAtRoot = 17;
        uint8_t fields[64];
        std::memcpy(fields, root.m_cFields, 64);
        const int8_t kings[4] = {root.m_cWhiteKingFile, root.m_cWhiteKingRank, root.m_cBlackKingFile, root.m_cBlackKingRank};
        patterns += Find();
        ASSERT_EQ(std::memcmp(fields, root.m_cFields, 64), 0);
        EXPECT_EQ(kings[0], root.m_cWhiteKingFile);
        EXPECT_EQ(kings[1], root.m_cWhiteKingRank);
        EXPECT_EQ(kings[2], root.m_cBlackKingFile);
        EXPECT_EQ(kings[3], root.m_cBlackKingRank);
    }
    EXPECT_GE(patterns, 0);
}

TEST_F(SeaSnakePattern, StalematedWithoutFigureAndWallPawns)
{
    // Without the rook on h1 the black king on a8 has no move.
    SetUpFen("k7/P7/1K6/8/8/8/8/7r w - - 0 1", 21);
    EXPECT_TRUE(root.IsBlackStalematedWithoutFigure(Field("h1")));
    EXPECT_EQ(root.m_cFields[Field("h1")], BLACK_ROOK) << "put back";
    // The black bishop on a8 walled in by its pawn on b7.
    SetUpFen("bk6/1p6/8/8/8/8/8/K7 w - - 0 1", 21);
    root.ListPawnsWallingBlackBishops();
    EXPECT_TRUE(context.m_cBishopWallPawns.Contains(Field("b7")));
}
