// The forced-return test: a White move after which Black can only go back to the field its last
// move left; the two stack slots it uses come back unchanged.
#include "board/special_heuristic_bits.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ForcedReturnTest : ::testing::Test, TSearchSetup {
    // Black to move at the root plays the move; the board after it has White to move.
    TChessboard* AfterBlack(const char* fen, const char* move)
    {
        SetUpFen(fen, 6);
        return Black(root, move);
    }

    // Runs the test and checks the two slots below the board are as before.
    uint8_t Test(TChessboard& board, TMove& found)
    {
        const uint16_t p = board.m_shPliesLeft;
        alignas(TChessboard) unsigned char before[2 * sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(&context.m_pBoards[p - 1]), sizeof(before));
        const uint8_t result = board.TestMovesAgainstPreviousPly(&found);
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&context.m_pBoards[p - 1]), sizeof(before)), 0);
        return result;
    }
};

} // namespace

TEST_F(ForcedReturnTest, EveryReplyGoesBack)
{
    // Kh7-h8: with g8 and g7 held, any White move that keeps them leaves only Kh8-h7.
    TChessboard* board = AfterBlack("8/7k/5K2/8/8/8/8/6R1 b - - 0 1", "h7h8");
    ASSERT_NE(board, nullptr);
    TMove found{};
    EXPECT_EQ(Test(*board, found), 1);
    EXPECT_TRUE(board->HasWhiteMoveAgainstPreviousPly());
    // The move found leaves Black only the return.
    TChessboard* after = White(*board, (std::string(1, 'a' + FileOf(found.m_cFrom)) + char('1' + RankOf(found.m_cFrom)) +
                                        char('a' + FileOf(found.m_cTo)) + char('1' + RankOf(found.m_cTo)))
                                           .c_str());
    ASSERT_NE(after, nullptr);
    EXPECT_NE(Black(*after, "h8h7"), nullptr);
    EXPECT_EQ(Black(*after, "h8g8"), nullptr);
    EXPECT_EQ(Black(*after, "h8g7"), nullptr);
}

TEST_F(ForcedReturnTest, AnotherFigureMovingElsewhereRejects)
{
    // The free pawn a7 always has a move to another field.
    TChessboard* board = AfterBlack("8/p6k/5K2/8/8/8/8/6R1 b - - 0 1", "h7h8");
    ASSERT_NE(board, nullptr);
    TMove found{};
    EXPECT_EQ(Test(*board, found), 0);
    EXPECT_FALSE(board->HasWhiteMoveAgainstPreviousPly());
}

TEST_F(ForcedReturnTest, KeyFigureHeuristicKeptOnlyWithAForcedReturn)
{
    // Kh7-h8 leaves the lines of the key rook g1: the heuristic stays while a White move forces
    // the king back, and goes when none does.
    for (const bool bFreePawn : {false, true}) {
        SetUpFen(bFreePawn ? "8/p6k/5K2/8/8/8/8/6R1 b - - 0 1" : "8/7k/5K2/8/8/8/8/6R1 b - - 0 1", 6);
        root.m_nSpecialHeuristics = SH_KEYWHITEFIGURE;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        context.m_Heuristics.m_cKeyWhiteFigureField = Field("g1");
        context.m_BlackMoves.m_bKeyWhiteFigureIsRook = 1;
        TChessboard* board = Black(root, "h7h8");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ((board->m_nSpecialHeuristics & SH_KEYWHITEFIGURE) != 0, !bFreePawn);
        EXPECT_EQ(board->m_shPliesLeft, 5);
        EXPECT_EQ(context.m_BlackMoves.m_bKeyWhiteFigureProbeActive, 0);
    }
}

TEST_F(ForcedReturnTest, AReturnThatRepeatsTheLineIsNoForcedReturn)
{
    // Rg1-g2 leaves the king h8 only Kh8-h7: the first White move found without a history.
    TChessboard* board = AfterBlack("8/7k/5K2/8/8/8/8/6R1 b - - 0 1", "h7h8");
    ASSERT_NE(board, nullptr);
    TMove found{};
    ASSERT_EQ(Test(*board, found), 1);
    ASSERT_EQ(found.m_cFrom, Field("g1"));
    ASSERT_EQ(found.m_cTo, Field("g2"));
    // Rg2-g1 Kh7-h8 Rg1-g2 Kh8-h7 Rg2-g1 Kh7-h8: Rg1-g2 Kh8-h7 would give the position of four
    // plies back and of eight. The nearest decides: inside the solve, some other move is found;
    // on a line re-based on the way (as a quicker-mate search does) it can lie above the solve's
    // plies, and then nothing repeats, whatever lies further back.
    for (const bool bNearestOutside : {false, true}) {
        SetUpFen("8/7k/5K2/8/8/8/6R1/8 w - - 0 1", 11);
        board = Line({"g2g1", "h7h8", "g1g2", "h8h7", "g2g1", "h7h8"});
        ASSERT_NE(board, nullptr);
        TChessboard* nearest = board->m_pPrevious->m_pPrevious;
        ASSERT_EQ(nearest->m_shPliesLeft, 7);
        if (bNearestOutside)
            nearest->m_shPliesLeft = 13;
        ASSERT_EQ(Test(*board, found), 1);
        EXPECT_EQ(found.m_cFrom == Field("g1") && found.m_cTo == Field("g2"), bNearestOutside) << bNearestOutside;
    }
}
