#include "common/board_setup.h"

#include <gtest/gtest.h>

namespace {

uint8_t Promotions(TChessboard& board, const char* pawn, const char* promotion, const char* target, TMove* out)
{
    const uint8_t p = Field(pawn), f = Field(promotion), t = Field(target);
    return board.ListPromotionsReachingField(FileOf(p), RankOf(p), FileOf(f), RankOf(f), FileOf(t), RankOf(t), out);
}

} // namespace

TEST(PromotionsReachingField, Cases)
{
    TMove out[2];
    auto board = MakeBoard("Ka1 Pe7 kh8 rd7");
    // A knight's jump from e8 to d6.
    ASSERT_EQ(Promotions(*board, "e7", "e8", "d6", out), 1);
    EXPECT_EQ(out[0].m_cPromotion, FIGURE_KNIGHT);
    EXPECT_EQ(out[0].m_cFrom, Field("e7"));
    EXPECT_EQ(out[0].m_cTo, Field("e8"));
    // Down the file through the pawn's own field: queen, then rook.
    ASSERT_EQ(Promotions(*board, "e7", "e8", "e2", out), 2);
    EXPECT_EQ(out[0].m_cPromotion, FIGURE_QUEEN);
    EXPECT_EQ(out[1].m_cPromotion, FIGURE_ROOK);
    // A diagonal: queen, then bishop; blocked by the rook on d7 toward c6.
    ASSERT_EQ(Promotions(*board, "e7", "e8", "h5", out), 2);
    EXPECT_EQ(out[1].m_cPromotion, FIGURE_BISHOP);
    EXPECT_EQ(Promotions(*board, "e7", "e8", "b5", out), 0);
    // Taking on f8 toward a field on no line with it.
    EXPECT_EQ(Promotions(*board, "e7", "f8", "c3", out), 0);
}

TEST(PawnPromotesInTime, RaceCases)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sPawn;
        uint16_t m_shPlies;
        bool m_bInTime;
    };
    const TCase cases[] = {
        {"Ka1 Pe7 kh1 ra8 nd8", "e7", 3, true},  // takes the knight on d8
        {"Ka1 Pe7 kh1 re8", "e7", 3, false},     // blocked on e8, nothing to take
        {"Ka1 Pb5 kh3", "b5", 5, true},          // the black king behind the pawn: three moves in three
        {"Ka1 Pb5 kh3", "b5", 3, false},         // two moves are not enough
        {"Ka1 Pb5 kh8", "b5", 5, false},         // the black king ahead and White without a piece
        {"Ka1 Pb5 kh8 qh7", "b5", 9, false},     // a black queen stops it
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        board->m_shPliesLeft = c.m_shPlies;
        EXPECT_EQ(board->CanWhitePawnPromoteInTime(Field(c.m_sPawn)), c.m_bInTime) << c.m_sBoard << " " << c.m_shPlies;
    }
}

TEST(BlackPawnPromotion, Cases)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sFrom;
        const char* m_sTo;
        bool m_bSafe;
    };
    const TCase cases[] = {
        {"Ka8 kh8 pe2", "e2", "e1", true},
        {"Ka8 Ra1 kh8 pe2", "e2", "e1", false},  // the rook takes on e1
        {"Kc2 kh8 pe2 Nd1", "e2", "d1", false},  // next to the White king, nothing covers d1
        {"Kc2 kh8 pe2 Nd1 ra1", "e2", "d1", true}, // the rook covers d1
        {"Ka8 kh8 pg2 Bc5", "g2", "g1", false},  // the bishop takes on g1
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        const uint8_t from = Field(c.m_sFrom), to = Field(c.m_sTo);
        const TBlackPromotionJudgement j = board->EvaluateBlackPawnPromotion(FileOf(from), RankOf(from), FileOf(to), RankOf(to));
        EXPECT_EQ(j.m_bSafe, c.m_bSafe) << c.m_sBoard;
        EXPECT_EQ(j.m_cGain, c.m_bSafe ? 8 : 0) << c.m_sBoard;
        EXPECT_EQ(board->m_cFields[from], BLACK_PAWN) << "the pawn is put back";
    }
}

TEST(BlackPawnPromotion, DoubleCheckMakesEveryPawnMoveUnsafe)
{
    auto board = MakeBoard("Ka1 Rh1 Bd4 kh8 pe2");
    board->m_cBlackKingCheck = 64;
    const TBlackPromotionJudgement j = board->EvaluateBlackPawnPromotion(4, 1, 4, 0);
    EXPECT_FALSE(j.m_bSafe);
    EXPECT_EQ(j.m_cGain, 0);
}
