// Where the moves panel of the main window puts the moves it lists: rows of a move number and
// two cells (White's move, Black's move), scrolled by whole moves so that the last moves show
// when the list is longer than the panel. Painting, the clicks on the list, its fork marks and
// its tooltips all read one such layout, so they always agree.
#pragma once

#include <cstdint>

constexpr int MOVE_LIST_LEFT = 440; // the move numbers; the click columns start here
constexpr int MOVE_LIST_TOP = 130;
constexpr int MOVE_LIST_COLUMN_WIDTH = 80; // the click columns: (x - 440) / 80
constexpr int MOVE_LIST_NUMBER_WIDTH = 30;
constexpr int MOVE_LIST_CELL_LEFT[2] = {475, 555}; // the drawn cells of White's and Black's move
constexpr int MOVE_LIST_CELL_WIDTH = 75;
constexpr int MOVE_LIST_ROWS = 21;
// Rows are tall while the list is short; from this many plies on they are short.
constexpr int MOVE_LIST_TALL_ROW = 25, MOVE_LIST_SHORT_ROW = 16, MOVE_LIST_SHORT_ROWS_FROM = 25;

// A rectangle with both ends included.
struct TMoveListRect {
    int32_t m_nLeft = 0, m_nTop = 0, m_nRight = -1, m_nBottom = -1;
    bool Contains(int32_t x, int32_t y) const { return x >= m_nLeft && x <= m_nRight && y >= m_nTop && y <= m_nBottom; }
};

// The listed plies are numbered from 0 (the first move from the start board); the moves made on
// the board come first, then the redo moves. A list that starts with Black's move leaves the
// first cell of its first row empty (the parity), so ply i sits in cell i + parity.
struct TMoveListLayout {
    int16_t m_nRowHeight = MOVE_LIST_TALL_ROW;
    int16_t m_nFirstVisibleRow = 0;
    uint8_t m_nParity = 0;
    int32_t m_nPlies = 0; // listed plies
    int32_t m_nMade = 0;  // of them made on the board; the rest are redo moves

    int32_t CellOfPly(int32_t ply) const { return ply + m_nParity; }
    // The first ply in the visible rows (the list's first when nothing is scrolled away).
    int32_t FirstVisiblePly() const;
    // The ply lies in a visible row (it need not be listed: the cell after the list can be).
    bool IsCellVisible(int32_t ply) const;
    bool IsPlyShown(int32_t ply) const { return ply < m_nPlies && IsCellVisible(ply); }
    // Visible row (0 the top one) and column (0 White, 1 Black) of a ply.
    int32_t RowOfPly(int32_t ply) const { return CellOfPly(ply) / 2 - m_nFirstVisibleRow; }
    int32_t ColumnOfPly(int32_t ply) const { return CellOfPly(ply) % 2; }
    int32_t RowTop(int32_t row) const { return MOVE_LIST_TOP + m_nRowHeight * row; }
    // The rows that hold listed plies.
    int32_t VisibleRows() const;
    // The move number written in a visible row.
    int32_t MoveNumberOfRow(int32_t row) const { return m_nFirstVisibleRow + row + 1; }
    // The click rectangle of a ply's cell (80 pixels wide from x 440 + 80 column) and the drawn one.
    TMoveListRect ClickRect(int32_t ply) const;
    TMoveListRect DrawnRect(int32_t ply) const;
    // The ply of a visible cell (row counted from the top visible row); -1 for the empty cell
    // before a list that starts with Black's move.
    int32_t MoveListIndexFromCell(int32_t row, int32_t column) const;
    // The ply of the cell under a client point; -2 when the point lies outside the columns and
    // rows of the list (it may still be an index at or beyond the listed plies).
    int32_t MoveListIndexFromPoint(int32_t x, int32_t y) const;
    // The top of the main-variant mark right of the list: the top of the row of the first move,
    // 131 when nothing is listed.
    int32_t MainVariantMarkTop() const;
};
constexpr int32_t MOVE_LIST_OFF_LIST = -2;

// The layout of a list of plies (made + redo) whose first move is Black's when bBlackFirst.
TMoveListLayout LayOutMoveList(int32_t plies, int32_t made, bool bBlackFirst);
