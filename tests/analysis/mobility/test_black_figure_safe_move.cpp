// A black figure's move that White cannot punish at once.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct TCase {
    const char* m_pPosition;
    bool m_bCapturesOnly;
    bool m_bExpected;
    const char* m_pWhy;
};

TEST(BlackFigureSafeMove, KnightInTheCorner)
{
    // From h1 the knight can only jump to f2 and g3, so these two fields settle each row. In the
    // second row f2 still falls to the king or the rook b2, but the rook on c4 no longer covers
    // g3.
    const TCase cases[] = {
        {"Kf1 Rb2 Rc3 kh8 nh1", false, false, "f2 falls to king or rook, g3 to the rook"},
        {"Kf1 Rb2 Rc4 kh8 nh1", false, true, "g3 is free"},
        {"Kf1 Rb2 Rc4 Pg3 Ph2 kh8 nh1", false, false, "g3 is defended by the h-pawn"},
        {"Kf1 Rb2 Rc4 Pg3 Ph2 kh8 nh1", true, false, "its one capture loses the knight"},
        {"Kf1 Rb2 Rc4 Pg3 kh8 nh1", true, true, "taking the loose pawn is safe"},
        {"Kf1 Rb2 Rc4 kh8 nh1", true, false, "no capture at all"},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, 6);
        ASSERT_TRUE(board) << c.m_pPosition;
        // Compares the whole object, so anything the query changes while it tries moves must be
        // restored to the byte.
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        EXPECT_EQ(board->HasBlackFigureSafeMove(Field("h1"), c.m_bCapturesOnly), c.m_bExpected) << c.m_pWhy;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pWhy;
    }
}

TEST(BlackFigureSafeMove, WhiteToMoveOrNoFigureIsNoAnswer)
{
    // The second case above with 5 for 6: there the answer is true, so only the side to move makes
    // it false.
    EXPECT_FALSE(MakeRootBoard("Kf1 Rb2 Rc4 kh8 nh1", 5)->HasBlackFigureSafeMove(Field("h1"), false));
    // Black is to move and the knight has g3, but the field asked about is empty.
    EXPECT_FALSE(MakeRootBoard("Kf1 Rb2 Rc4 kh8 nh1", 6)->HasBlackFigureSafeMove(Field("a1"), false));
}

} // namespace
