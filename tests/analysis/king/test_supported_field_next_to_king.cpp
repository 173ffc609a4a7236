// A White figure's way to a field next to the black king that another White figure covers: only
// fields on a line with the figure count.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

TEST(SupportedFieldNextToBlackKing, OnlyLineFieldsCount)
{
    struct TCase {
        const char* m_pBoard;
        const char* m_pFigure;
        bool m_bExpected;
    } const cases[] = {
        // h7 is covered by the bishop but lies a knight's jump from f6, off every line: no.
        {"kh8 Nf6 Bd3 Ka1", "f6", false},
        // The rook on the 7th rank reaches g7, covered by the bishop b2.
        {"kh8 Ra7 Bb2 Ka1", "a7", true},
        // Nothing covers g7.
        {"kh8 Ra7 Ka1", "a7", false},
    };
    for (const TCase& c : cases) {
        const auto board = MakeRootBoard(c.m_pBoard, 6);
        EXPECT_EQ(board->CanWhiteFigureReachSupportedFieldNextToBlackKing(Field(c.m_pFigure)), c.m_bExpected) << c.m_pBoard;
    }
}
