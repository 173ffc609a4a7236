// The tab "Position details" of the moves panel: the moves of the shown position with what the
// online tablebase answered about each, from its cached answer.
#pragma once

#include "board/figures.h"
#include "tablebase/lichess_cache.h"

#include <wx/gdicmn.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TChessboard;
class TGlobalRegister;
class TGlobalRegisterContainer;

// A move of the list: the move, its text and the dtz byte of the answer.
struct TPositionDetailsEntry {
    TMove m_Move;
    std::string m_sMoveText;
    uint8_t m_cDtz;
};
// Filed by their 16-bit value (compared unsigned): positive values favour White, 0x7FFF "Win",
// 0x8001 "Lose", 0x8000 "n.a.", 0 "Draw", other positive values a mate in plies for White,
// negative ones a mate of White.
using TPositionDetailsEntries = std::multimap<uint16_t, TPositionDetailsEntry>;

// Every move of the cached answer as an entry; false and no entries for an answer without a
// move list (count below 0).
bool BuildTablebaseMoveList(const TLiChessAnswer& answer, TPositionDetailsEntries& out, const TChessboard& board);
// Every legal move of the side to move valued with the register of the board's position type
// (a position of another type after the move is not known to it); false when none was made. Uses
// the board's position stack.
bool BuildPrecalculatedMoveList(const TGlobalRegister& reg, TPositionDetailsEntries& out, const TChessboard& board);
// The value as the list shows it: "#n", "L#n", "Win", "Lose", "Draw", "No #" or "n.a.".
// A value of 0 is a draw in a tablebase answer, but only "no mate" in the precalculated data.
std::string FormatPositionDetailsValue(uint16_t value, bool bTablebase);

// An entry as painted last: its rectangle, its move and its text (under g_csDisplay).
struct TPositionDetailsItem {
    wxRect m_Rect;
    TMove m_Move;
    std::string m_sText;
};
extern std::vector<TPositionDetailsItem> g_PositionDetailsItems;
// The two tabs are painted (the shown position has details).
extern bool g_bPositionDetailsTabsShown;

// The tabs' rectangles.
constexpr int DETAILS_TAB_TOP = 37, DETAILS_TAB_BOTTOM = 77;
constexpr int MOVES_TAB_LEFT = 430, MOVES_TAB_RIGHT = 526, DETAILS_TAB_LEFT = 527, DETAILS_TAB_RIGHT = 622;

// The register of the shown position's type, held for one painting: taken when the registers
// are idle, the container holds it already and the shown position (play mode, no castling or
// en passant rights) has at most seven men or a single-queen pattern; given back when the
// painting ends.
class TPaintingRegister {
public:
    TPaintingRegister();
    ~TPaintingRegister();
    TPaintingRegister(const TPaintingRegister&) = delete;
    TPaintingRegister& operator=(const TPaintingRegister&) = delete;
    const TGlobalRegister* Get() const { return m_pRegister; }

private:
    TGlobalRegisterContainer* m_pContainer = nullptr;
    TGlobalRegister* m_pRegister = nullptr;
};

class wxDC;
// Paints the tabs (when the position has details) and, with the details tab chosen, the list;
// false when the moves made are to be drawn instead. In play mode only. The details come from
// the painting's register, else from a cached tablebase answer.
bool DrawPositionDetails(wxDC& dc, const TGlobalRegister* reg);
