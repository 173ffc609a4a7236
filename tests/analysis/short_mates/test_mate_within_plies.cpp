// The capped mate probe: who answers at one ply, at the bound and beyond it, and what the
// tester is handed.
#include "analysis/short_mates/mate_within_plies.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MateWithinPlies, OnePlyTheBoundAndBeyond)
{
    // Rook ladder: Rb7 and Ra8 mate in two; no mate in one.
    struct Case {
        uint16_t plies;
        bool bTesterCalled, bOnCopy;
    };
    const Case cases[] = {{1, false, false}, {2, true, false}, {3, true, false}, {9, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plies);
        auto board = MakeRootBoard("Kg1 Ra1 Rb2 kh8", c.plies);
        ASSERT_NE(board, nullptr);
        uint8_t fields[64];
        std::memcpy(fields, board->m_cFields, sizeof fields);
        bool bCalled = false;
        const TChessboard* asked = nullptr;
        uint16_t askedPlies = 0;
        const TChessboard* askedPrevious = nullptr;
        const bool bMate = ProbeMateWithinPlies(*board, 3, [&](TChessboard& b) {
            bCalled = true;
            asked = &b;
            askedPlies = b.m_shPliesLeft;
            askedPrevious = b.m_pPrevious;
            return b.HasWhiteMateInTwo();
        });
        EXPECT_EQ(bCalled, c.bTesterCalled);
        EXPECT_EQ(bMate, c.plies >= 3) << "one ply is the mate in one; two plies hold no mate in two";
        if (c.bTesterCalled) {
            EXPECT_EQ(asked != board.get(), c.bOnCopy);
            EXPECT_EQ(askedPlies, c.bOnCopy ? 3 : c.plies);
            EXPECT_EQ(askedPrevious, board->m_pPrevious);
        }
        EXPECT_EQ(std::memcmp(fields, board->m_cFields, sizeof fields), 0);
        EXPECT_EQ(board->m_shPliesLeft, c.plies);
        EXPECT_EQ(HasWhiteMateInTwoWithinThreePlies(*board), bMate);
    }
}
