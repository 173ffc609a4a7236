// The keep-the-king-on-the-edge test at a first-rank field and the uncovering pawn move.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(KeepKingOnEdge, FirstRankField)
{
    EXPECT_EQ(MakeRootBoard("Kh1 ka8", 4)->TestKeepKingOnTheEdgeAtFile(3, 1), 1); // nothing there
    EXPECT_EQ(MakeRootBoard("Kh1 ka8 pd2 nd1", 4)->TestKeepKingOnTheEdgeAtFile(3, 1), 1); // no promotion option
    // A promotion option White's king cannot stop: no answer at all.
    EXPECT_EQ(MakeRootBoard("Kh1 ka8 pd2", 4)->TestKeepKingOnTheEdgeAtFile(3, 1), 0);
    EXPECT_EQ(MakeRootBoard("Kh1 ka8 pd2", 4)->TestKeepKingOnTheEdgeAtFile(3, 0), 1);
}

TEST(KeepKingOnEdge, EndangeredFigureUnderTheEdgeHeuristicCountsBlockedPawns)
{
    // Two rooks are no weak White until the edge heuristic sees a black figure and three black
    // pawns on the first three ranks; then the knight's attack on Rd1 (d2 held by c3, the h8
    // rook shut in) answers -1. A blocked pawn is still one of the three.
    for (const bool bBlocked : {false, true}) {
        auto board = MakeRootBoard("Kg8 Rh8 Ph7 Rd1 ka8 ne3 pa2 pb2 pc3", 4);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->TestKeepKingOnTheEdgeAtFile(3, 0), 1) << bBlocked;
        board->m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
        if (bBlocked)
            board->m_cFields[Field("a2")] |= FIGURE_BLOCKED;
        EXPECT_EQ(board->TestKeepKingOnTheEdgeAtFile(3, 0), -1) << bBlocked;
    }
}

TEST(KeepKingOnEdge, PawnMoveUncoversKing)
{
    auto board = MakeRootBoard("Ka1 Bb2 kh8 pd4", 4);
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
    EXPECT_TRUE(board->DoesPawnMoveUncoverBlackKing(TMove{Field("d4"), Field("d3"), 0, 0}));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0);
    EXPECT_FALSE(MakeRootBoard("Ka1 Nb2 kh8 pd4", 4)->DoesPawnMoveUncoverBlackKing(TMove{Field("d4"), Field("d3"), 0, 0}));
    EXPECT_TRUE(MakeRootBoard("Ka1 kh8 Pf6", 3)->DoesPawnMoveUncoverBlackKing(TMove{Field("f6"), Field("g7"), 0, 0}));
}

} // namespace
