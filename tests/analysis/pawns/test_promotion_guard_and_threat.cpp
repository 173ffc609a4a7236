// A white capture that gives up the only guard of a black promotion field, and a black
// promotion threat away from a file.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct TGuardCase {
    const char* m_pPosition;
    const char* m_pCapturer;
    const char* m_pPawn;
    bool m_bExpected;
    const char* m_pWhy;
};

TEST(PromotionGuard, CaptureClearOfPromotionGuard)
{
    const TGuardCase cases[] = {
        {"Kh3 Rc1 kh8 pb2 pc5", "c1", "c5", false, "the rook alone holds b1 and leaves rank 1"},
        {"Kh3 Rc1 Nd2 kh8 pb2 pc5", "c1", "c5", true, "the knight still holds b1"},
        {"Kh3 Rc1 kc8 pb2 pc5", "c1", "c5", true, "the capture gives check"},
        {"Kh3 Rc2 kh8 pb2", "c2", "b2", true, "the 2nd-rank pawn is the one taken"},
        {"Kh3 Rc1 kh8 pb3 pc5", "c1", "c5", true, "the pawn is not on the 2nd rank yet"},
        {"Kh3 Rc1 kh8 pb2 pc5 rb1", "c1", "c5", true, "the promotion field is not empty"},
        {"Kh3 Rc1 kh8", "c1", "c5", true, "Black has no pawn"},
        {"Kh3 Rc3 kh8 pb2 pc5", "c3", "c5", true, "the rook never held b1"},
    };
    for (const TGuardCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, 5);
        ASSERT_TRUE(board) << c.m_pPosition;
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        EXPECT_EQ(board->IsCaptureClearOfPromotionGuard(Field(c.m_pCapturer), Field(c.m_pPawn)), c.m_bExpected) << c.m_pWhy;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pWhy;
    }
}

TEST(PromotionGuard, BlackPromotionThreatBesideFile)
{
    struct TCase {
        const char* m_pPosition;
        uint8_t m_cFile;
        bool m_bExpected;
    };
    const TCase cases[] = {
        // c3 is the lowest pawn off the h-file; d3 beside it, and the bishop covers d1.
        {"Kh1 Ra1 kh8 pc3 pd3 be2", 7, true},
        {"Kh1 Ra1 kh8 pc3 pd3", 7, false},  // nothing backs the pawn's way down
        {"Kh1 Ra1 kh8 pc4 pd4 be2", 7, false}, // the lowest pawns are not below the 4th rank
        {"Kh1 Ra1 kh8 pc3 pd3 be2", 2, false}, // d3 is the lowest pawn off the c-file; nothing covers c1
        {"Kh1 Ra1 kh8", 7, false},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, 5);
        ASSERT_TRUE(board) << c.m_pPosition;
        EXPECT_EQ(board->HasBlackPromotionThreat(c.m_cFile), c.m_bExpected) << c.m_pPosition << " file " << int(c.m_cFile);
    }
}

} // namespace
