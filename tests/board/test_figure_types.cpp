// Figure types by colour: the marks a figure carries do not change what it is.
#include "board/figures.h"

#include <gtest/gtest.h>

TEST(FigureTypes, MarkedFiguresKeepTheirType)
{
    // The rook row asks for another type and expects no from both tests. In the last row type 0
    // equals code 0, so only the missing colour makes the answer no.
    const struct {
        uint8_t code;
        uint8_t type;
        bool white;
        bool black;
    } rows[] = {
        {WHITE_QUEEN, FIGURE_QUEEN, true, false},
        {WHITE_QUEEN | FIGURE_BLOCKED, FIGURE_QUEEN, true, false},
        {WHITE_ROOK, FIGURE_QUEEN, false, false},
        {BLACK_QUEEN, FIGURE_QUEEN, false, true},
        {BLACK_BLOCKED_PAWN, FIGURE_PAWN, false, true},
        {WHITE_BLOCKED_PAWN, FIGURE_PAWN, true, false},
        {0, 0, false, false},
    };
    for (const auto& row : rows) {
        // The code is printed as int, since a uint8_t would stream as a character.
        EXPECT_EQ(IsWhiteFigureOfType(row.code, row.type), row.white) << int(row.code);
        EXPECT_EQ(IsBlackFigureOfType(row.code, row.type), row.black) << int(row.code);
    }
}
