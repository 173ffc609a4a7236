// Black mobility counts: with White to move the same as after a White pass, pawn advances,
// en passant and the checker after a pass out of check.
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct MobilityCountTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(MobilityCountTest, WhiteToMoveCountsAfterAPass)
{
    const char* positions[] = {
        "4k3/p2n4/1p6/8/3r4/8/8/R3K3 w - - 0 1",
        "7k/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
        "k7/p7/P7/8/8/8/8/1R4K1 w - - 0 1",
        "8/8/8/3b4/2n1k3/8/8/4K2R w - - 0 1",
    };
    for (const char* fen : positions) {
        SetUpFen(fen, 7);
        alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(&root), sizeof(TChessboard));
        const uint8_t withWhite = root.CountMovableBlackFigures(0);
        const uint8_t withAdvances = root.CountMovableBlackFigures(1);
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&root), sizeof(TChessboard)), 0) << fen;
        // The same position with Black to move.
        std::string black(fen);
        black.replace(black.find(" w "), 3, " b ");
        SetUpFen(black, 6);
        EXPECT_EQ(root.CountMovableBlackFigures(0), withWhite) << fen;
        EXPECT_EQ(root.CountMovableBlackFigures(1), withAdvances) << fen;
    }
}

TEST_F(MobilityCountTest, PawnAdvancesAndEnPassant)
{
    // The pawn h7 can only advance: counted with the flag only; the king is boxed in.
    SetUpFen("k7/7p/1QK5/8/8/8/8/8 b - - 0 1", 6);
    EXPECT_EQ(root.CountMovableBlackFigures(0), 0);
    EXPECT_EQ(root.CountMovableBlackFigures(1), 1);
    EXPECT_EQ(root.CanBlackNonPawnFigureMove(), 0);
    // A pawn whose only move is en passant counts either way.
    SetUpFen("7k/8/8/8/4p3/4R3/3P4/K7 w - - 0 1", 7);
    TChessboard* after = White(root, "d2d4");
    ASSERT_NE(after, nullptr);
    TSmallFieldSet list;
    list.Clear();
    list.Add(Field("e4"));
    EXPECT_EQ(after->ListMovableBlackFigures(&list), 2); // the king and the pawn
    EXPECT_EQ(list.m_cCount, 2);                        // e4 not listed twice
}

TEST_F(MobilityCountTest, CheckerAfterAPassOutOfCheck)
{
    // White in check from the knight e5, which Re1 pins: after the pass it counts all the same.
    SetUpFen("4k3/8/8/4n3/8/5K2/8/4R3 w - - 0 1", 7);
    ASSERT_EQ(root.m_cWhiteKingCheck, Field("e5"));
    TSmallFieldSet list;
    list.Clear();
    root.ListMovableBlackFigures(&list);
    EXPECT_TRUE(list.Contains(Field("e5")));
    SetUpFen("4k3/8/8/4n3/8/6K1/8/4R3 b - - 0 1", 6);
    list.Clear();
    root.ListMovableBlackFigures(&list);
    EXPECT_FALSE(list.Contains(Field("e5"))); // pinned, and no check to answer
}

TEST_F(MobilityCountTest, KingSurroundings)
{
    SetUpFen("k7/8/8/8/8/8/8/K7 b - - 0 1", 6);
    EXPECT_EQ(root.CountBlackKingFlightFieldsUpTo2(), 2);
    EXPECT_EQ(root.CountBlackFiguresNextToBlackKing(), 0);
    SetUpFen("k7/8/1Q6/8/8/8/8/K7 b - - 0 1", 6);
    EXPECT_EQ(root.CountBlackKingFlightFieldsUpTo2(), 0);
    SetUpFen("kn6/pp6/8/8/8/8/8/K6R b - - 0 1", 6);
    EXPECT_EQ(root.CountBlackFiguresNextToBlackKing(), 3);
}
