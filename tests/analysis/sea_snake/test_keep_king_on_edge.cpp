// The keep-the-king-on-the-edge test at a first-rank field and the uncovering pawn move.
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
