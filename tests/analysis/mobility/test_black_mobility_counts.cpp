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

TEST_F(MobilityCountTest, UsefulCountAfterAPassOutOfDoubleCheck)
{
    // White passes out of the double check of Rf8 and Ne5: every black figure with a legal move
    // counts, as after a pass out of a single check, though each of the knight's moves hangs it.
    SetUpFen("n6k/6pp/8/Q3n3/8/5K2/8/5r2 w - - 0 1", 7);
    ASSERT_EQ(root.m_cWhiteKingCheck, 64);
    EXPECT_EQ(root.CountMovableBlackFigures(0), 4);
    EXPECT_EQ(root.CountBlackFiguresWithUsefulMove(), 4);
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

TEST_F(MobilityCountTest, UsefulMoveCountsAfterAWhitePass)
{
    // Counted and listed with White to move: exactly as with Black to move in the same position;
    // the board asked is not changed.
    const char* positions[] = {
        "4k3/p2n4/1p6/8/3r4/8/8/R3K3 w - - 0 1",
        "7k/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
        "8/8/8/3b4/2n1k3/8/8/4K2R w - - 0 1",
        "r3k3/8/8/8/8/8/3Q4/4K3 w - - 0 1",
    };
    for (const char* fen : positions) {
        SetUpFen(fen, 7);
        alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(&root), sizeof(TChessboard));
        TSmallFieldSet white, whiteIncl;
        white.Clear();
        whiteIncl.Clear();
        const uint8_t count = root.CountBlackFiguresWithUsefulMove();
        const uint8_t listed = root.ListBlackFiguresWithUsefulMove(&white);
        const uint8_t listedIncl = root.ListBlackFiguresWithUsefulMoveInclAdvances(&whiteIncl);
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&root), sizeof(TChessboard)), 0) << fen;
        std::string black(fen);
        black.replace(black.find(" w "), 3, " b ");
        SetUpFen(black, 6);
        TSmallFieldSet list, listIncl;
        list.Clear();
        listIncl.Clear();
        EXPECT_EQ(root.CountBlackFiguresWithUsefulMove(), count) << fen;
        EXPECT_EQ(root.ListBlackFiguresWithUsefulMove(&list), listed) << fen;
        EXPECT_EQ(root.ListBlackFiguresWithUsefulMoveInclAdvances(&listIncl), listedIncl) << fen;
        EXPECT_TRUE(list == white) << fen;
        EXPECT_TRUE(listIncl == whiteIncl) << fen;
        EXPECT_EQ(list.m_cCount, listed) << fen;
    }
}

TEST_F(MobilityCountTest, UsefulMovesOfOneFigure)
{
    // The knight h1 has only quiet moves: none with captures only.
    SetUpFen("k7/8/2K5/8/8/8/8/7n b - - 0 1", 6);
    EXPECT_TRUE(root.HasBlackFigureUsefulMove(Field("h1"), false));
    EXPECT_FALSE(root.HasBlackFigureUsefulMove(Field("h1"), true));
    EXPECT_TRUE(root.HasBlackFigureUsefulMoveSimple(Field("h1"), false));
    // Every move of the rook b8 loses it or lets the queen mate on a7: no useful move.
    SetUpFen("kr6/3Q4/1K6/8/8/8/8/8 b - - 0 1", 6);
    EXPECT_FALSE(root.HasBlackFigureUsefulMove(Field("b8"), false));
    // A figure count never exceeds the black figures; a stalemate after the move does not count.
    SetUpFen("k7/p7/8/1K6/8/8/8/7R w - - 0 1", 7);
    EXPECT_LE(root.GetFewestMovableBlackFiguresAfterWhiteMove(), 1);
}

TEST_F(MobilityCountTest, HarmlessWhiteMoves)
{
    // The rook has safe moves; the king in the corner too. With Black to move Black passes first.
    SetUpFen("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 7);
    TFieldSet list;
    list.Clear();
    const uint8_t white = root.CountWhiteFiguresWithHarmlessMove(&list);
    EXPECT_EQ(white, 2);
    EXPECT_TRUE(list.Contains(Field("g1")));
    SetUpFen("7k/8/8/8/8/8/8/K5R1 b - - 0 1", 6);
    EXPECT_EQ(root.CountWhiteFiguresWithHarmlessMove(nullptr), white);
    // Black in check cannot pass: no count instead of asking the same position again.
    SetUpFen("R6k/8/8/8/8/8/8/K7 b - - 0 1", 6);
    EXPECT_EQ(root.CountWhiteFiguresWithHarmlessMove(nullptr), 0);
}
