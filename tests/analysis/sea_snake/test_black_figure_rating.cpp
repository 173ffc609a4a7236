#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct BlackFigureRating : ::testing::Test, TSearchSetup {
    TSmallFieldSet answers, targets, pushes;
    uint8_t rating = 0;
};

} // namespace

TEST_F(BlackFigureRating, EveryKnightMoveAllowsTheRookMate)
{
    SetUpFen("k7/8/1K6/8/8/8/8/1n5R w - - 0 1", 11);
    uint8_t fields[64];
    std::memcpy(fields, root.m_cFields, 64);
    EXPECT_TRUE(root.RateBlackFigureMoves(Field("b1"), answers, targets, pushes, rating));
    EXPECT_TRUE(answers.Contains(Field("h1"))) << "the rook that mates";
    EXPECT_EQ(rating, 0);
    EXPECT_EQ(std::memcmp(fields, root.m_cFields, 64), 0);
}

TEST_F(BlackFigureRating, GuardsOfTheMateAfterTheMove)
{
    // Either push of b7 opens b7, and Rh8 mates: the king c7 guards b7 (alone) and the rook on
    // h8 then b8, on the board after the push.
    SetUpFen("k7/ppK5/8/8/8/8/8/7R w - - 0 1", 11);
    EXPECT_TRUE(root.RateBlackFigureMoves(Field("b7"), answers, targets, pushes, rating));
    EXPECT_TRUE(answers.Contains(Field("c7")));
    EXPECT_TRUE(answers.Contains(Field("h8")));
    EXPECT_TRUE(answers.Contains(Field("h1"))) << "the mating move's from-field";
    EXPECT_EQ(rating, 0);

    // f6 takes the pawn g5, its one move, and Qg7 mates: no White pawn is left below g7.
    SetUpFen("6bk/Q7/5p1K/5PP1/3P4/8/8/8 w - - 0 1", 11);
    answers.Clear();
    EXPECT_TRUE(root.RateBlackFigureMoves(Field("f6"), answers, targets, pushes, rating));
    EXPECT_TRUE(answers.Contains(Field("a7"))) << "Qg7 is the mate";
    EXPECT_FALSE(pushes.Contains(Field("g7")));
}

TEST_F(BlackFigureRating, FreeMoveAndPinnedFigure)
{
    SetUpFen("k7/8/1K6/8/8/8/8/1r5R w - - 0 1", 11);
    EXPECT_FALSE(root.RateBlackFigureMoves(Field("b1"), answers, targets, pushes, rating)) << "Rxh1 is free";
    // A knight pinned by the rook has no move: the pinner is the answer.
    SetUpFen("k7/n7/8/8/8/8/8/R3K3 w - - 0 1", 11);
    EXPECT_TRUE(root.RateBlackFigureMoves(Field("a7"), answers, targets, pushes, rating));
    EXPECT_TRUE(answers.Contains(Field("a1")));
}

TEST_F(BlackFigureRating, RookMobility)
{
    TSmallFieldSet set, tied, escapes, figures;
    SetUpFen("k7/8/8/8/8/8/8/K6r w - - 0 1", 11);
    EXPECT_EQ(root.RateBlackRookMobility(7, 0, set, tied, escapes, figures), 0) << "the rook roams";
    EXPECT_TRUE(set.Contains(Field("h1")));
}

TEST_F(BlackFigureRating, AShortMateIsAPunishedMoveToo)
{
    // a6-a5, the pawn's one move, allows no mate in one but Kf7 and Rh1 mate: rating 1, and the
    // stored White move's from-field is collected as after any punished move.
    SetUpFen("7k/8/p4K2/8/8/8/8/R7 w - - 0 1", 11);
    context.m_Analysis.m_MatingMove = TMove{Field("c3"), Field("c4"), 0, 0};
    EXPECT_TRUE(root.RateBlackFigureMoves(Field("a6"), answers, targets, pushes, rating));
    EXPECT_EQ(rating, 1);
    EXPECT_EQ(answers.m_cCount, 1);
    EXPECT_TRUE(answers.Contains(context.m_Analysis.m_MatingMove.m_cFrom));
}
