// The search class of a candidate move: the promoting pawn, quick-first captures, the root
// rules, the blocked-figure capture, one-colour play, the tempo echo and the deep rule.
#include "board/geometry.h"
#include "candidates/candidate_setup.h"
#include "candidates/search_class.h"
#include "board/special_heuristic_bits.h"

namespace {

struct TClassCase {
    TChessboard* m_pNode;
    TChessboard* m_pAfter;
    TMove m_Move;
};

} // namespace

struct SearchClassTest : CandidateTest {
    // The move made from the node on the next stack slot.
    TClassCase Make(TChessboard& node, const char* text)
    {
        TClassCase c{&node, White(node, text), ParseMove(text)};
        EXPECT_NE(c.m_pAfter, nullptr) << text;
        return c;
    }
    uint8_t Class(TChessboard& node, const char* move, bool bQuickFirst, int replies = 20, bool bPawnReady = false)
    {
        TClassCase c = Make(node, move);
        if (!c.m_pAfter)
            return 0;
        return ChooseSearchClass(node, *c.m_pAfter, c.m_Move, bQuickFirst, false, bPawnReady, replies);
    }
};

TEST_F(SearchClassTest, PawnOnTheSeventhInLineWithTheKing)
{
    // e7 with e8 free and the black king on the 8th rank: the promotion checks.
    Root("k7/8/4P3/8/8/8/8/4K3 w - - 0 1", 9);
    EXPECT_EQ(Class(root, "e6e7", true), 7);
    Root("k7/8/4P3/8/8/8/8/4K3 w - - 0 1", 5);
    EXPECT_EQ(Class(root, "e6e7", true), 3); // the plies left after a reply
    // Not in line: the quick-first class.
    Root("8/8/4P3/8/8/8/8/k3K3 w - - 0 1", 9);
    EXPECT_EQ(Class(root, "e6e7", true), 1);
    // A black rook covers e8.
    Root("k6r/8/4P3/8/8/8/8/4K3 w - - 0 1", 9);
    EXPECT_EQ(Class(root, "e6e7", true), 1);
}

TEST_F(SearchClassTest, QuickFirstSafeCapture)
{
    // Rxd4 takes an undefended knight: 1 + 2 at 13 plies, 5 one full move below the root.
    Root("k7/8/8/8/3n4/8/8/3RK3 w - - 0 1", 13);
    EXPECT_EQ(Class(root, "d1d4", true), 3);
    EXPECT_EQ(context.m_Evaluation.m_shReplySearchClass, 3);
    Root("k7/8/8/8/3n4/8/8/3RK3 w - - 0 1", 15);
    TChessboard* node = Line({"e1f1", "a8a7"});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Class(*node, "d1d4", true), 5);
    // Below 13 plies the capture counts for nothing.
    Root("k7/8/8/8/3n4/8/8/3RK3 w - - 0 1", 11);
    EXPECT_EQ(Class(root, "d1d4", true), 1);
    EXPECT_EQ(Class(root, "d1d4", true, 20, true), 3); // a ready pawn asks for class 3
}

TEST_F(SearchClassTest, RootRules)
{
    // 21 plies at the root: 255 with at most ten replies (context class 9), else 3.
    Root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 21);
    EXPECT_EQ(Class(root, "h1h2", false, 10), SEARCH_CLASS_ZUGZWANG);
    EXPECT_EQ(context.m_Evaluation.m_shReplySearchClass, 9);
    EXPECT_EQ(Class(root, "h1h2", false, 11), 3);
    // One-colour play keeps every class at 3, 255 included.
    root.m_nSpecialHeuristics |= SH_ONECOLORPLAYPOSSIBLE;
    root.m_cCaptures |= 1;
    EXPECT_EQ(Class(root, "h1h3", false, 10), 3);
    // Below the root: 3.
    Root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 21);
    TChessboard* node = Line({"h1h3", "a8b8"});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Class(*node, "h3h4", false, 10), 3);
    // Long tasks: 5, or 7 after a Black capture.
    Root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 63);
    EXPECT_EQ(Class(root, "h1h2", false), 5);
}

TEST_F(SearchClassTest, CaptureOfABlockedFigure)
{
    // The kings two apart, the knight a blocked figure of the marked set: Rxa5 at 7 plies gets
    // the plies after a reply, 5.
    Root("8/8/8/n7/8/4k3/8/R3K3 w - - 0 1", 7);
    context.m_Heuristics.m_cBlockedFigureCount = 1;
    context.m_Heuristics.m_cBlockedFigureFields[0] = A5;
    root.m_cBlockedFigures[0] = A5;
    context.m_Analysis.m_MarkedFieldSet.Add(A5);
    context.m_Evaluation.m_cSecondBlockedFigureCount = 1;
    EXPECT_EQ(Class(root, "a1a5", false), 5);
    Root("8/8/8/n7/8/4k3/8/R3K3 w - - 0 1", 9);
    context.m_Heuristics.m_cBlockedFigureCount = 1;
    context.m_Heuristics.m_cBlockedFigureFields[0] = A5;
    root.m_cBlockedFigures[0] = A5;
    context.m_Analysis.m_MarkedFieldSet.Add(A5);
    context.m_Evaluation.m_cSecondBlockedFigureCount = 1;
    EXPECT_EQ(Class(root, "a1a5", false), 7);
    // Without the second blocked count the plain rules hold (a root capture: 3).
    context.m_Evaluation.m_cSecondBlockedFigureCount = 0;
    EXPECT_EQ(Class(root, "a1a5", false), 3);
}

TEST_F(SearchClassTest, PromotionReadyPawn)
{
    Root("k7/4P3/8/8/8/8/8/4K3 b - - 0 1", 8);
    EXPECT_TRUE(HasPromotionReadyPawn(root));
    // The black king guards e8.
    Root("3k4/4P3/8/8/8/8/8/4K3 b - - 0 1", 8);
    EXPECT_FALSE(HasPromotionReadyPawn(root));
    // Blocked by the knight, but a safe capture on d8.
    Root("k2bn3/4P3/8/8/8/8/8/4K3 b - - 0 1", 8);
    EXPECT_TRUE(HasPromotionReadyPawn(root));
    // A blocked pawn is ready by its captures, never by the push.
    Root("k2bn3/4P3/8/8/8/8/8/4K3 b - - 0 1", 8);
    root.m_cFields[E7] = WHITE_BLOCKED_PAWN;
    EXPECT_TRUE(HasPromotionReadyPawn(root));
    EXPECT_EQ(root.m_cFields[E7], WHITE_BLOCKED_PAWN);
    Root("k7/4P3/8/8/8/8/8/4K3 b - - 0 1", 8);
    root.m_cFields[E7] = WHITE_BLOCKED_PAWN;
    EXPECT_FALSE(HasPromotionReadyPawn(root));
}

TEST_F(SearchClassTest, TempoEcho)
{
    // Nine reversible plies with no position repeated: echo 1.
    Root("k7/8/8/8/8/8/8/4K2R w - - 0 1", 21);
    TChessboard* after = Line({"e1f1", "a8b8", "f1g1", "b8c8", "g1g2", "c8d8", "g2g3", "d8e8", "g3g4"});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(GetTempoEcho(*after), 1);
    // Too short a line: the walk reaches its start.
    Root("k7/8/8/8/8/8/8/4K2R w - - 0 1", 21);
    after = Line({"e1f1", "a8b8", "f1g1"});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(GetTempoEcho(*after), 0);
    // A pawn move among them: no echo.
    Root("k7/8/8/8/8/8/P7/4K2R w - - 0 1", 21);
    after = Line({"e1f1", "a8b8", "a2a3", "b8c8", "f1g1", "c8d8", "g1g2", "d8e8", "g2g3"});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(GetTempoEcho(*after), 0);
    // White's triangle e1-e2-f1-e1 against Black's a8-b8-a8: A is the root position five plies
    // back, with the other side to move.
    Root("k7/8/8/8/8/8/8/4K2R w - - 0 1", 21);
    after = Line({"e1e2", "a8b8", "e2f1", "b8a8", "f1e1"});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(GetTempoEcho(*after), 1);
    // Black's own triangle after one more White move: the board before B echoes (2).
    TChessboard* node = Black(*after, "a8b8");
    ASSERT_NE(node, nullptr);
    TChessboard* next = White(*node, "h1h2");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(GetTempoEcho(*next), 2);
}

TEST_F(SearchClassTest, TempoEchoJudgesAMoveByItsToField)
{
    // A promotion onto an empty field leaves no pawn on it: the nine plies stay reversible.
    Root("8/1P6/8/8/8/8/8/K6k w - - 0 1", 21);
    TChessboard* after = Line({"a1a2", "h1h2", "a2a3", "h2h3", "b7b8q", "h3h4", "a3a4", "h4h5", "a4a5"});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(GetTempoEcho(*after), 1);
    // A White pass lands on its king's own field: A's move is not reversible, and the board
    // before B has too short a run.
    Root("k7/8/8/8/8/8/8/4K2R w - - 0 1", 21);
    TChessboard* node = Line({"e1f1", "a8b8", "f1g1", "b8c8", "g1g2", "c8d8", "g2g3", "d8e8"});
    ASSERT_NE(node, nullptr);
    TChessboard* pass = node->CopyToNextSlot();
    ASSERT_TRUE(pass->MakeWhitePassInPlace());
    EXPECT_EQ(GetTempoEcho(*pass), 0);
}

TEST_F(SearchClassTest, ZugzwangClassFalls)
{
    // A pawn move that ends blocked is noted as a zugzwang field; a king move drops the class.
    Root("k7/8/8/p7/8/P7/8/4K2R b - - 0 1", 8);
    uint8_t cls = SEARCH_CLASS_ZUGZWANG;
    TSmallFieldSet fields;
    TChessboard* reply = Black(root, "a5a4");
    ASSERT_NE(reply, nullptr);
    NoteUnansweredReplyForClass(*reply, ParseMove("a5a4"), cls, fields);
    EXPECT_EQ(cls, SEARCH_CLASS_ZUGZWANG);
    EXPECT_TRUE(fields.Contains(A5));
    reply = Black(root, "a8b8");
    ASSERT_NE(reply, nullptr);
    NoteUnansweredReplyForClass(*reply, ParseMove("a8b8"), cls, fields);
    EXPECT_EQ(cls, 3);
    EXPECT_EQ(context.m_Evaluation.m_shReplySearchClass, 3);
    EXPECT_EQ(fields.m_cCount, 1);
    // Once fallen, nothing more is noted.
    reply = Black(root, "a5a4");
    ASSERT_NE(reply, nullptr);
    NoteUnansweredReplyForClass(*reply, ParseMove("a5a4"), cls, fields);
    EXPECT_EQ(cls, 3);
}

TEST_F(SearchClassTest, DeepRuleNeedsAnEchoAndALongTask)
{
    // The knight's reply to a2... is en prise to the rook, but without an echo, or at 15 plies,
    // the class stays.
    Root("k7/8/8/8/8/8/8/n3K2R w - - 0 1", 19);
    TChessboard* after = White(root, "h1h2");
    ASSERT_NE(after, nullptr);
    TChessboard* reply = Black(*after, "a1b3");
    ASSERT_NE(reply, nullptr);
    int safeMoves = -1;
    bool bStackUsed = true;
    EXPECT_EQ(GetReplySearchClass(root, *after, *reply, ParseMove("a1b3"), 3, 0, safeMoves, bStackUsed), 3);
    EXPECT_FALSE(bStackUsed);
    EXPECT_EQ(safeMoves, -1);
}
