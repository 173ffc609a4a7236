// The queen manoeuvre searches: reaching a target position with queen moves only, against the
// black king's replies or all of Black's replies, the tempo pass, and the repetition cut.
#include "search/search_setup.h"

#include <gtest/gtest.h>

namespace {

struct QueenManoeuvre : ::testing::Test, TSearchSetup {
    std::vector<TMoveEntry> m_Tree;

    static bool HasPassEntry(const std::vector<TMoveEntry>& tree)
    {
        for (const TMoveEntry& e : tree)
            if (e.m_Move.m_cFrom == 0 && e.m_Move.m_cTo == 0)
                return true;
        return false;
    }
    // A board of the given placement to compare fields with; set up apart, so the root and its
    // analysis context stay untouched (a board assignment shares the context pointer).
    static TChessboard Target(const std::string& fen)
    {
        TSearchSetup other;
        other.SetUpFen(fen, 9);
        TChessboard target;
        target = other.root;
        target.m_pAnalysisContext = nullptr;
        target.m_pProblem = nullptr;
        return target;
    }
};

} // namespace

TEST_F(QueenManoeuvre, TheTargetItselfIsReachedWithoutAMove)
{
    SetUpFen("7k/8/8/8/8/8/8/3QK3 w - - 0 1", 9);
    EXPECT_TRUE(root.CanReachTargetPosition(5, m_Tree, root, 1));
    EXPECT_TRUE(m_Tree.empty());
    // Without a queen nothing else can succeed.
    SetUpFen("7k/8/8/8/8/8/8/3RK3 w - - 0 1", 9);
    const TChessboard other = Target("6k1/8/8/8/8/8/8/3RK3 w - - 0 1");
    EXPECT_FALSE(root.CanReachTargetPositionWithQueen(5, m_Tree, other, true));
    EXPECT_FALSE(root.CanReachTargetPosition(5, m_Tree, other, 1));
}

TEST_F(QueenManoeuvre, TakingTheBlackQueenSafelyWinsAtOnce)
{
    const TChessboard unreachable = Target("k7/8/8/8/8/8/8/K7 w - - 0 1");
    SetUpFen("3q4/8/8/7k/8/8/8/3QK3 w - - 0 1", 9);
    EXPECT_TRUE(root.CanReachTargetPositionWithQueen(1, m_Tree, unreachable, false));
    EXPECT_TRUE(m_Tree.empty());
    // Next to the black king and undefended the capture wins nothing.
    SetUpFen("3q4/4k3/8/8/8/8/8/3QK3 w - - 0 1", 9);
    EXPECT_FALSE(root.CanReachTargetPositionWithQueen(1, m_Tree, unreachable, false));
}

TEST_F(QueenManoeuvre, ACheckWithASingleReplyThatRestoresTheTarget)
{
    // Qd1-d8+ leaves Black only Kh8-h7, and that is the target.
    const TChessboard target = Target("3Q4/6pk/7p/8/8/8/8/2K5 w - - 0 1");
    SetUpFen("7k/6p1/7p/8/8/8/8/2KQ4 w - - 0 1", 9);
    EXPECT_TRUE(root.CanReachTargetPositionWithQueen(1, m_Tree, target, false));
    EXPECT_TRUE(root.CanReachTargetPosition(1, m_Tree, target, 0));
}

TEST_F(QueenManoeuvre, AKingMoveBackIntoTheLineRepeatsAndFails)
{
    // Qe7-d6 Kh8-g8 Qd6-e7: Black's only move Kg8-h8 gives the start position again.
    SetUpFen("7k/4Q3/8/8/8/8/8/K7 w - - 0 1", 9);
    const TChessboard start = root;
    TChessboard* a = White(root, "e7d6");
    ASSERT_NE(a, nullptr);
    TChessboard* b = Black(*a, "h8g8");
    ASSERT_NE(b, nullptr);
    TChessboard* c = White(*b, "d6e7");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->CanReachTargetPosition(2, m_Tree, start, 0));
    EXPECT_FALSE(c->CanReachTargetPositionWithQueen(2, m_Tree, start, false));
    // The same position without that history reaches the target.
    SetUpFen("6k1/4Q3/8/8/8/8/8/K7 b - - 0 1", 8);
    m_Tree.clear();
    EXPECT_TRUE(root.CanReachTargetPosition(2, m_Tree, start, 0));
    ASSERT_EQ(m_Tree.size(), 1u);
    EXPECT_EQ(m_Tree[0].m_Move.m_cTo, Field("h8"));
    m_Tree.clear();
    EXPECT_TRUE(root.CanReachTargetPositionWithQueen(2, m_Tree, start, false));
}

TEST_F(QueenManoeuvre, TheTempoPassNeedsASafeQueenAndNoCheck)
{
    // After a pass the black king on a8 has no move: the pass alone does it.
    const TChessboard unreachable = Target("k7/8/8/8/8/8/8/K7 w - - 0 1");
    SetUpFen("k7/7p/1Q6/8/8/8/8/7K w - - 0 1", 9);
    EXPECT_TRUE(root.CanReachTargetPositionWithQueen(3, m_Tree, unreachable, true));
    ASSERT_FALSE(m_Tree.empty());
    EXPECT_TRUE(HasPassEntry(m_Tree));
    // Not asked for: no pass.
    m_Tree.clear();
    root.CanReachTargetPositionWithQueen(3, m_Tree, unreachable, false);
    EXPECT_FALSE(HasPassEntry(m_Tree));
    // The queen attacked by the rook on b1: no pass.
    SetUpFen("k7/7p/1Q6/8/8/8/8/1r5K w - - 0 1", 9);
    m_Tree.clear();
    root.CanReachTargetPosition(3, m_Tree, unreachable, 1);
    EXPECT_FALSE(HasPassEntry(m_Tree));
    // White in check from the rook on a1: no pass either.
    SetUpFen("k7/7p/1Q6/8/8/8/8/r6K w - - 0 1", 9);
    m_Tree.clear();
    root.CanReachTargetPosition(3, m_Tree, unreachable, 1);
    EXPECT_FALSE(HasPassEntry(m_Tree));
}

TEST_F(QueenManoeuvre, NoBlackMoveLeftCountsAsReached)
{
    const TChessboard unreachable = Target("k7/8/8/8/8/8/8/K7 w - - 0 1");
    // Black to move, stalemated: reached; mated: reached as well.
    SetUpFen("k7/8/1Q6/8/8/8/8/7K b - - 0 1", 8);
    EXPECT_TRUE(root.CanReachTargetPositionWithQueen(2, m_Tree, unreachable, false));
    SetUpFen("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 8);
    EXPECT_TRUE(root.CanReachTargetPositionWithQueen(2, m_Tree, unreachable, false));
    EXPECT_TRUE(m_Tree.empty());
}
