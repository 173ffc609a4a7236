// Leaving the zone around a blocked figure's home field: the steps a bishop, rook or queen can
// take on from the field next to home it has reached.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(BlockedFigureZone, BishopTakesEitherCrossStep)
{
    // Bishop from c8 to b7: the steps across its arrival line are c6 and a8.
    struct TCase {
        const char* m_pBoard;
        bool m_bExpected;
    } const cases[] = {
        {"kh8 bc8 Kh1", true},             // both free
        {"kh8 bc8 pc6 Kh1", true},         // c6 held by Black, a8 free
        {"kh8 bc8 na8 Kh1", true},         // a8 held by Black, c6 free
        {"kh8 bc8 pc6 na8 Kh1", false},    // both held
        {"kh8 bc8 pc6 Na8 Kh1", true},     // a White figure can be taken
    };
    for (const TCase& c : cases) {
        const auto board = MakeRootBoard(c.m_pBoard, 6);
        EXPECT_EQ(board->CanBlockedFigureLeaveZoneFromField(Field("c8"), Field("b7"), BLACK_BISHOP, -1, -1), c.m_bExpected)
            << c.m_pBoard;
    }
}
