// The layout of the moves panel's list: row heights by length, scrolling by whole moves, and the
// cells that the clicks find.
#include "solving/move_list_layout.h"

#include <gtest/gtest.h>

TEST(MoveListLayout, RowsAreTallUpTo24PliesAndShortFrom25)
{
    struct TCase {
        int32_t m_nPlies, m_nMade;
        int16_t m_nRowHeight;
    };
    // The redo moves count: it is the listed plies that decide.
    for (const TCase c : {TCase{0, 0, 25}, TCase{24, 24, 25}, TCase{24, 3, 25}, TCase{25, 25, 16}, TCase{25, 0, 16}, TCase{50, 20, 16}}) {
        const TMoveListLayout layout = LayOutMoveList(c.m_nPlies, c.m_nMade, false);
        EXPECT_EQ(layout.m_nRowHeight, c.m_nRowHeight) << c.m_nPlies;
    }
    // 24 plies: 12 rows of 25 pixels; a point in the last pixel row of row 11 is Black's 12th move.
    const TMoveListLayout tall = LayOutMoveList(24, 24, false);
    EXPECT_EQ(tall.VisibleRows(), 12);
    EXPECT_EQ(tall.MoveListIndexFromPoint(530, 130 + 12 * 25 - 1), 23);
    EXPECT_EQ(tall.MoveListIndexFromPoint(530, 130 + 25), 3);
    // 25 plies: y 155 is in the second row of 16 pixels, no longer the first of 25.
    const TMoveListLayout short25 = LayOutMoveList(25, 25, false);
    EXPECT_EQ(tall.MoveListIndexFromPoint(530, 130 + 24), 1);
    EXPECT_EQ(short25.MoveListIndexFromPoint(530, 130 + 24), 3);
    EXPECT_EQ(short25.MoveListIndexFromPoint(530, 130 + 16), 3);
    EXPECT_EQ(short25.MoveListIndexFromPoint(530, 130 + 15), 1);
    const TMoveListRect last = short25.ClickRect(24);
    EXPECT_EQ(last.m_nLeft, 440);
    EXPECT_EQ(last.m_nTop, 130 + 12 * 16);
    EXPECT_EQ(last.m_nBottom, 130 + 13 * 16 - 1);
}

TEST(MoveListLayout, LongListsShowTheirLastMovesScrolledByWholeMoves)
{
    struct TCase {
        int32_t m_nPlies;
        bool m_bBlackFirst;
        int16_t m_nFirstRow;
        int32_t m_nFirstPly, m_nShown, m_nFirstNumber;
    };
    const TCase cases[] = {
        {42, false, 0, 0, 42, 1}, // 21 rows exactly: nothing scrolls
        {43, false, 1, 2, 41, 2}, // the 22nd row brings one move out of sight
        {50, false, 4, 8, 42, 5},
        {49, false, 4, 8, 41, 5},
        {50, true, 5, 9, 41, 6}, // Black's first move leaves the first cell empty
        {41, true, 0, 0, 41, 1},
    };
    for (const TCase& c : cases) {
        const TMoveListLayout layout = LayOutMoveList(c.m_nPlies, c.m_nPlies, c.m_bBlackFirst);
        const std::string what = std::to_string(c.m_nPlies) + (c.m_bBlackFirst ? " from Black" : " from White");
        EXPECT_EQ(layout.m_nFirstVisibleRow, c.m_nFirstRow) << what;
        EXPECT_EQ(layout.FirstVisiblePly(), c.m_nFirstPly) << what;
        int shown = 0;
        for (int32_t ply = 0; ply < c.m_nPlies + 2; ++ply)
            shown += layout.IsPlyShown(ply);
        EXPECT_EQ(shown, c.m_nShown) << what;
        EXPECT_FALSE(layout.IsPlyShown(c.m_nFirstPly - 1)) << what;
        EXPECT_TRUE(layout.IsPlyShown(c.m_nPlies - 1)) << what;
        EXPECT_LE(layout.VisibleRows(), MOVE_LIST_ROWS) << what;
        EXPECT_EQ(layout.MoveNumberOfRow(0), c.m_nFirstNumber) << what;
        // The first visible cell is at the top of the list, in its colour's column.
        const TMoveListRect first = layout.ClickRect(c.m_nFirstPly);
        EXPECT_EQ(first.m_nTop, 130) << what;
        EXPECT_EQ(layout.MoveListIndexFromPoint(first.m_nLeft + 5, first.m_nTop + 5), c.m_nFirstPly) << what;
        EXPECT_EQ(layout.MoveListIndexFromCell(0, layout.ColumnOfPly(c.m_nFirstPly)), c.m_nFirstPly) << what;
    }
}

TEST(MoveListLayout, ClickColumnsAndTheEmptyFirstCellOfAListFromBlack)
{
    const TMoveListLayout white = LayOutMoveList(6, 4, false);
    struct TPoint {
        int32_t m_nX, m_nY, m_nIndex;
    };
    for (const TPoint p : {TPoint{440, 130, 0}, TPoint{519, 154, 0}, TPoint{520, 130, 1}, TPoint{599, 155, 3}, TPoint{600, 130, MOVE_LIST_OFF_LIST},
                           TPoint{439, 130, MOVE_LIST_OFF_LIST}, TPoint{450, 129, MOVE_LIST_OFF_LIST},
                           TPoint{450, 130 + 21 * 25, MOVE_LIST_OFF_LIST}, TPoint{450, 130 + 20 * 25, 40}})
        EXPECT_EQ(white.MoveListIndexFromPoint(p.m_nX, p.m_nY), p.m_nIndex) << p.m_nX << "," << p.m_nY;
    // The cells are drawn at 475 and 555, 75 pixels wide.
    EXPECT_EQ(white.DrawnRect(2).m_nLeft, 475);
    EXPECT_EQ(white.DrawnRect(3).m_nLeft, 555);
    EXPECT_EQ(white.DrawnRect(3).m_nRight, 629);
    EXPECT_EQ(white.DrawnRect(3).m_nTop, 155);

    const TMoveListLayout black = LayOutMoveList(3, 3, true);
    EXPECT_EQ(black.MoveListIndexFromPoint(450, 131), -1);
    EXPECT_EQ(black.MoveListIndexFromPoint(530, 131), 0);
    EXPECT_EQ(black.MoveListIndexFromPoint(450, 156), 1);
    EXPECT_EQ(black.RowOfPly(2), 1);
    EXPECT_EQ(black.ColumnOfPly(2), 1);
    EXPECT_EQ(black.VisibleRows(), 2);
}

TEST(MoveListLayout, TheMainVariantMarkStandsAtTheFirstRow)
{
    EXPECT_EQ(LayOutMoveList(0, 0, false).MainVariantMarkTop(), 131);
    EXPECT_EQ(LayOutMoveList(1, 1, false).MainVariantMarkTop(), 130);
    EXPECT_EQ(LayOutMoveList(60, 60, false).MainVariantMarkTop(), 130);
}
