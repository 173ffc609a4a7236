#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "common/move_text_setup.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

namespace {

struct TLineCase {
    const char* m_sSetup;
    uint16_t m_shPlies;
    const char* m_sLine;
    const char* m_sRootField; // followed forward
    const char* m_sNow;       // expected present field, "-" captured
};

} // namespace

TEST(LineHistory, FollowsAFigureForwardAndBack)
{
    const TLineCase cases[] = {
        // Moved twice.
        {"Ke1 Ra1 ke8 ph7", 9, "Ra1-a5 h7-h6 Ra5-b5", "a1", "b5"},
        // Captured on its field, the field later taken by another figure.
        {"Ke1 Ra1 Nc3 ke8 rb8", 9, "Ra1-a7 Rb8-b1 Nc3:b1 Ke8-f8", "b8", "-"},
        // The rook of a castling stays on its old field for the walk.
        {"Ke1 Rh1 ke8 ph7", 9, "Ke1-g1 h7-h6", "h1", "h1"},
        // A pawn taken en passant is not seen as captured.
        {"Ke1 Pe5 ke8 pd7", 10, "d7-d5 e5:d6", "d7", "d5"},
    };
    for (const TLineCase& c : cases) {
        SCOPED_TRACE(c.m_sLine);
        auto root = MakeRootBoard(c.m_sSetup, c.m_shPlies);
        ASSERT_NE(root, nullptr);
        TChessboard* now = Play(*root, c.m_sLine);
        ASSERT_NE(now, nullptr);
        const uint8_t expected = c.m_sNow[0] == '-' ? NO_FIELD : Field(c.m_sNow);
        EXPECT_EQ(now->GetFieldOfRootFigureNow(Field(c.m_sRootField)), expected);
        if (expected != NO_FIELD && now->m_cFields[expected]) {
            EXPECT_EQ(now->GetRootFieldOfFigure(expected), Field(c.m_sRootField));
        }
    }

    // Without a previous board every walk answers the given field.
    auto single = MakeRootBoard("Ke1 ke8 Ra1", 9);
    EXPECT_EQ(single->GetFieldOfRootFigureNow(Field("a1")), Field("a1"));
    EXPECT_EQ(single->GetFieldOfRootFigureNowSkippingFirstMove(Field("a1")), Field("a1"));
    EXPECT_EQ(single->GetRootFieldOfFigure(Field("a1")), Field("a1"));
    EXPECT_FALSE(single->IsPromotedBlackFigure(Field("e8")));

    // Skipping the first move: a line of one move answers the given field; longer lines read the
    // field on the board after the first move.
    auto root = MakeRootBoard("Ke1 Ra1 ke8 ph7", 9);
    TChessboard* one = Play(*root, "Ra1-a5");
    EXPECT_EQ(one->GetFieldOfRootFigureNowSkippingFirstMove(Field("a1")), Field("a1"));
    TChessboard* three = Play(*root, "Ra1-a5 h7-h6 Ra5-b5");
    EXPECT_EQ(three->GetFieldOfRootFigureNowSkippingFirstMove(Field("a5")), Field("b5"));
    EXPECT_EQ(three->GetFieldOfRootFigureNowSkippingFirstMove(Field("a1")), Field("a1"));
}

TEST(LineHistory, PromotedBlackFigures)
{
    // A knight promoted two black moves ago, then moved: true; a bishop of the first board: false.
    auto root = MakeRootBoard("Kh1 Rd3 ka8 pb2 bf8", 10);
    TChessboard* after = Play(*root, "b2-b1N Kh1-g1 Nb1-c3 Kg1-h1 Bf8-e7");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->IsPromotedBlackFigure(Field("c3")));
    EXPECT_FALSE(after->IsPromotedBlackFigure(Field("e7")));
    // A pawn that has moved counts as well.
    TChessboard* pawn = Play(*root, "b2-b1N Kh1-g1 Nb1-c3 Kg1-h1 Nc3-d5");
    EXPECT_TRUE(pawn->IsPromotedBlackFigure(Field("d5")));

    // At the root of a solve: only a solve from a shown position looks before the root.
    TChessboard* shown = Play(*root, "b2-b1N Kh1-g1 Nb1-c3");
    ASSERT_NE(shown, nullptr);
    shown->m_shPliesAtRoot = shown->m_shPliesLeft;
    TChessProblem problem;
    shown->m_pProblem = &problem;
    EXPECT_FALSE(shown->IsPromotedBlackFigure(Field("c3")));
    problem.m_bSolvingFromPosition = 1;
    EXPECT_TRUE(shown->IsPromotedBlackFigure(Field("c3")));
    shown->m_pProblem = nullptr;
}

TEST(LineHistory, RepetitionAfterWhiteKnightChecks)
{
    // Eight knight checks answered by king steps; the first takes a rook, and the line comes back
    // to the first position less the rook.
    const char* cycle = "Nd7:b6 Ka8-b8 Nb6-d7 Kb8-a8 Nd7-b6 Ka8-b8 Nb6-d7 Kb8-a8 "
                        "Nd7-b6 Ka8-b8 Nb6-d7 Kb8-a8 Nd7-b6 Ka8-b8 Nb6-d7 Kb8-a8";
    auto root = MakeRootBoard("Kh1 Nd7 Ph2 ka8 rb6", 17);
    TChessboard* end = Play(*root, cycle);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->IsRepetitionAfterWhiteKnightChecks(8));

    // No capture in the run.
    auto noCapture = MakeRootBoard("Kh1 Nd7 Ph2 ka8", 17);
    TChessboard* plain = Play(*noCapture, "Nd7-b6 Ka8-b8 Nb6-d7 Kb8-a8 Nd7-b6 Ka8-b8 Nb6-d7 Kb8-a8 "
                                          "Nd7-b6 Ka8-b8 Nb6-d7 Kb8-a8 Nd7-b6 Ka8-b8 Nb6-d7 Kb8-a8");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsRepetitionAfterWhiteKnightChecks(8));

    // Fewer than 16 plies since the root: no walk at all.
    auto shortRoot = MakeRootBoard("Kh1 Nd7 Ph2 ka8 rb6", 15);
    TChessboard* shortLine = Play(*shortRoot, "Nd7:b6 Ka8-b8 Nb6-d7 Kb8-a8 Nd7-b6 Ka8-b8 Nb6-d7 Kb8-a8 "
                                              "Nd7-b6 Ka8-b8 Nb6-d7 Kb8-a8 Nd7-b6 Ka8-b8");
    ASSERT_NE(shortLine, nullptr);
    EXPECT_FALSE(shortLine->IsRepetitionAfterWhiteKnightChecks(8));
    // Seven pairs end on the other field of the cycle.
    EXPECT_FALSE(shortLine->IsRepetitionAfterWhiteKnightChecks(7));
}

TEST(BlockedFigureList, AddRemoveKeep)
{
    auto root = MakeRootBoard("Kh1 ka8 rb8 bc8 nd8 qe8 rf8 bg8 nh8 pa7 pb7", 9);
    TChessboard& b = *root;
    TAnalysisContext& c = *b.m_pAnalysisContext;
    const char* fields[] = {"b8", "c8", "d8", "e8", "f8", "g8", "h8", "a7"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b.AddBlockedFigure(Field(fields[i])), i) << fields[i];
    EXPECT_TRUE(b.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_TRUE(c.m_Heuristics.m_bBlockedFiguresIncludePawns); // the pawn at the root switched pawns on
    // A ninth add and a second add of one field are refused and change nothing.
    EXPECT_EQ(b.AddBlockedFigure(Field("b7")), NO_FIELD);
    EXPECT_EQ(b.AddBlockedFigure(Field("b8")), NO_FIELD);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureCount, 8);

    // Removing the last entry moves nothing.
    b.RemoveBlockedFigure(7);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureCount, 7);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureFields[6], Field("h8"));
    // Removing the first moves the rest forward in all three arrays.
    b.RemoveBlockedFigure(0);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureFields[0], Field("c8"));
    EXPECT_EQ(b.m_cBlockedFigures[0], Field("c8"));
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureKeyFields[0], Field("c8"));
    // A removed field can be added again.
    EXPECT_EQ(b.AddBlockedFigure(Field("b8")), 6);

    // Keeping the third entry: it alone stays, at index 0, and free slots are 0xFF.
    b.KeepOnlyBlockedFigure(Field("e8"));
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureCount, 1);
    EXPECT_EQ(b.m_cBlockedFigures[0], Field("e8"));
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(b.m_cBlockedFigures[i], NO_FIELD);
        EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureFields[i], NO_FIELD);
        EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureKeyFields[i], NO_FIELD);
    }
    b.KeepOnlyBlockedFigure(Field("a1"));
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureCount, 0);

    // No field, no entry; a blockade test over an entry without a field reads nothing beyond the
    // board.
    EXPECT_EQ(b.AddBlockedFigure(NO_FIELD), NO_FIELD);
    c.m_Heuristics.m_cBlockedFigureCount = 1;
    c.m_Heuristics.m_cBlockedFigureFields[0] = NO_FIELD;
    EXPECT_FALSE(b.IsBlockadeIntactAfterLastMove());
    EXPECT_FALSE(b.TestBlackFigureTrap(0xFFFF));
    c.m_Heuristics.m_cBlockedFigureCount = 0;
}

TEST(BlockedFigureList, BelowTheRootAndKnights)
{
    auto root = MakeRootBoard("Kh1 Ra1 ka8 pb7 nc6 ne6", 9);
    TChessboard* below = Play(*root, "Ra1-b1 Nc6-b8");
    ASSERT_NE(below, nullptr);
    TAnalysisContext& c = *below->m_pAnalysisContext;
    // The first add below the root switches the list on there and takes the pawn.
    EXPECT_EQ(below->AddBlockedFigure(Field("b7")), 0);
    EXPECT_EQ(c.m_Heuristics.m_shBlockedListPlies, below->m_shPliesLeft);
    EXPECT_FALSE(c.m_Heuristics.m_bBlockedFiguresSetAtRoot);
    EXPECT_TRUE(c.m_Heuristics.m_bBlockedFiguresIncludePawns);
    // The knight that moved is traced back to its root field.
    EXPECT_EQ(below->AddBlockedFigure(Field("b8")), 1);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureKeyFields[1], Field("c6"));

    // With pawns not allowed, a pawn added while the list is on below the root is refused.
    below->KeepOnlyBlockedFigure(Field("b8"));
    c.m_Heuristics.m_bBlockedFiguresIncludePawns = 0;
    EXPECT_EQ(below->AddBlockedFigure(Field("b7")), NO_FIELD);

    // Dropping the farthest knight: none in the list, nothing changes; equal distances, the first.
    uint8_t list[3] = {Field("b7"), Field("a2"), Field("h1")};
    uint8_t n = 3;
    below->DropFarthestBlockedKnight(list, n);
    EXPECT_EQ(n, 3);
    uint8_t knights[3] = {Field("b7"), Field("e6"), Field("b8")};
    n = 3;
    below->m_cFields[Field("b8")] = BLACK_KNIGHT;
    below->DropFarthestBlockedKnight(knights, n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(knights[0], Field("b7"));
    EXPECT_EQ(knights[1], Field("b8"));
}

// The context's own list passed with a count of its first entries only: the knight leaves the
// key fields and the board's list too, not the passed list alone.
TEST(BlockedFigureList, AKnightDroppedFromTheContextsListLeavesAllThree)
{
    auto root = MakeRootBoard("Kh1 Ra1 ka8 pb7 nc6 ne6", 9);
    TChessboard* below = Play(*root, "Ra1-b1 Nc6-b8");
    ASSERT_NE(below, nullptr);
    TAnalysisContext& c = *below->m_pAnalysisContext;
    ASSERT_EQ(below->AddBlockedFigure(Field("b7")), 0);
    ASSERT_EQ(below->AddBlockedFigure(Field("b8")), 1);
    ASSERT_EQ(below->AddBlockedFigure(Field("e6")), 2);
    uint8_t n = 2; // the knight on e6 is not asked about
    below->DropFarthestBlockedKnight(c.m_Heuristics.m_cBlockedFigureFields, n);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(c.m_Heuristics.m_cBlockedFigureCount, 2);
    const uint8_t fields[] = {Field("b7"), Field("e6")};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureFields[i], fields[i]) << i;
        EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureKeyFields[i], fields[i]) << i;
        EXPECT_EQ(below->m_cBlockedFigures[i], fields[i]) << i;
    }
    EXPECT_EQ(below->m_cBlockedFigures[2], NO_FIELD);
    c.m_Heuristics.m_cBlockedFigureCount = 0;
}

TEST(BlockedFigureList, BlockadeAndTrapTests)
{
    // A rook in the corner hemmed in by its own figures; a bishop steps in beside it.
    auto root = MakeRootBoard("Kh1 Qd1 ke8 ra8 pa7 pb7 bc7", 10);
    ASSERT_EQ(root->AddBlockedFigure(Field("a8")), 0);
    TChessboard* beside = Play(*root, "Bc7-b8");
    ASSERT_NE(beside, nullptr);
    EXPECT_TRUE(beside->IsBlockadeIntactAfterLastMove());
    EXPECT_TRUE(beside->IsFieldNextToBlockedFigure(Field("b7")));
    EXPECT_FALSE(beside->IsFieldNextToBlockedFigure(Field("d5")));
    // A move that does not land where the blocked figure could have gone.
    TChessboard* away = Play(*root, "Bc7-b8 Qd1-d2 Bb8-c7");
    ASSERT_NE(away, nullptr);
    EXPECT_FALSE(away->IsBlockadeIntactAfterLastMove());
    // The rook's neighbour opened: the blockade no longer holds.
    TChessboard* opened = Play(*root, "Bc7-b8 Qd1-d2 Bb8-c7 Qd2-d3 Bc7-b8");
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsBlockadeIntactAfterLastMove());
    opened->m_cFields[Field("a7")] = 0;
    EXPECT_FALSE(opened->IsBlockadeIntactAfterLastMove());
    opened->m_cFields[Field("a7")] = BLACK_PAWN;

    // A listed figure that was taken: its present field is 255, so the blockade is gone.
    auto taken = MakeRootBoard("Kh1 Nb6 ke8 ra8 pa7 pb7 bc7", 9);
    ASSERT_EQ(taken->AddBlockedFigure(Field("a8")), 0);
    TChessboard* lost = Play(*taken, "Nb6:a8 Bc7-b8");
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->IsBlockadeIntactAfterLastMove());
    EXPECT_EQ(lost->GetFieldOfRootFigureNow(Field("a8")), NO_FIELD);

    // The trap test is false for a knight move whatever the position.
    auto knight = MakeRootBoard("Kh1 ke8 nb8 pa7", 10);
    TChessboard* jumped = Play(*knight, "Nb8-c6");
    ASSERT_NE(jumped, nullptr);
    EXPECT_FALSE(jumped->TestBlackFigureTrap(static_cast<uint16_t>(Field("b8") | Field("c6") << 8)));
    // A rook that reaches an open file escapes.
    auto rook = MakeRootBoard("Kh1 ke8 rb8 pa7 pc6 pb5", 10);
    TChessboard* out = Play(*rook, "Rb8-b6");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->TestBlackFigureTrap(static_cast<uint16_t>(Field("b8") | Field("b6") << 8)));
}

TEST(LineHistory, OnlyAFreePawnPromotesOnTheLastMove)
{
    // b2-b1N just played: a promotion when a free pawn stood on b2, none when the figure there
    // was a blocked one.
    for (const bool bBlocked : {false, true}) {
        SCOPED_TRACE(bBlocked);
        auto root = MakeRootBoard("Kh1 Rd3 ka8 pb2 ph7", 10);
        TChessboard* after = Play(*root, "h7-h6 Kh1-g1 b2-b1N");
        ASSERT_NE(after, nullptr);
        ASSERT_NE(after->m_pPrevious, nullptr);
        if (bBlocked)
            after->m_pPrevious->m_cFields[Field("b2")] |= FIGURE_BLOCKED;
        EXPECT_EQ(after->IsPromotedBlackFigureNotReplacingQueen(static_cast<int8_t>(Field("b1"))), !bBlocked);
    }
}
