// Counts of men round the kings.
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct KingNeighbourhood : ::testing::Test, TSearchSetup {};

struct TCountCase {
    const char* fen;
    int expected;
};

} // namespace

TEST_F(KingNeighbourhood, WhiteKingFlightFields)
{
    const TCountCase cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3},
        {"7k/8/8/8/8/8/P7/K7 w - - 0 1", 2},     // a white man's field is no flight
        {"8/8/8/8/8/2k5/8/K7 w - - 0 1", 2},     // b2 next to the black king
        {"3r3k/8/8/8/3K4/8/8/8 w - - 0 1", 6},   // d3 behind the king on the rook's file
        {"7k/8/8/8/8/8/1q6/K7 w - - 0 1", 1},    // only the queen's field itself is left out
    };
    for (const TCountCase& c : cases) {
        SCOPED_TRACE(c.fen);
        SetUpFen(c.fen, 5);
        uint8_t fields[64];
        std::memcpy(fields, root.m_cFields, 64);
        EXPECT_EQ(root.CountWhiteKingFlightFields(), c.expected);
        EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0) << "king put back";
    }
}

TEST_F(KingNeighbourhood, BlackMenAroundBlackKing)
{
    const TCountCase cases[] = {
        {"k7/pp6/8/8/8/8/8/K7 w - - 0 1", 2},
        {"8/8/1p3p2/2N5/3k4/8/1p3p1p/K7 w - - 0 1", 4}, // the box's corners count, h2 and the knight not
        {"k7/8/2pp4/8/8/8/8/K7 w - - 0 1", 1},         // a king in the corner: c6 in, d6 out
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", 0},
    };
    for (const TCountCase& c : cases) {
        SCOPED_TRACE(c.fen);
        SetUpFen(c.fen, 5);
        EXPECT_EQ(root.CountBlackMenAroundBlackKing(), c.expected);
    }
}

TEST_F(KingNeighbourhood, BlackPawnMoveThreat)
{
    struct TCase {
        const char* fen; // Black has just moved the pawn to the field
        const char* to;
        bool expected;
    };
    const TCase cases[] = {
        {"k7/8/8/3p4/2N5/8/8/K7 w - - 0 1", "d5", true},   // attacks the knight
        {"k7/8/8/3p4/4P3/8/8/K7 w - - 0 1", "d5", false},  // a pawn is no piece
        {"k7/8/3p4/8/4B3/8/8/K7 w - - 0 1", "d6", true},   // the next step d5 attacks the bishop
        {"k7/8/3p4/3n4/4B3/8/8/K7 w - - 0 1", "d6", false}, // the step is blocked
        {"k7/8/8/3p4/8/8/2R5/K7 w - - 0 1", "d5", false},  // two steps away
        {"k7/8/8/8/8/8/p7/1Q5K w - - 0 1", "a2", true},    // the queen on b1
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        SetUpFen(c.fen, 5);
        root.m_LastMove = TMove{static_cast<uint8_t>(Field(c.to) + 8), Field(c.to), 0, 0};
        EXPECT_EQ(root.IsBlackPawnMoveThreat(), c.expected);
    }
}
