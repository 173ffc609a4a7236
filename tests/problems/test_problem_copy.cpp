// The copy of a problem record made for a trial pass keeps what the solve has learnt about the
// problem's positions.
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

TEST(ProblemCopy, KeepsKnownMates)
{
    TChessProblem source;
    TKnownMate known{};
    known.m_Fields.m_cFields[4] = WHITE_KING;
    known.m_Fields.m_cFields[60] = BLACK_KING;
    known.m_shLength = 5;
    source.Solving().m_setKnownMates.insert(known);
    const TChessProblem copy(source);
    ASSERT_EQ(copy.FindSolvingState()->m_setKnownMates.size(), 1u);
    EXPECT_EQ(copy.FindSolvingState()->m_setKnownMates.begin()->m_shLength, 5);
}
