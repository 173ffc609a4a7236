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
// The bishop on b8 can only swing to c7 and back; every other black man is fixed.
constexpr const char* BISHOP_SWING = "kb6/pp6/P2p4/3P4/8/8/8/K7 w - - 0 1";

// What the finder may not leave changed on the board it searches: the position with its
// bookkeeping and the board's place in the stack.
struct TRootState {
    uint8_t m_cFields[64];
    uint8_t m_cCounts[10];
    int8_t m_cKings[6]; // king files and ranks, both check states
    uint16_t m_shPliesLeft, m_shPliesAtRoot;
    const TChessboard* m_pPrevious;
    uint32_t m_nSpecialHeuristics, m_nHeuristicParams;

    explicit TRootState(const TChessboard& board)
        : m_cKings{board.m_cWhiteKingFile, board.m_cWhiteKingRank, board.m_cBlackKingFile, board.m_cBlackKingRank,
                   board.m_cWhiteKingCheck, board.m_cBlackKingCheck},
          m_shPliesLeft(board.m_shPliesLeft), m_shPliesAtRoot(board.m_shPliesAtRoot), m_pPrevious(board.m_pPrevious),
          m_nSpecialHeuristics(board.m_nSpecialHeuristics), m_nHeuristicParams(board.m_nHeuristicParams)
    {
        std::memcpy(m_cFields, board.m_cFields, sizeof m_cFields);
        std::memcpy(m_cCounts, board.m_cFigureCounts, sizeof m_cCounts);
    }
    bool operator==(const TRootState& other) const
    {
        return std::memcmp(m_cFields, other.m_cFields, sizeof m_cFields) == 0 &&
               std::memcmp(m_cCounts, other.m_cCounts, sizeof m_cCounts) == 0 &&
               std::memcmp(m_cKings, other.m_cKings, sizeof m_cKings) == 0 && m_shPliesLeft == other.m_shPliesLeft &&
               m_shPliesAtRoot == other.m_shPliesAtRoot && m_pPrevious == other.m_pPrevious &&
               m_nSpecialHeuristics == other.m_nSpecialHeuristics && m_nHeuristicParams == other.m_nHeuristicParams;
    }
};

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
    // The finder lifts, places and shifts figures on the board itself; found or not, the board
    // is as before. The bishop swing makes sure the whole way to a pattern is walked.
    SetUpFen(BISHOP_SWING, 17);
    const TRootState before(root);
    ASSERT_TRUE(Find());
    EXPECT_EQ(record.m_cSeaSnakePendulumField2, Field("b8"));
    EXPECT_EQ(record.m_cSeaSnakePendulumField1, Field("c7"));
    EXPECT_EQ(record.m_cFigure, BLACK_BISHOP);
    EXPECT_TRUE(TRootState(root) == before);

    for (const auto& board : MakeRandomBoards(12, 9181u)) {
        if (board->m_cWhiteKingCheck != -1 || board->m_cBlackKingCheck != -1)
            continue;
        std::memcpy(root.m_cFields, board->m_cFields, 64);
        root.TryRecountAndValidate(true);
        root.m_shPliesLeft = root.m_shPliesAtRoot = 17;
        const TRootState random(root);
        Find();
        ASSERT_TRUE(TRootState(root) == random);
    }
}

TEST_F(SeaSnakePattern, FoundPatternKeepsItsFigureSetsInTheContext)
{
    SetUpFen(BISHOP_SWING, 17);
    TSeaSnakeRecord candidate;
    TSmallFieldSet punishers, freeAttackers, targets, mobile, pawns, pushes;
    punishers.Clear();
    freeAttackers.Clear();
    targets.Clear();
    mobile.Clear();
    pawns.Clear();
    pushes.Clear();
    TFieldSet fixed;
    fixed.Clear();
    uint8_t rating = 0;
    root.FindSeaSnakePendulumCandidate(candidate, punishers, fixed, freeAttackers, targets, mobile, pawns, pushes, rating);
    ASSERT_TRUE(candidate.HasPattern());
    ASSERT_GT(pawns.m_cCount, 0); // the black pawns walk down their files
    ASSERT_TRUE(Find());
    EXPECT_TRUE(context.m_SeaSnake.m_SeaSnakePunishers == punishers);
    EXPECT_TRUE(context.m_SeaSnake.m_SeaSnakeWalkDownPawns == pawns);
    EXPECT_TRUE(context.m_SeaSnake.m_SeaSnakePushFields == pushes);
    EXPECT_TRUE(context.m_SeaSnake.m_SeaSnakeMobileFigures == mobile);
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
    EXPECT_TRUE(context.m_SeaSnake.m_cBishopWallPawns.Contains(Field("b7")));
}
