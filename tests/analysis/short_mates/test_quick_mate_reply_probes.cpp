// Quick-mate reply probes: all black moves but one figure's run into a quick mate; White's answer
// to a black move.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The board after Black's move on the stack of a root with Black to move.
TChessboard* AfterBlack(TChessboard& root, const char* from, const char* to)
{
    TChessboard* after = root.CopyToNextSlot();
    TMove move{Field(from), Field(to), 0, 0};
    return after->MakeBlackMove(move, false) > 0 ? after : nullptr;
}

} // namespace

TEST(QuickMateReplyProbes, OtherBlackMovesMetByQuickMate)
{
    // Black's king has no move; the rook can leave the mating lines.
    auto board = MakeRootBoard("Kf7 Pg6 Ra2 kh8 rb1", 4);
    ASSERT_TRUE(board);
    uint8_t before[64];
    std::memcpy(before, board->m_cFields, 64);
    EXPECT_FALSE(board->AreOtherBlackMovesMetByQuickMate());
    const uint8_t rookFirst[2] = {Field("b1"), NO_FIELD};
    EXPECT_TRUE(board->AreOtherBlackMovesMetByQuickMate(rookFirst)) << "only the excluded figure could move";
    const uint8_t emptyFirst[2] = {Field("c3"), Field("b1")};
    EXPECT_TRUE(board->AreOtherBlackMovesMetByQuickMate(emptyFirst)) << "the pair's second field";
    EXPECT_EQ(std::memcmp(before, board->m_cFields, 64), 0);

    // A knight's every move allows Ra8 or Rh2 mate.
    auto knight = MakeRootBoard("Kf7 Pg6 Ra2 kh8 na1", 4);
    ASSERT_TRUE(knight);
    EXPECT_TRUE(knight->AreOtherBlackMovesMetByQuickMate());
}

TEST(QuickMateReplyProbes, WhiteAnswersAfterBlackMove)
{
    // A black capture that leaves White without a quick mate: false without looking further.
    auto capture = MakeRootBoard("Ke1 Ra1 Nd5 ke8 pe6", 4);
    ASSERT_TRUE(capture);
    TChessboard* taken = AfterBlack(*capture, "e6", "d5");
    ASSERT_TRUE(taken);
    EXPECT_FALSE(taken->ProbeWhiteMovesAfterQuickMateTest(taken->m_LastMove));

    // A quiet move after which White mates at once.
    auto quiet = MakeRootBoard("Kf7 Pg6 Ra2 kh8 na1", 4);
    ASSERT_TRUE(quiet);
    TChessboard* after = AfterBlack(*quiet, "a1", "b3");
    ASSERT_TRUE(after);
    TSmallFieldSet kings;
    EXPECT_TRUE(after->ProbeWhiteMovesAfterQuickMateTest(after->m_LastMove, &kings));
    EXPECT_EQ(kings.m_cCount, 0) << "settled by the quick mate, no king field collected";
}
