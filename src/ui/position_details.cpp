/*
 * Values the moves of the shown position and paints them as a list on the moves panel. A painting
 * passes the register held by its TPaintingRegister to DrawPositionDetails, which fills a multimap
 * from that register or, when this gives no move, from a cached tablebase answer. The multimap's
 * key order becomes the order of the list. The board is read under g_csDisplay, the drawing runs
 * without that lock, and the finished rectangles are published in g_PositionDetailsItems under it
 * again.
 */
#include "ui/position_details.h"

#include "ui/board_mouse.h"
#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/interface_moves.h"
#include "board/locks.h"
#include "board/text.h"
#include "global_register/global_register.h"
#include "solving/shown_board.h"
#include "solving/solving_bookkeeping.h"

#include <algorithm>
#include <cstring>

#include <wx/dc.h>

std::vector<TPositionDetailsItem> g_PositionDetailsItems;
bool g_bPositionDetailsTabsShown = false;

bool BuildTablebaseMoveList(const TLiChessAnswer& answer, TPositionDetailsEntries& out, const TChessboard& board)
{
    if (answer.m_shMoveCount < 0)
        return false;
    const bool bWhiteToMove = board.IsWhiteToMove();
    for (int i = 0; i < answer.m_shMoveCount; ++i) {
        const TLiChessMove& move = answer.m_pMoves[static_cast<size_t>(i)];
        TPositionDetailsEntry entry{TMove{move.m_cFrom, move.m_cTo, move.m_cPromotion, 0}, std::string(), move.m_cDtz};
        // A move with a square outside 0 to 63 would index past the board, so it is listed with an
        // empty text.
        if (move.m_cFrom < 64 && move.m_cTo < 64) {
            const uint8_t figure = board.m_cFields[move.m_cFrom];
            // En passant lands on an empty field and is told by the change of file: a pawn going
            // from 36 to 43 leaves file 4 for file 3.
            const bool bCapture = board.m_cFields[move.m_cTo] != 0 ||
                                  ((figure & FIGURE_TYPE_MASK) == FIGURE_PAWN && move.m_cFrom % 8 != move.m_cTo % 8);
            char text[MOVE_TEXT_SIZE + 1] = {};
            Move2String(entry.m_Move, text, figure, bCapture);
            entry.m_sMoveText = text;
        }
        out.emplace(LiChessMoveScore(move, bWhiteToMove), std::move(entry));
    }
    return true;
}

namespace {

// The same value the list shows as "n.a.", so it can be filed as it is.
constexpr uint16_t VALUE_NOT_KNOWN = 0x8000;

uint8_t GenerateMovesToTry(const TChessboard& board, TMove* list)
{
    return board.IsWhiteToMove() ? board.GenerateAllWhiteMoves(list) : board.GenerateAllBlackMoves(list);
}

// The register's answer for a White-to-move position reached from board; not known when the
// material is no longer the register's.
uint16_t RegisterValue(const TGlobalRegister& reg, const TChessboard& board, const TChessboard& after)
{
    // A capture or a promotion changes the counts, and the register is then not asked at all.
    if (std::memcmp(board.m_cFigureCounts, after.m_cFigureCounts, sizeof board.m_cFigureCounts) != 0)
        return VALUE_NOT_KNOWN;
    const uint16_t plies = reg.IsMateByIndex(after);
    return plies == GLOBREG_UNKNOWN ? VALUE_NOT_KNOWN : plies;
}

// A White move's value from the position after it (Black to move): 1 when it mates, 0 when a
// reply escapes the mate, else two plies more than the longest reply's mate.
uint16_t ValueAfterWhiteMove(const TGlobalRegister& reg, const TChessboard& board, TChessboard& after)
{
    TMove replies[MAX_MOVES];
    const uint8_t count = GenerateMovesToTry(after, replies);
    bool bLegal = false, bUnknown = false;
    uint16_t longest = 0;
    for (uint8_t j = 0; j < count; ++j) {
        TChessboard* next = CopyToStackSlot(after);
        if (!next)
            return VALUE_NOT_KNOWN;
        TMove reply = replies[j];
        const int8_t made = MakeMoveOnSlot(*next, reply);
        if (made == 0)
            continue;
        bLegal = true;
        // A negative result still counts as a legal reply, and one such reply is enough for an
        // escape.
        if (made < 0)
            return 0;
        const uint16_t v = RegisterValue(reg, board, *next);
        if (v == GLOBREG_NO_MATE)
            return 0;
        // The loop goes on after an unknown reply, because a later one may still prove an escape,
        // and that 0 outranks "not known".
        if (v == VALUE_NOT_KNOWN)
            bUnknown = true;
        else
            longest = std::max(longest, v);
    }
    // Without a legal reply, a black king in check is mated, and one not in check is stalemated,
    // which is no mate.
    if (!bLegal)
        return after.m_cBlackKingCheck != -1 ? 1 : 0;
    // Black picks the longest defence: replies worth 3 and 5 plies give 5 + 2 = 7, shown as "#4".
    return bUnknown ? VALUE_NOT_KNOWN : static_cast<uint16_t>(longest + 2);
}

} // namespace

bool BuildPrecalculatedMoveList(const TGlobalRegister& reg, TPositionDetailsEntries& out, const TChessboard& board)
{
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateMovesToTry(board, moves);
    bool bAny = false;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = CopyToStackSlot(board);
        // Without a free slot the list ends here, and the moves valued so far stay in it.
        if (!after)
            break;
        // The move is made from a copy, so moves[i] stays as generated for the text and the entry
        // below.
        TMove made = moves[i];
        const int8_t result = MakeMoveOnSlot(*after, made);
        if (result == 0)
            continue;
        uint16_t value;
        // The register is asked about positions with White to move. After a Black move it can be
        // read directly; after a White move Black's replies have to be tried first.
        if (board.IsWhiteToMove())
            value = ValueAfterWhiteMove(reg, board, *after);
        else
            value = result < 0 ? uint16_t{0} : RegisterValue(reg, board, *after);
        const uint8_t figure = board.m_cFields[moves[i].m_cFrom];
        const bool bCapture = board.m_cFields[moves[i].m_cTo] != 0 ||
                              ((figure & FIGURE_TYPE_MASK) == FIGURE_PAWN && moves[i].m_cFrom % 8 != moves[i].m_cTo % 8);
        char text[MOVE_TEXT_SIZE + 1] = {};
        Move2String(moves[i], text, figure, bCapture);
        out.emplace(value, TPositionDetailsEntry{moves[i], text, 0});
        bAny = true;
    }
    return bAny;
}

TPaintingRegister::TPaintingRegister()
{
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    if (!container || container->IsToolMode() || !IsPlayMode())
        return;
    CCriticalSectionGuard display(g_csDisplay);
    const TChessboard* board = g_pDisplayedChessboard;
    if (!board || !board->HasNoCastlingOrEnPassantRights())
        return;
    // The two kings are counted here, so figure counts adding up to 5 make seven men.
    int men = 2;
    for (uint8_t count : board->m_cFigureCounts)
        men += count;
    // The flag is read as a signed byte: 0 and above means the pattern holds, while 0xFF reads as
    // -1 and means it does not.
    const bool bSingleQueenPattern =
        board->m_pAnalysisContext && static_cast<int8_t>(board->m_pAnalysisContext->m_Heuristics.m_bSingleQueenMateOneRound) >= 0;
    if (men > 7 && !bSingleQueenPattern)
        return;
    // Only data already in the container: a load started here would run its boxes and its disk
    // reads inside the paint, before the loading note that its own commands paint first.
    TGlobalRegister* reg = container->FindLoadedRegister(*board);
    // The members are set only once the register is acquired, so the destructor gives back nothing
    // that was not taken.
    if (reg && container->AcquireRegister(reg)) {
        m_pRegister = reg;
        m_pContainer = container;
    }
}

TPaintingRegister::~TPaintingRegister()
{
    if (m_pRegister)
        m_pContainer->ReleaseGlobalRegister(&m_pRegister);
}

std::string FormatPositionDetailsValue(uint16_t value, bool bTablebase)
{
    switch (value) {
    case 0: return bTablebase ? "Draw" : "No #";
    case 0x7FFF: return "Win";
    case 0x8001: return "Lose";
    case 0x8000: return "n.a.";
    default: break;
    }
    // The special values are handled above, since read as signed 0x8000 and 0x8001 would pass for
    // very long mates.
    const int plies = static_cast<int16_t>(value);
    std::string text = plies > 0 ? "#" : "L#";
    // Plies are rounded up to moves: 5 gives "#3", and 0xFFFC, which is -4, gives "L#2".
    text.append(std::to_string(((plies > 0 ? plies : -plies) + 1) / 2));
    return text;
}

namespace {

// The colours of the list (0x00BBGGRR values).
wxColour FromBGR(uint32_t value)
{
    return wxColour(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

wxColour ValueColour(uint16_t value, bool bWhiteToMove, int pliesLeft)
{
    switch (value) {
    case 0: return FromBGR(0x03ADFC);
    case 0x7FFF: return FromBGR(0x004000);
    case 0x8001: return FromBGR(0x2E05FA);
    case 0x8000: return *wxBLACK;
    default: break;
    }
    const int plies = static_cast<int16_t>(value);
    if (plies < 0)
        return FromBGR(0x2E05FA);
    const int moves = (plies + 1) / 2;
    // A mate in n takes 2n - 1 plies with White to move and 2n with Black to move. With 5 plies
    // left, a value of 5 (three moves) is within reach for White to move, but needs 6 with Black
    // to move and gets the other colour.
    const int needed = bWhiteToMove ? 2 * moves - 1 : 2 * moves;
    return FromBGR(needed <= pliesLeft ? 0x0AAB2A : 0x8A3F33);
}

void DrawTab(wxDC& dc, int left, int right, const wxString& text, bool bSelected)
{
    // Both bounds belong to the tab, hence the + 1: 430 to 526 is 97 wide and meets the next tab
    // at 527.
    const wxRect rect(left, DETAILS_TAB_TOP, right - left + 1, DETAILS_TAB_BOTTOM - DETAILS_TAB_TOP + 1);
    dc.SetPen(wxPen(bSelected ? FromBGR(0xF7B03E) : FromBGR(0xB8AEA0)));
    dc.SetBrush(bSelected ? wxBrush(FromBGR(0xF7B03E)) : *wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
    dc.SetTextForeground(bSelected ? FromBGR(0x3EB0F7) : FromBGR(0xA0AEB8));
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, rect.x + (rect.width - size.GetWidth()) / 2, rect.y + (rect.height - size.GetHeight()) / 2);
}

} // namespace

bool DrawPositionDetails(wxDC& dc, const TGlobalRegister* reg)
{
    TPositionDetailsEntries entries;
    bool bDetails = false;
    bool bTablebase = false;
    bool bWhiteToMove = true;
    int pliesLeft = 0;
    {
        // The shown board may be replaced and freed by a solving thread: it is read under the
        // display lock, the cached answer copied out under the cache's.
        CCriticalSectionGuard display(g_csDisplay);
        // Emptied before any early return, so no rectangles of an earlier list remain when none is
        // painted.
        g_PositionDetailsItems.clear();
        const TChessboard* board = g_pDisplayedChessboard;
        TLiChessAnswer answer;
        // The details from the register use the board's position stack, which a solve of the
        // shown problem works on.
        if (board && reg && !IsCurrentProblemBeingSolved())
            bDetails = BuildPrecalculatedMoveList(*reg, entries, *board);
        if (!bDetails && board && CountLiChessMen(*board) <= 7 && FindLiChessCacheAnswer(*board, answer))
            bDetails = bTablebase = BuildTablebaseMoveList(answer, entries, *board);
        // Copied while the lock is held, because the board must not be touched after this block.
        if (board) {
            bWhiteToMove = board->IsWhiteToMove();
            pliesLeft = board->m_shPliesLeft;
        }
    }
    g_bPositionDetailsTabsShown = bDetails;
    if (!bDetails)
        return false;
    DrawTab(dc, MOVES_TAB_LEFT, MOVES_TAB_RIGHT, Tr(L"Ruchy wykonane", L"Moves made so far", L"Зроблені ходи"), !g_bShowPositionDetails);
    DrawTab(dc, DETAILS_TAB_LEFT, DETAILS_TAB_RIGHT, Tr(L"Szczegóły pozycji", L"Position details", L"Деталі позиції"),
            g_bShowPositionDetails);
    // The tabs are painted by now, and false leaves the area below them to the moves made.
    if (!g_bShowPositionDetails)
        return false;
    // Ascending values with White to move, descending with Black to move; two columns of 21.
    std::vector<std::pair<uint16_t, const TPositionDetailsEntry*>> order;
    // The pointers stay valid because entries is not changed again and outlives order.
    for (const auto& [value, entry] : entries)
        order.emplace_back(value, &entry);
    // Unsigned order puts 0 first, then mates from short to long, 0x7FFF, 0x8000, 0x8001 and the
    // negative values, so for Black the reversal brings the mates of White to the top.
    if (!bWhiteToMove)
        std::reverse(order.begin(), order.end());
    std::vector<TPositionDetailsItem> items;
    // Entries past the panel's bottom are clipped by the window, not dropped: their rectangles stay.
    for (size_t k = 0; k < order.size(); ++k) {
        const auto& [value, entry] = order[k];
        // Entry 25 falls in column 1, row 4, at x 536 and y 194.
        const wxRect rect(440 + 96 * static_cast<int>(k / 21), 130 + 16 * static_cast<int>(k % 21), 95, 15);
        std::string text = entry->m_sMoveText;
        text.push_back(' ');
        text.append(FormatPositionDetailsValue(value, bTablebase));
        dc.SetTextForeground(ValueColour(value, bWhiteToMove, pliesLeft));
        dc.DrawText(wxString::FromUTF8(text), rect.x, rect.y);
        items.push_back({rect, entry->m_Move, text});
    }
    // The list is built locally and moved in at once, so the lock is not held while drawing.
    CCriticalSectionGuard display(g_csDisplay);
    g_PositionDetailsItems = std::move(items);
    return true;
}
