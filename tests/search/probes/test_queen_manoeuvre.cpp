// The queen manoeuvre searches: reaching a target position with queen moves only, against the
// black king's replies or all of Black's replies, the tempo pass, and the repetition cut.
#include "board/white_pass.h"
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

TEST_F(QueenManoeuvre, AgainstAllRepliesTheNearestEqualPositionDecides)
{
    // Two rounds of Qe7-d6 Kh8-g8 Qd6-e7 Kg8-h8, the second without its last move: Kg8-h8 gives
    // the positions 4 and 8 plies back. On a line re-based on the way (as a quicker-mate search
    // does) the nearer can lie above the solve's plies: against all replies it alone decides and
    // nothing repeats; the king replies count the older one.
    for (const bool bNearestOutside : {false, true}) {
        SetUpFen("7k/4Q3/8/8/8/8/8/K7 w - - 0 1", 13);
        const TChessboard start = Target("7k/4Q3/8/8/8/8/8/K7 w - - 0 1");
        TChessboard* c = Line({"e7d6", "h8g8", "d6e7", "g8h8", "e7d6", "h8g8", "d6e7"});
        ASSERT_NE(c, nullptr);
        TChessboard* nearest = c->m_pPrevious->m_pPrevious->m_pPrevious;
        ASSERT_EQ(nearest->m_shPliesLeft, 9);
        if (bNearestOutside)
            nearest->m_shPliesLeft = 15;
        m_Tree.clear();
        EXPECT_EQ(c->CanReachTargetPositionWithQueen(2, m_Tree, start, false), bNearestOutside) << bNearestOutside;
        m_Tree.clear();
        EXPECT_FALSE(c->CanReachTargetPosition(2, m_Tree, start, 0)) << bNearestOutside;
    }
}

TEST_F(QueenManoeuvre, AKingMoveRepeatingAcrossAPassFailsOnlyAgainstKingReplies)
{
    // The black king h8 has only Kh8-h7 and back (Rg1 and Bf8 hold the rest). White passes,
    // Kh8-h7, White passes again: Kh7-h8 gives the position of four plies back. The king
    // replies look back across the passes and fail; all of Black's replies take the rule whose
    // walk a pass ends, and reach the target.
    SetUpFen("5B1k/8/8/8/8/8/8/K5R1 w - - 0 1", 9);
    const TChessboard start = Target("5B1k/8/8/8/8/8/8/K5R1 w - - 0 1");
    TChessboard* a = MakeWhitePassCopy(root);
    TChessboard* b = Black(*a, "h8h7");
    ASSERT_NE(b, nullptr);
    TChessboard* c = MakeWhitePassCopy(*b);
    EXPECT_FALSE(c->CanReachTargetPosition(2, m_Tree, start, 0));
    m_Tree.clear();
    EXPECT_TRUE(c->CanReachTargetPositionWithQueen(2, m_Tree, start, false));
    // Without the earlier passes the king's way back repeats nothing.
    SetUpFen("5B2/7k/8/8/8/8/8/K5R1 b - - 0 1", 8);
    m_Tree.clear();
    EXPECT_TRUE(root.CanReachTargetPosition(2, m_Tree, start, 0));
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
