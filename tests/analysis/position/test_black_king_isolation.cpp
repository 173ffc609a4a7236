// The isolated black king of the FindForcedMate kind: a pawn near the king is a defender too.
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(BlackKingIsolation, QueenAgainstALoneKingOrAnAttackNearIt)
{
    const std::pair<const char*, bool> cases[] = {
        {"Kh1 Qa1 ke5", true},
        {"Kh1 Qa1 ke5 pe6", false},
        {"Kh1 Qa1 ke5 pa7", true},
        // Four white figures around the king, one of them a rook.
        {"Kd3 Rc4 Bf3 Ng5 ke5 pe6", true},
        {"Kd3 Bc4 Bf3 Ng5 ke5 pe6", false},
    };
    for (const auto& [position, bExpected] : cases) {
        SCOPED_TRACE(position);
        auto board = MakeRootBoard(position, 5);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->IsBlackKingIsolated(), bExpected);
        EXPECT_EQ(board->m_cFields[board->BlackKingField()], BLACK_KING);
    }
}
