// Short look-ahead probes: a promotion kept after a capture, Black's disturbing checks, and
// Black holding out.
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(LookAheadProbes, PawnPromotionAfterACapture)
{
    // Rxd5 with nothing of Black to take back keeps the b7 pawn's chances: true. With two plies
    // left, or without a pawn on the 7th rank, false at once.
    EXPECT_TRUE(MakeRootBoard("Ka1 Rd1 Pb7 kh8 nd5", 5)->ProbeWhitePawnPromotion(Field("d5")));
    EXPECT_TRUE(MakeRootBoard("Ka1 Rd1 Pb7 kh8 nd5", 3)->ProbeWhitePawnPromotion(Field("d5")));
    EXPECT_FALSE(MakeRootBoard("Ka1 Rd1 Pb7 kh8 nd5", 2)->ProbeWhitePawnPromotion(Field("d5")));
    EXPECT_FALSE(MakeRootBoard("Ka1 Rd1 Pb6 kh8 nd5", 5)->ProbeWhitePawnPromotion(Field("d5")));
    // No White capture onto the field: false.
    EXPECT_FALSE(MakeRootBoard("Ka1 Rc1 Pb7 kh8 nd5", 5)->ProbeWhitePawnPromotion(Field("d5")));
}

TEST(LookAheadProbes, BlockedPawnPromotesOnlyByTaking)
{
    // A blocked pawn on the 7th rank may not step to b8 but may still take on c8.
    const struct {
        const char* position;
        bool bPromotes;
    } cases[] = {
        {"Ka1 Pb7 kh8 nc8", true},
        {"Ka1 Pb7 kh8 na8", true},
        {"Ka1 Pb7 kh8", false},
        {"Ka1 Pb7 kh8 nb8", false},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.position, 5);
        board->m_cFields[Field("b7")] = WHITE_BLOCKED_PAWN;
        EXPECT_EQ(board->HasPromotingWhitePawnMove(), c.bPromotes) << c.position;
    }
    // Rxd5 with nothing to take back, and the blocked b7 pawn still takes on c8: true.
    auto board = MakeRootBoard("Ka1 Rd1 Pb7 kh8 nd5 nc8", 5);
    board->m_cFields[Field("b7")] = WHITE_BLOCKED_PAWN;
    EXPECT_TRUE(board->ProbeWhitePawnPromotion(Field("d5")));
}

TEST(LookAheadProbes, BlackChecksWhiteCannotMeetByTaking)
{
    const struct {
        const char* position;
        uint8_t first, count;
    } cases[] = {
        // Rh1+ and Re7+: nothing of White takes either.
        {"Ke1 kh8 rh7", 1, 2},
        // Re7 gives no check through the queen; Rh1+ the queen takes.
        {"Ke1 Qe4 kh8 rh7", 0, 0},
        // Rd1+ next to the king, defended by the bishop, and Re8+.
        {"Ke1 kh8 rd8 bh5", 1, 2},
        // Rd1+ undefended next to the king: the king takes; Re8+ stays.
        {"Ke1 kh8 rd8", 1, 1},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.position, 4); // Black to move
        EXPECT_EQ(board->HasBlackDisruptingReply(false), c.first) << c.position;
        EXPECT_EQ(board->HasBlackDisruptingReply(true), c.count) << c.position;
        // White to move: asked for Black after a White pass, the same answers.
        auto white = MakeRootBoard(c.position, 5);
        EXPECT_EQ(white->HasBlackDisruptingReply(true), c.count) << c.position;
    }
    // White in check: 1 at once.
    EXPECT_EQ(MakeRootBoard("Ke1 kh8 re7", 5)->HasBlackDisruptingReply(true), 1);
}

TEST(LookAheadProbes, BlackWithoutMovesHoldsOutOnlyInStalemate)
{
    EXPECT_TRUE(MakeRootBoard("Kc6 Qb6 ka8", 4)->DoAllWhiteMovesAllowReply(3)) << "stalemate";
    EXPECT_FALSE(MakeRootBoard("Kc6 Qb7 ka8", 4)->DoAllWhiteMovesAllowReply(3)) << "mate";
}
