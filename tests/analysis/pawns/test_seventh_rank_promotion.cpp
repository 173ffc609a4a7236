// The promotion test after every Black reply that counts only 7th-rank pawns promoting at once.
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

TEST(SeventhRankPromotion, OnlyAPawnOnTheSeventhRankCounts)
{
    struct TCase {
        const char* m_pText;
        uint16_t m_shPlies;
        bool m_bSeventh;  // IsSeventhRankPromotionUnstoppable
        bool m_bAnyRank;  // CanWhitePromoteSafely, for comparison
    };
    const TCase cases[] = {
        {"Ka1 Pb7 kh8", 6, true, true},      // after every king move b8 is safe
        {"Ka1 Pb7 kc7", 6, false, false},    // Kxb7
        {"Ka1 Pg6 kc8", 6, false, true},     // g6-g7-g8 runs through, but only after a step
        {"Kf7 Qg6 Pb7 kh8", 6, false, false}, // Black stalemated: no reply at all
        {"Ka1 Pb7 kh8", 5, false, false},    // White to move: not asked so
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pText, c.m_shPlies);
        ASSERT_NE(board, nullptr) << c.m_pText;
        EXPECT_EQ(board->IsSeventhRankPromotionUnstoppable(), c.m_bSeventh) << c.m_pText << " plies " << c.m_shPlies;
        if (!board->IsWhiteToMove()) {
            EXPECT_EQ(board->CanWhitePromoteSafely(), c.m_bAnyRank) << c.m_pText << " plies " << c.m_shPlies;
        }
    }
}
