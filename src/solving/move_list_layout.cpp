/*
 * Converts between plies, cells and pixels of the moves panel. LayOutMoveList settles parity, row
 * height and scroll offset once, and the methods derive their results from these without changing
 * them.
 */
#include "solving/move_list_layout.h"

#include <algorithm>

TMoveListLayout LayOutMoveList(int32_t plies, int32_t made, bool bBlackFirst)
{
    TMoveListLayout layout;
    layout.m_nPlies = std::max(0, plies);
    layout.m_nMade = std::clamp(made, 0, layout.m_nPlies);
    layout.m_nParity = bBlackFirst ? 1 : 0;
    layout.m_nRowHeight = static_cast<int16_t>(layout.m_nPlies < MOVE_LIST_SHORT_ROWS_FROM ? MOVE_LIST_TALL_ROW : MOVE_LIST_SHORT_ROW);
    // Whole moves scroll away so that the last rows show.
    const int32_t rows = layout.m_nPlies == 0 ? 0 : (layout.m_nPlies + layout.m_nParity + 1) / 2;
    // 50 plies from White's move fill 25 rows, so 4 scroll away; from Black's move they need 26
    // and 5 scroll away.
    layout.m_nFirstVisibleRow = static_cast<int16_t>(std::max(0, rows - MOVE_LIST_ROWS));
    return layout;
}

int32_t TMoveListLayout::FirstVisiblePly() const
{
    // With parity 1 the unscrolled list would give -1, the empty first cell, hence the lower
    // bound.
    return std::max(0, 2 * m_nFirstVisibleRow - m_nParity);
}

bool TMoveListLayout::IsCellVisible(int32_t ply) const
{
    // Division rounds towards zero, so without this check ply -1 at parity 0 would land in row 0.
    if (ply < 0)
        return false;
    const int32_t row = RowOfPly(ply);
    return row >= 0 && row < MOVE_LIST_ROWS;
}

int32_t TMoveListLayout::VisibleRows() const
{
    return m_nPlies == 0 ? 0 : RowOfPly(m_nPlies - 1) + 1;
}

TMoveListRect TMoveListLayout::ClickRect(int32_t ply) const
{
    TMoveListRect rect;
    rect.m_nLeft = MOVE_LIST_LEFT + MOVE_LIST_COLUMN_WIDTH * ColumnOfPly(ply);
    rect.m_nTop = RowTop(RowOfPly(ply));
    // Both ends are included: column 0 covers x 440 to 519 and column 1 starts at 520.
    rect.m_nRight = rect.m_nLeft + MOVE_LIST_COLUMN_WIDTH - 1;
    rect.m_nBottom = rect.m_nTop + m_nRowHeight - 1;
    return rect;
}

TMoveListRect TMoveListLayout::DrawnRect(int32_t ply) const
{
    TMoveListRect rect = ClickRect(ply);
    rect.m_nLeft = MOVE_LIST_CELL_LEFT[ColumnOfPly(ply)];
    rect.m_nRight = rect.m_nLeft + MOVE_LIST_CELL_WIDTH - 1;
    return rect;
}

int32_t TMoveListLayout::MoveListIndexFromCell(int32_t row, int32_t column) const
{
    // Inverse of RowOfPly and ColumnOfPly: row 2, column 1 with 4 rows scrolled away and parity 0
    // is ply 13.
    return 2 * (row + m_nFirstVisibleRow) + column - m_nParity;
}

int32_t TMoveListLayout::MoveListIndexFromPoint(int32_t x, int32_t y) const
{
    // Integer division rounds towards zero: a point left of or above the list is no cell.
    if (x < MOVE_LIST_LEFT || y < MOVE_LIST_TOP)
        return MOVE_LIST_OFF_LIST;
    const int32_t column = (x - MOVE_LIST_LEFT) / MOVE_LIST_COLUMN_WIDTH;
    const int32_t row = (y - MOVE_LIST_TOP) / m_nRowHeight;
    if (column > 1 || row >= MOVE_LIST_ROWS)
        return MOVE_LIST_OFF_LIST;
    return MoveListIndexFromCell(row, column);
}

int32_t TMoveListLayout::MainVariantMarkTop() const
{
    // Once the list has scrolled, the first move's row is negative and the mark stays at the top
    // row.
    return m_nPlies == 0 ? MOVE_LIST_TOP + 1 : RowTop(std::max(0, RowOfPly(0)));
}
