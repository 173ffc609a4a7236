// The box flight count asks whether a White queen lands supported next to a flight only on the
// fields a queen's line reaches: a queen in a field's attacker list always stands on one of the
// field's lines, x-ray entries included.
#include "common/board_setup.h"

#include <gtest/gtest.h>

namespace {

bool IsOnLineWith(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return a != b && (df == 0 || dr == 0 || df == dr || df == -dr);
}

} // namespace

TEST(QueenLandingLines, ListedQueensStandOnTheFieldsLines)
{
    int listed = 0;
    for (const auto& board : MakeRandomBoards(400, 20251230u)) {
        // More queens than the random boards give: every white rook and bishop becomes one.
        for (uint8_t& code : board->m_cFields)
            if (code == WHITE_ROOK || code == WHITE_BISHOP)
                code = WHITE_QUEEN;
        if (!board->TryRecountAndValidate(false))
            continue;
        for (int field = 0; field < 64; ++field) {
            uint8_t attackers[32];
            const uint8_t n = board->ListWhiteAttackersWithPinFlags(FileOf(field), RankOf(field), attackers);
            for (int i = 0; i < n; ++i) {
                const int from = attackers[i] & 63;
                if ((board->m_cFields[from] & ~FIGURE_BLOCKED) != WHITE_QUEEN)
                    continue;
                ++listed;
                ASSERT_TRUE(IsOnLineWith(from, field)) << "queen " << from << " field " << field;
            }
        }
    }
    EXPECT_GT(listed, 1000);
}
