// Questions about the last move, asked on positions reached by real moves on the stack.
#include "common/real_boards.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct LastMoveTest : ::testing::Test, TSearchSetup {
    TChessboard* After(const char* fen, const char* move)
    {
        SetUpFen(fen, 6 + (std::string(fen).find(" w ") != std::string::npos));
        TChessboard* board = root.IsWhiteToMove() ? White(root, move) : Black(root, move);
        EXPECT_NE(board, nullptr) << fen << " " << move;
        return board ? board : &root;
    }
};

} // namespace

TEST_F(LastMoveTest, LastMovedFigureEnPrise)
{
    // The knight on e2 is attacked by the White king only: defended by the pawn d3 it is safe.
    EXPECT_FALSE(After("7k/8/8/8/8/3p2n1/8/4K3 b - - 0 1", "g3e2")->IsLastMovedFigureEnPrise());
    EXPECT_TRUE(After("7k/8/8/8/8/6n1/8/4K3 b - - 0 1", "g3e2")->IsLastMovedFigureEnPrise());
    // A capture: never.
    EXPECT_FALSE(After("7k/8/8/8/8/6n1/4P3/R3K3 b - - 0 1", "g3e2")->IsLastMovedFigureEnPrise());
    // Black to move: the king takes the knight that White does not cover.
    EXPECT_TRUE(After("8/8/8/8/8/3k2N1/8/K7 w - - 0 1", "g3e2")->IsLastMovedFigureEnPrise());
    EXPECT_FALSE(After("8/8/8/8/8/3k2N1/8/K3R3 w - - 0 1", "g3e2")->IsLastMovedFigureEnPrise());
    EXPECT_FALSE(After("k7/8/8/8/8/6N1/8/K7 w - - 0 1", "g3e2")->IsLastMovedFigureEnPrise());
}

TEST_F(LastMoveTest, BlackWinsTheLastMovedPawn)
{
    // e2-e4 beside the pawn d4, e3 not covered: en passant wins it.
    EXPECT_TRUE(After("7k/8/8/8/3p4/8/4P3/K7 w - - 0 1", "e2e4")->CanBlackWinLastMovedWhiteFigure());
    // f2 covers e3: the capture branch decides, and nothing attacks e4.
    EXPECT_FALSE(After("7k/8/8/8/3p4/8/4PP2/K7 w - - 0 1", "e2e4")->CanBlackWinLastMovedWhiteFigure());
    // A blocked pawn still takes en passant: beside e4 alone, or both beside it against the
    // bishop's cover of e3.
    TChessboard* alone = After("7k/8/8/8/3p4/8/4P3/K7 w - - 0 1", "e2e4");
    alone->m_cFields[Field("d4")] |= FIGURE_BLOCKED;
    EXPECT_TRUE(alone->CanBlackWinLastMovedWhiteFigure());
    TChessboard* both = After("7k/8/8/8/3p1p2/8/4P3/K1B5 w - - 0 1", "e2e4");
    EXPECT_TRUE(both->CanBlackWinLastMovedWhiteFigure());
    both->m_cFields[Field("f4")] |= FIGURE_BLOCKED;
    EXPECT_TRUE(both->CanBlackWinLastMovedWhiteFigure());
}

TEST_F(LastMoveTest, WhiteRecaptures)
{
    // Rook and queen attack d5, a knight defends it: the rook is worth less than 9.
    EXPECT_TRUE(After("7k/1b6/5n2/Q7/8/8/8/K2R4 b - - 0 1", "b7d5")->CanWhiteRecaptureOnLastMoveField());
    // The queen alone against the knight's defence: no.
    EXPECT_FALSE(After("7k/1b6/5n2/Q7/8/8/8/K7 b - - 0 1", "b7d5")->CanWhiteRecaptureOnLastMoveField());
    EXPECT_TRUE(After("7k/1b6/8/Q7/8/8/8/K7 b - - 0 1", "b7d5")->CanWhiteRecaptureOnLastMoveField());
}

TEST_F(LastMoveTest, LastBlackMovePins)
{
    EXPECT_TRUE(After("r6k/8/8/8/4B3/8/8/4K3 b - - 0 1", "a8e8")->DoesLastBlackMovePinWhiteFigure());
    EXPECT_FALSE(After("r6k/8/8/8/4R3/8/8/4K3 b - - 0 1", "a8e8")->DoesLastBlackMovePinWhiteFigure());
    EXPECT_FALSE(After("r6k/8/8/8/4P3/8/8/4K3 b - - 0 1", "a8e8")->DoesLastBlackMovePinWhiteFigure());
    TChessboard* blocked = After("r6k/8/8/8/4P3/8/8/4K3 b - - 0 1", "a8e8");
    blocked->m_cFields[Field("e4")] |= FIGURE_BLOCKED;
    EXPECT_FALSE(blocked->DoesLastBlackMovePinWhiteFigure()) << "a blocked pawn is a pawn";
    EXPECT_FALSE(After("r6k/8/8/8/4B3/4N3/8/4K3 b - - 0 1", "a8e8")->DoesLastBlackMovePinWhiteFigure());
}

TEST_F(LastMoveTest, QueenCheckingRepeatedly)
{
    // The queen checks from each field it moves to; the fourth check completes the chain.
    SetUpFen("7k/8/8/8/8/8/6q1/K7 b - - 0 1", 12);
    const char* line[] = {"g2g1", "a1a2", "g1g8", "a2a1", "g8g1", "a1a2", "g1g2"};
    TChessboard* board = &root;
    for (int i = 0; i < 7; ++i) {
        board = board->IsWhiteToMove() ? White(*board, line[i]) : Black(*board, line[i]);
        ASSERT_NE(board, nullptr) << line[i];
        if (!board->IsWhiteToMove())
            continue;
        EXPECT_EQ(board->IsBlackQueenCheckingRepeatedly(), i == 6) << line[i];
    }
}

// The pin test against a walk of the line from the moved figure to the white king: the king's
// place moved over every field of real boards, and a black slider put on each empty field.
TEST(LastMovePin, AgreesWithLineWalk)
{
    int pins = 0, asked = 0;
    for (const auto& board : MakeRealBoards())
        for (int king = 0; king < 64; ++king) {
            board->m_cWhiteKingFile = static_cast<int8_t>(FileOf(king));
            board->m_cWhiteKingRank = static_cast<int8_t>(RankOf(king));
            for (int t = 0; t < 64; ++t)
                for (const uint8_t added : {uint8_t(0), BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP}) {
                    if (t == king || (added && board->m_cFields[t]))
                        continue;
                    const uint8_t saved = board->m_cFields[t];
                    if (added)
                        board->m_cFields[t] = added;
                    board->m_LastMove = TMove{0, static_cast<uint8_t>(t), 0, 0};
                    const int df = FileOf(king) - FileOf(t), dr = RankOf(king) - RankOf(t);
                    const bool bStraight = (df == 0) != (dr == 0), bDiagonal = df != 0 && std::abs(df) == std::abs(dr);
                    const uint8_t code = board->m_cFields[t];
                    bool expected = false;
                    if ((bStraight && (code & BLACK_ROOK) == BLACK_ROOK) || (bDiagonal && (code & BLACK_BISHOP) == BLACK_BISHOP)) {
                        const int step = (df > 0) - (df < 0) + 8 * ((dr > 0) - (dr < 0));
                        int between = 0, first = -1;
                        for (int s = t + step; s != king; s += step)
                            if (board->m_cFields[s] && between++ == 0)
                                first = s;
                        const uint8_t kind = bStraight ? WHITE_ROOK : WHITE_BISHOP;
                        expected = between == 1 && (board->m_cFields[first] & FIGURE_WHITE) &&
                                   board->m_cFields[first] != WHITE_PAWN && (board->m_cFields[first] & kind) != kind;
                        ++asked;
                    }
                    ASSERT_EQ(board->DoesLastBlackMovePinWhiteFigure(), expected) << "king " << king << " to " << t;
                    pins += expected;
                    board->m_cFields[t] = saved;
                }
        }
    EXPECT_GT(asked, 10000);
    EXPECT_GT(pins, 1000);
}
