// Check, reply, history and promotion probes of the cut-off rules, and the short selective mate
// probes.
#include "search/search_setup.h"

#include <gtest/gtest.h>

TEST(ReplyProbes, BlackNearlyImmobile)
{
    struct TCase {
        const char* m_sFen;
        uint8_t m_cExpected;
    };
    const TCase cases[] = {
        {"7k/5K1p/8/8/8/8/8/R7 b - - 0 1", 2}, // two pawn moves, the king boxed in on h8
        {"k7/8/8/8/8/8/8/K6R b - - 0 1", 0},   // three king moves
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 1},  // b8 only
        {"k7/8/1K6/4B3/8/8/8/8 b - - 0 1", 0}, // stalemate
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 10);
        EXPECT_EQ(s.root.IsBlackNearlyImmobile(), t.m_cExpected) << t.m_sFen;
    }
}

TEST(ReplyProbes, WhiteReplyLeavesBlackNearlyImmobile)
{
    TSearchSetup s;
    // After a White pass Black has no move at all: that counts as nearly immobile.
    s.SetUpFen("k7/8/1K6/4B3/8/8/8/8 w - - 0 1", 11);
    EXPECT_EQ(s.root.CanWhiteReplyLeaveBlackNearlyImmobile(), 1);
    // After a pass Black has three king moves.
    s.SetUpFen("k7/8/8/8/8/8/8/K6R w - - 0 1", 11);
    EXPECT_EQ(s.root.CanWhiteReplyLeaveBlackNearlyImmobile(), 0);
}

TEST(ReplyProbes, BlackMoveForced)
{
    TSearchSetup s;
    // The king has no step, the rook captures nothing: rook moves to empty fields do not count.
    s.SetUpFen("k7/8/1K6/4B3/7r/8/8/8 b - - 0 1", 10);
    EXPECT_TRUE(s.root.IsBlackMoveForced(TMove{Field("h4"), Field("h8"), 0, 0}));
    EXPECT_TRUE(s.root.IsBlackMoveForced(TMove{Field("h4"), Field("a4"), 0, 0}));
    // A knight on h2 can be taken: forced only for that capture.
    s.SetUpFen("k7/8/1K6/4B3/7r/8/7N/8 b - - 0 1", 10);
    EXPECT_TRUE(s.root.IsBlackMoveForced(TMove{Field("h4"), Field("h2"), 0, 0}));
    EXPECT_FALSE(s.root.IsBlackMoveForced(TMove{Field("h4"), Field("h8"), 0, 0}));
    // A free king step, or a pawn advance, is another move.
    s.SetUpFen("k7/8/2K5/4B3/7r/8/8/8 b - - 0 1", 10);
    EXPECT_FALSE(s.root.IsBlackMoveForced(TMove{Field("h4"), Field("h8"), 0, 0}));
    s.SetUpFen("k7/7p/1K6/4B3/8/8/8/8 b - - 0 1", 10);
    EXPECT_TRUE(s.root.IsBlackMoveForced(TMove{Field("h7"), Field("h6"), 0, 0}));
    EXPECT_FALSE(s.root.IsBlackMoveForced(TMove{Field("h7"), Field("h5"), 0, 0}));
    // d4xe3 en passant is another move than the rook's, with or without the blocked mark on e4.
    for (const bool bBlocked : {false, true}) {
        s.SetUpFen("k6r/8/1K6/4B3/3pP3/3N4/8/8 b - e3 0 1", 10);
        if (bBlocked)
            s.root.m_cFields[Field("e4")] |= FIGURE_BLOCKED;
        EXPECT_FALSE(s.root.IsBlackMoveForced(TMove{Field("h8"), Field("h5"), 0, 0})) << bBlocked;
        EXPECT_TRUE(s.root.IsBlackMoveForced(TMove{Field("d4"), Field("e3"), 0, 0})) << bBlocked;
    }
}

TEST(ReplyProbes, MateInTemporaryRegister)
{
    TSearchSetup s;
    s.SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 9);
    s.problem.Solving().m_TemporaryRegister.Insert(9, s.root, true);
    EXPECT_FALSE(s.root.IsMateInTemporaryRegister()); // nine plies at the root: never asked
    s.SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 11);
    s.problem.Solving().m_TemporaryRegister.Insert(11, s.root, true);
    EXPECT_TRUE(s.root.IsMateInTemporaryRegister());
    s.root.m_cCaptures = 1; // one-colour play on white fields
    EXPECT_FALSE(s.root.IsMateInTemporaryRegister());
}

TEST(ReplyProbes, PromotionTests)
{
    TSearchSetup s;
    s.SetUpFen("7k/8/8/P7/8/8/8/KRB5 w - - 0 1", 5);
    EXPECT_TRUE(s.root.CanWhitePromoteInTimeAgainstBareKing()); // (5 + 1) / 2 = 3 = 7 - 4
    s.root.m_shPliesLeft = 3;
    EXPECT_FALSE(s.root.CanWhitePromoteInTimeAgainstBareKing());
    s.SetUpFen("7k/p7/8/P7/8/8/8/KRB5 w - - 0 1", 5);
    EXPECT_FALSE(s.root.CanWhitePromoteInTimeAgainstBareKing()); // the king is not bare

    struct TCase {
        const char* m_sFen;
        bool m_bSafe;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/8/8/7K w - - 0 1", true},
        {"7k/8/8/r7/8/8/8/7K w - - 0 1", false},   // the rook holds a8
        {"7k/8/8/r7/8/8/8/R6K w - - 0 1", true},   // ... and can be taken
        {"7k/8/8/r7/8/q7/8/7K w - - 0 1", false},  // the queen behind it counts too
    };
    for (const TCase& t : cases) {
        s.SetUpFen(t.m_sFen, 5);
        EXPECT_EQ(s.root.IsPromotionFieldSafeForWhite(0), t.m_bSafe) << t.m_sFen;
    }
}

TEST(ShortSelectiveProbes, MatesTheyFindAndStore)
{
    struct TCase {
        const char* m_sFen;
        bool m_bSingleReply, m_bSelective, m_bForcing;
    };
    const TCase cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", true, true, true}, // Ra8 mates at once
        {"7k/8/8/8/8/8/8/K5Q1 w - - 0 1", false, false, false},  // no mate in three for the lone queen here
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", true, true, true},    // Rb8 mates
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 11);
        auto capped = [&](uint16_t plies) {
            TChessboard* copy = s.root.CopyToNextSlot();
            copy->m_pPrevious = s.root.m_pPrevious;
            copy->m_shPliesLeft = plies;
            return copy;
        };
        EXPECT_EQ(capped(3)->HasWhiteMateInTwoBySingleReplyCheck(), t.m_bSingleReply) << t.m_sFen;
        s.problem.Solving().m_TemporaryRegister.Empty(true, nullptr, true);
        EXPECT_EQ(capped(5)->HasWhiteMateInThreeSelective(), t.m_bSelective) << t.m_sFen;
        uint16_t mate = 0, noMate = 0;
        s.problem.Solving().m_TemporaryRegister.FindMainTableItem(s.root, mate, noMate);
        EXPECT_EQ(noMate, t.m_bSelective ? 0 : 3) << t.m_sFen; // a failure is stored for three plies
        s.problem.Solving().m_TemporaryRegister.Empty(true, nullptr, true);
        EXPECT_EQ(capped(5)->HasWhiteMateInThreeByForcingMoves(), t.m_bForcing) << t.m_sFen;
        mate = noMate = 0;
        s.problem.Solving().m_TemporaryRegister.FindMainTableItem(s.root, mate, noMate);
        EXPECT_EQ(noMate, 0) << t.m_sFen; // the forcing probe never stores a failure
    }
}

TEST(ReplyProbes, PromotedFigureWithinLimit)
{
    TSearchSetup s;
    s.SetUpFen("7k/8/8/8/8/8/1p6/7K b - - 0 1", 12);
    EXPECT_FALSE(s.root.IsPromotedBlackFigureWithinLimit(Field("b2"))); // the root itself
    TChessboard* b = &s.root;
    for (const char* move : {"b2b1n", "h1g1", "b1c3"})
        ASSERT_TRUE(b = b->IsWhiteToMove() ? s.White(*b, move) : s.Black(*b, move)) << move;
    // Traced back over Black's moves: c3 came from b1, b1 from the pawn on b2.
    EXPECT_TRUE(b->IsPromotedBlackFigureWithinLimit(Field("c3")));
    EXPECT_FALSE(b->IsPromotedBlackFigureWithinLimit(Field("h8")));
    EXPECT_FALSE(b->IsPromotedBlackFigureWithinLimit(200));
    // After White's next move the trace follows White's moves: no black pawn there.
    ASSERT_TRUE(b = s.White(*b, "g1h1"));
    EXPECT_FALSE(b->IsPromotedBlackFigureWithinLimit(Field("c3")));
}

TEST(ReplyProbes, CheckForcingBlackBack)
{
    TSearchSetup s;
    // After Ke8-d7 the checks Bf5+ and e8Q+ leave only the way back to e8 (Bb5 mates).
    s.SetUpFen("4k3/4P3/R5N1/8/8/3B4/8/2R4K b - - 0 1", 12);
    TChessboard* node = s.Black(s.root, "e8d7");
    ASSERT_NE(node, nullptr);
    TMove found[1]{};
    ASSERT_EQ(node->FindWhiteCheckForcingBlackBack(found), 1);
    TChessboard* after = node->CopyToNextSlot();
    ASSERT_TRUE(after->MakeWhiteMove(found[0]));
    EXPECT_NE(after->m_cBlackKingCheck, -1);
    // Without the rook on the sixth rank the king has d6 and e6 as well.
    s.SetUpFen("4k3/4P3/6N1/8/8/3B4/8/2R4K b - - 0 1", 12);
    node = s.Black(s.root, "e8d7");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->FindWhiteCheckForcingBlackBack(found), 0);
}
