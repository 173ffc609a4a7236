// The root-move map and the preferred moves in the search's move ordering, the single-queen mate
// fields at the start of a pass, and the unique-continuation probes.
#include "board/special_heuristic_bits.h"
#include "problems/move_map.h"
#include "search/node/search_internal.h"
#include "search_setup.h"

#include <gtest/gtest.h>

namespace {

TMove Move(const char* from, const char* to, uint8_t promotion = 0, uint8_t value = 0)
{
    return TMove{Field(from), Field(to), promotion, value};
}

} // namespace

TEST(PreferredMoves, TriangleQueenMovesGoFirst)
{
    TSearchSetup s;
    s.SetUpFen("7k/8/8/8/2Q5/8/7r/K7 w - - 0 1", 9);
    uint8_t* t = s.context.m_Heuristics.m_cZugzwangTriangleFields;
    t[3] = Field("c4"); // the queen stands on the triangle's first field
    t[1] = Field("d5");
    t[2] = Field("c5");
    TMove preferred[2];
    ASSERT_EQ(s.root.GetZugzwangTriangleQueenMoves(preferred), 2);
    const TMove a = Move("a1", "b1"), b = Move("a1", "a2"), c = Move("c4", "c1");
    // The preferred moves as the list has them: other flag bits and values.
    TMove p1 = preferred[0], p2 = preferred[1];
    p1.m_cPromotion |= PROMOTION_FLAG_SORT_INDICATION;
    p2.m_cValue = 42;
    TMove list[5] = {a, b, p1, c, p2};
    MovePreferredMovesToFront(s.root, 5, list);
    const TMove expected[5] = {p2, p1, a, b, c};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(AreMovesEqual(list[i], expected[i])) << i;
    EXPECT_EQ(list[0].m_cValue, 42); // the entries themselves moved
    // A preferred move at index 0 stays where it is; short lists are left alone.
    TMove first[3] = {p1, a, b};
    MovePreferredMovesToFront(s.root, 3, first);
    EXPECT_TRUE(AreMovesEqual(first[0], p1) && AreMovesEqual(first[1], a) && AreMovesEqual(first[2], b));
    TMove one[1] = {a};
    MovePreferredMovesToFront(s.root, 1, one);
    MovePreferredMovesToFront(s.root, 0, one);
    EXPECT_TRUE(AreMovesEqual(one[0], a));
}

TEST(MoveMap, ReplyListedForThePreviousMove)
{
    TSearchSetup s;
    s.SetUpFen("4k3/4p3/8/8/8/8/8/R3K3 w - - 0 1", 9);
    TChessboard* afterWhite = s.White(s.root, "a1a2");
    ASSERT_TRUE(afterWhite);
    TChessboard* afterBlack = afterWhite->CopyToNextSlot();
    TMove reply = TSearchSetup::ParseMove("e7e6");
    ASSERT_EQ(afterBlack->MakeBlackMove<false>(reply), 1);
    EXPECT_FALSE(afterBlack->IsReplyListedForPreviousMove()); // no map
    s.problem.Solving().m_pMoveMap = std::make_unique<TMoveMap>();
    EXPECT_FALSE(afterBlack->IsReplyListedForPreviousMove()); // an empty map
    TMoveMapEntry entry;
    entry.m_Fields.Add(Field("d8"));
    (*s.problem.Solving().m_pMoveMap)[Move("a1", "a2")] = entry;
    EXPECT_FALSE(afterBlack->IsReplyListedForPreviousMove()); // the reply starts elsewhere
    (*s.problem.Solving().m_pMoveMap)[Move("a1", "a2")].m_Fields.Add(Field("e7"));
    EXPECT_TRUE(afterBlack->IsReplyListedForPreviousMove());
}

TEST(MoveMap, NoMovesNearTheLeavesOrFromAnEmptyMap)
{
    TSearchSetup s;
    s.SetUpFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 13);
    s.problem.Solving().m_pMoveMap = std::make_unique<TMoveMap>();
    (*s.problem.Solving().m_pMoveMap)[Move("a1", "a2")] = TMoveMapEntry{};
    TMove out[MAX_MOVES];
    EXPECT_EQ(s.root.CollectMoveMapMoves(out), 0);
    s.root.m_shPliesLeft = 15;
    s.problem.Solving().m_pMoveMap->clear();
    EXPECT_EQ(s.root.CollectMoveMapMoves(out), 0);
}

TEST(MoveMap, CollectsTheMovesTowardTheMapPositions)
{
    TSearchSetup s;
    s.SetUpFen("1k6/8/1K6/8/8/8/8/6NR w - - 0 1", 15);
    s.problem.Solving().m_pMoveMap = std::make_unique<TMoveMap>();
    // One entry is a rook move away; the other has two White figures off their fields.
    TMoveMapEntry near, far;
    near.m_Position = *s.White(s.root, "h1h7");
    far.m_Position = *s.White(s.root, "h1h7");
    far.m_Position.m_cFields[Field("g1")] = 0;
    far.m_Position.m_cFields[Field("f3")] = WHITE_KNIGHT;
    (*s.problem.Solving().m_pMoveMap)[Move("h1", "h7")] = near;
    (*s.problem.Solving().m_pMoveMap)[Move("g1", "f3")] = far;
    TMove out[MAX_MOVES];
    ASSERT_EQ(s.root.CollectMoveMapMoves(out), 1);
    EXPECT_TRUE(AreMovesEqual(out[0], Move("h1", "h7")));
}

TEST(SingleQueenMateFields, NothingToSearch)
{
    TSearchSetup s;
    s.SetUpFen("7k/8/8/8/2Q5/8/8/K7 w - - 0 1", 9);
    TUniqueMoveVector<TMove> solutions;
    // A global-register hit: nothing happens.
    s.root.m_nSpecialHeuristics = SH_SINGLEQUEENMATE | SH_KEEPKINGONTHEEDGE;
    s.root.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
    EXPECT_FALSE(s.root.SolveBySingleQueenMateFields(solutions));
    EXPECT_EQ(s.root.m_nSpecialHeuristics, SH_SINGLEQUEENMATE | SH_KEEPKINGONTHEEDGE);
    // No mating field listed: no search, the heuristic is dropped.
    s.root.m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
    std::fill(std::begin(s.context.m_Control.m_cSingleQueenMateFields), std::end(s.context.m_Control.m_cSingleQueenMateFields), NO_FIELD);
    s.context.m_Heuristics.m_bSingleQueenMateOneRound = 0;
    EXPECT_FALSE(s.root.SolveBySingleQueenMateFields(solutions));
    EXPECT_EQ(s.root.m_nSpecialHeuristics, SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(s.root.m_nHeuristicParams, s.root.ComputeHeuristicParams());
    EXPECT_TRUE(solutions.empty());
    // Without the heuristic: false at once.
    EXPECT_FALSE(s.root.SolveBySingleQueenMateFields(solutions));
}

TEST(UniqueContinuation, DefenceAnsweredByOneMate)
{
    // After Kg8 only Rb8 mates.
    TSearchSetup rook;
    rook.SetUpFen("7k/8/6K1/8/8/8/8/1R6 b - - 0 1", 2);
    EXPECT_TRUE(rook.root.HasDefenceWithUniqueContinuation());
    // After Kg8 both Qa8 and Qg7 mate.
    TSearchSetup queen;
    queen.SetUpFen("7k/8/6K1/8/8/8/8/Q7 b - - 0 1", 2);
    EXPECT_FALSE(queen.root.HasDefenceWithUniqueContinuation());
    // White to move: after Rb2 Kg8 Rb8 mates alone; the solve mode comes back.
    TSearchSetup line;
    line.SetUpFen("7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 3);
    line.problem.m_cSolutionMode = SOLVE_FIRST_SOLUTION;
    EXPECT_TRUE(line.root.HasUniqueContinuationAfterMove(TSearchSetup::ParseMove("b1b2")));
    EXPECT_EQ(line.problem.m_cSolutionMode, SOLVE_FIRST_SOLUTION);
    // Rb8 mates at once: no defence is left to ask about.
    EXPECT_FALSE(line.root.HasUniqueContinuationAfterMove(TSearchSetup::ParseMove("b1b8")));
    // After Ra3 Kg8 both rooks mate: the inner passes look for every solution even when the
    // problem is solved for its first one, and see that the continuation is not unique.
    TSearchSetup two;
    two.SetUpFen("7k/8/6K1/8/8/8/R7/1R6 w - - 0 1", 3);
    two.problem.m_cSolutionMode = SOLVE_FIRST_SOLUTION | SOLVE_MULTITHREADED;
    EXPECT_FALSE(two.root.HasUniqueContinuationAfterMove(TSearchSetup::ParseMove("a2a3")));
    EXPECT_EQ(two.problem.m_cSolutionMode, SOLVE_FIRST_SOLUTION | SOLVE_MULTITHREADED);
}

// The safe check that recreates the position of four plies earlier through reversible moves is
// skipped by the repetition form only.
TEST(SafeCheckRepetition, RepeatedCheckSkipped)
{
    TSearchSetup s;
    s.SetUpFen("7k/8/8/8/8/6n1/8/1RK5 w - - 0 1", 9); // the knight covers h1: Rb8 is the one safe check
    TChessboard* b1 = s.White(s.root, "b1b8");
    ASSERT_TRUE(b1);
    TChessboard* b2 = s.Black(*b1, "h8h7");
    ASSERT_TRUE(b2);
    TChessboard* b3 = s.White(*b2, "b8b1");
    ASSERT_TRUE(b3);
    TChessboard* b4 = s.Black(*b3, "h7h8");
    ASSERT_TRUE(b4);
    EXPECT_TRUE(s.root.CanWhiteFigureGiveSafeCheckWithoutRepetition(Field("b1")));
    EXPECT_TRUE(b4->CanWhiteFigureGiveSafeCheck(Field("b1")));
    EXPECT_FALSE(b4->CanWhiteFigureGiveSafeCheckWithoutRepetition(Field("b1")));
}
