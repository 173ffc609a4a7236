/*
 * Runs a short mate probe, two white-king stepping calls and a search for a mating capture on
 * small positions. SetUpFen loads a position and a ply count, then the call under test runs on
 * root. King steps change root itself, so their outcome is read from its fields, while the capture
 * search leaves its move in context.m_Analysis.
 */
#include "board/analysis_context.h"
#include "analysis/analysis_guards.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ForcedMateProbe7 : ::testing::Test, TSearchSetup {};

// Compares only the 64 field bytes; other board state could differ unnoticed.
bool SameFields(const TChessboard& a, const uint8_t* fields) { return std::memcmp(a.m_cFields, fields, 64) == 0; }

} // namespace

TEST_F(ForcedMateProbe7, OnePlyIsFalseAndAMateAnswersAtOnce)
{
    // Rh8 would mate here, so the false answer comes from the ply count alone.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 1);
    EXPECT_FALSE(root.ProbeForcedMateUpTo7Plies()) << "no probe with one ply";
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 3);
    EXPECT_TRUE(root.ProbeForcedMateUpTo7Plies()) << "Rh8 mate";
    // The rook's check on a field the black king takes is screened out.
    SetUpFen("k7/8/8/8/8/8/8/1R5K w - - 0 1", 3);
    EXPECT_FALSE(root.ProbeForcedMateUpTo7Plies());
}

TEST_F(ForcedMateProbe7, BoardIsUnchanged)
{
    SetUpFen("k7/8/1K6/2B5/8/8/8/3R3N w - - 0 1", 7);
    uint8_t fields[64];
    std::memcpy(fields, root.m_cFields, 64);
    // The answer is ignored: only the restored fields matter, though Rd8 mates at once.
    root.ProbeForcedMateUpTo7Plies();
    EXPECT_TRUE(SameFields(root, fields));
}

TEST_F(ForcedMateProbe7, KingStepsAside)
{
    SetUpFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 11);
    EXPECT_TRUE(root.StepWhiteKingAwayFromField(2, 2)) << "c3 is two steps away: nothing moves";
    EXPECT_EQ(root.WhiteKingField(), Field("a1"));
    EXPECT_FALSE(root.StepWhiteKingAwayFromField(1, 1)) << "every neighbour of a1 is next to b2";
    SetUpFen("7k/8/8/8/4K3/8/8/8 w - - 0 1", 11);
    EXPECT_TRUE(root.StepWhiteKingAwayFromField(4, 4)); // e5
    // d3, e3 and f3 all keep clear of e5; expecting d3 fixes which one is taken.
    EXPECT_EQ(root.WhiteKingField(), Field("d3"));
    EXPECT_EQ(root.m_cFields[Field("d3")], WHITE_KING);
    EXPECT_EQ(root.m_cFields[Field("e4")], 0);

    SetUpFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 11);
    EXPECT_TRUE(root.StepWhiteKingOffField(1, 1)) << "the king does not stand on b2";
    EXPECT_TRUE(root.StepWhiteKingOffField(0, 0));
    EXPECT_NE(root.WhiteKingField(), Field("a1"));

    // Boxed in: every neighbour attacked by the black rooks.
    SetUpFen("7k/8/8/8/8/8/7r/K6r w - - 0 1", 11);
    uint8_t fields[64];
    std::memcpy(fields, root.m_cFields, 64);
    // The rook on h2 covers a2 and b2, the one on h1 covers b1.
    EXPECT_FALSE(root.StepWhiteKingOffField(0, 0));
    EXPECT_FALSE(root.StepWhiteKingAwayFromField(1, 0));
    EXPECT_TRUE(SameFields(root, fields));
}

TEST_F(ForcedMateProbe7, MatingCapture)
{
    // Rxa7 wins: the rook is covered by the king on b6 and mates soon after.
    SetUpFen("k7/p7/8/8/8/8/8/R6K w - - 0 1", 5);
    EXPECT_FALSE(root.FindMatingWhiteCapture()) << "a7 is covered by nothing: Kxa7";
    SetUpFen("k7/r7/1K6/8/8/8/8/R7 w - - 0 1", 5);
    // Five plies just suffice: Rxa7+ Kb8, Rc7 Ka8, Rc8 mate. The assertion stops the test before a
    // move that was not found is read.
    ASSERT_TRUE(root.FindMatingWhiteCapture());
    EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cFrom, Field("a1"));
    EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cTo, Field("a7"));
    // Bxb7 stalemates the king on a8: no success.
    SetUpFen("k7/1p6/1K6/8/4B3/8/8/8 w - - 0 1", 5);
    EXPECT_FALSE(root.FindMatingWhiteCapture());
}
