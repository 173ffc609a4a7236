// Promotion answers to a Black move that gives White a double check: no pawn can take a checker.
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(PromotionAnswersDoubleCheck, NoCaptureOfACheckerInDoubleCheck)
{
    // Be5-c3 (along its pin) uncovers the rook on e8 and checks from c3: White must move its
    // king, and the b7 pawn is no answer (it must not look for a checker past the board).
    auto board = MakeRootBoard("Ke1 Qa1 Pb7 Pa2 kh8 re8 be5", 4);
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->DoAllBlackMovesToFieldAllowPromotion(Field("c3")));
}
