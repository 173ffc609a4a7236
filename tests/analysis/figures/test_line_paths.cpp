// Line paths, figure reach, the rook cut-off count and White control of a rectangle.
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(LinePaths, UsableLines)
{
    const struct {
        const char* position;
        const char* from;
        const char* to;
        bool expected;
    } cases[] = {
        {"Ka1 Rd1 kh8", "d1", "d7", true},                // empty
        {"Ka1 Rd1 Nd3 Bd5 kh8", "d1", "d7", false},      // two figures between
        {"Ka1 kd8 nd7", "d1", "d8", false},               // beside its king, White not attacking it
        {"Ka1 Rd1 kd8 nd7", "d1", "d8", true},            // the rook attacks it
        {"Ka1 Rd1 kd8 nd7 bb5", "d1", "d8", false},       // defended by the bishop
        {"Ka1 Rd1 Pd3 kh8", "d1", "d7", false},           // the pawn can only advance along the file
        {"Ka1 Ra3 Pd3 kh8", "a3", "h3", true},            // on a rank the advance clears the path
        {"Ka1 Rd1 Pd3 kh8 pe4", "d1", "d7", true},        // the pawn takes off the file
        {"Kd1 Ra3 Bd3 kh8 qd8", "a3", "h3", false},       // the bishop is pinned on the file
        {"Ka1 Rd1 Bb6 kd4", "d1", "d8", true},            // the checked black king has to leave the file
        {"Ka1 Rd1 kd4 ne6", "d1", "d8", false},           // unless a black figure covers its field
        {"Kh3 Ra1 kc1", "a1", "h1", true},                // the same on a rank
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.position, 7);
        EXPECT_EQ(board->IsLinePathUsable(FileOf(Field(c.from)), RankOf(Field(c.from)), FileOf(Field(c.to)), RankOf(Field(c.to))),
                  c.expected)
            << c.position << " " << c.from << "-" << c.to;
    }
}

TEST(LinePaths, ReachOfTheFileAndNearnessToTheKing)
{
    EXPECT_TRUE(MakeRootBoard("Ka1 Qh1 kh8", 7)->CanWhiteFigureReachFileInTime(Field("e5")));
    EXPECT_TRUE(MakeRootBoard("Ka1 Nc3 kh8", 7)->CanWhiteFigureReachFileInTime(Field("d5")));
    EXPECT_FALSE(MakeRootBoard("Ka1 Pb2 kh8", 7)->CanWhiteFigureReachFileInTime(Field("d5")));

    const struct {
        const char* position;
        const char* field;
        bool expected;
    } near[] = {
        {"Ka1 Nf5 kh8", "f5", true},  {"Ka1 Ne5 kh8", "e5", false}, {"Ka1 Rg1 kh8", "g1", true},
        {"Ka1 Rg1 Pg4 kh8", "g1", false}, {"Ka1 Bh6 kh8", "h6", true}, {"Ka1 Bh5 kh8", "h5", false},
        {"Ka1 Bc3 kh8", "c3", true},  {"Ka1 Pc3 kh8", "c3", false},
    };
    for (const auto& c : near) {
        auto board = MakeRootBoard(c.position, 7);
        EXPECT_EQ(board->IsWhiteKnightOrLineFigureNearBlackKing(FileOf(Field(c.field)), RankOf(Field(c.field))), c.expected)
            << c.position;
    }
}

TEST(LinePaths, RooksCuttingOffAndControlOfARectangle)
{
    // Rd1 on the next file and Rh7 on the next rank cut the king off; the bishop on a4 attacks d1.
    EXPECT_EQ(MakeRootBoard("Ka1 Rd1 Rh7 Bb2 ke8 bh3", 7)->CountWhiteRooksCuttingOffBlackKing(), 2);
    EXPECT_EQ(MakeRootBoard("Ka1 Rd1 Rh7 Bb2 ke8 ba4", 7)->CountWhiteRooksCuttingOffBlackKing(), 1);
    // b1 beside the White king is held, unless a black knight attacks it.
    EXPECT_TRUE(MakeRootBoard("Ka1 kh8", 7)->IsFieldInRectangleControlledByWhite(1, 1, 0));
    EXPECT_FALSE(MakeRootBoard("Ka1 kh8 nd2", 7)->IsFieldInRectangleControlledByWhite(1, 1, 0));
    // The White king's own field is not beside it: a1 is held only when another figure covers it.
    EXPECT_FALSE(MakeRootBoard("Ka1 kh8", 7)->IsFieldInRectangleControlledByWhite(0, 0, 0));
    EXPECT_TRUE(MakeRootBoard("Ka1 Rh1 kh8", 7)->IsFieldInRectangleControlledByWhite(0, 0, 0));
}
