#include "common/board_setup.h"

#include <gtest/gtest.h>

// The black king behind its pawns: every file of it and beside it closed on the two ranks below.
TEST(PawnBarrier, BeforeBlackKing)
{
    EXPECT_TRUE(MakeBoard("Ka1 kg8 pf7 pg7 ph7")->IsPawnBarrierBeforeBlackKing());
    EXPECT_TRUE(MakeBoard("Ka1 kg8 pf7 pg6 ph6")->IsPawnBarrierBeforeBlackKing()) << "two ranks below count";
    EXPECT_TRUE(MakeBoard("Ka1 kh8 pg7 ph7")->IsPawnBarrierBeforeBlackKing()) << "the edge closes the other side";
    EXPECT_TRUE(MakeBoard("Ka1 Bd4 kg8 pf7 pg7 ph7")->IsPawnBarrierBeforeBlackKing()) << "a diagonal past the king";
    EXPECT_FALSE(MakeBoard("Ka1 kg8 pf7 pg7")->IsPawnBarrierBeforeBlackKing()) << "the h-file open";
    EXPECT_FALSE(MakeBoard("Ka1 kg8 pf7 pg5 ph7")->IsPawnBarrierBeforeBlackKing()) << "three ranks below";
    EXPECT_FALSE(MakeBoard("Ka1 Bd5 kg8 pf7 pg7 ph7")->IsPawnBarrierBeforeBlackKing()) << "f7 pinned on the diagonal";
    EXPECT_FALSE(MakeBoard("Kh8 kc2")->IsPawnBarrierBeforeBlackKing()) << "no two ranks below the second";
}
