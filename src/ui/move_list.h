// The list of the moves made so far in the moves panel: the moves from the start board to the
// shown board followed by the redo moves, coloured by the stored variants they follow, with
// comment marks and a tooltip per cell. Painting records the layout (solving/move_list_layout.h)
// that the clicks, the fork marks and the tooltips read.
#pragma once

#include "solving/move_list_layout.h"

#include <cstdint>
#include <string>
#include <vector>

class wxDC;
class TChessProblem;

// Colours as 0x00BBGGRR values.
constexpr uint32_t MOVE_LIST_MAIN_VARIANT_COLOUR = 0x004000, MOVE_LIST_VARIANT_COLOUR = 0x400000, MOVE_LIST_PLAIN_COLOUR = 0x000000;
constexpr uint32_t MOVE_LIST_REDO_MAIN_VARIANT_COLOUR = 0xA6F0A6, MOVE_LIST_REDO_VARIANT_COLOUR = 0xF0A6A6, MOVE_LIST_REDO_COLOUR = 0xBABABA;

// One listed ply as painted last.
struct TMoveListCell {
    std::string m_sText;      // with its check, mate or stalemate suffix
    uint32_t m_nColour = MOVE_LIST_PLAIN_COLOUR;
    std::wstring m_sComment;  // the comment of the variant move it follows; empty when none
    bool m_bRedo = false;
};

// Paints the list of the shown problem and records its layout; nothing is listed while the
// problem is being solved or while bHidden (the position details or the set-up box take the
// panel). The texts are in the dc's font.
void DrawMoveList(wxDC& dc, TChessProblem& problem, bool bSolving, bool bHidden);
// The layout painted last for the shown problem (an empty list for another problem).
TMoveListLayout GetMoveListLayout();
// The cells painted last, by ply.
std::vector<TMoveListCell> GetMoveListCells();

// The ply of the cell under a client point in the layout painted last (MOVE_LIST_OFF_LIST off
// the list's columns and rows).
int MoveListIndexFromPoint(int x, int y);
// The listed ply whose cell holds the point; -1 when none.
int ListedPlyAt(int x, int y);
// The tooltip of the listed cell under the point; empty elsewhere.
std::wstring MoveListToolTipAt(int x, int y);
// A left click on a cell: the moves are taken back or made again up to the clicked move. False
// when the point is not on the list or the line is busy (solving, a replay), so that the click
// goes on to the other areas.
bool HandleMoveListClick(int x, int y);
