#include "ui/position_details.h"

#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "board/text.h"
#include "solving/shown_board.h"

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
        if (move.m_cFrom < 64 && move.m_cTo < 64) {
            const uint8_t figure = board.m_cFields[move.m_cFrom];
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

std::string FormatPositionDetailsValue(uint16_t value)
{
    switch (value) {
    case 0: return "Draw";
    case 0x7FFF: return "Win";
    case 0x8001: return "Lose";
    case 0x8000: return "n.a.";
    default: break;
    }
    const int plies = static_cast<int16_t>(value);
    std::string text = plies > 0 ? "#" : "L#";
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
    const int needed = bWhiteToMove ? 2 * moves - 1 : 2 * moves;
    return FromBGR(needed <= pliesLeft ? 0x0AAB2A : 0x8A3F33);
}

void DrawTab(wxDC& dc, int left, int right, const wxString& text, bool bSelected)
{
    const wxRect rect(left, DETAILS_TAB_TOP, right - left + 1, DETAILS_TAB_BOTTOM - DETAILS_TAB_TOP + 1);
    dc.SetPen(wxPen(bSelected ? FromBGR(0xF7B03E) : FromBGR(0xB8AEA0)));
    dc.SetBrush(bSelected ? wxBrush(FromBGR(0xF7B03E)) : *wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
    dc.SetTextForeground(bSelected ? FromBGR(0x3EB0F7) : FromBGR(0xA0AEB8));
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, rect.x + (rect.width - size.GetWidth()) / 2, rect.y + (rect.height - size.GetHeight()) / 2);
}

} // namespace

bool DrawPositionDetails(wxDC& dc)
{
    TPositionDetailsEntries entries;
    bool bDetails = false;
    bool bWhiteToMove = true;
    int pliesLeft = 0;
    {
        // The shown board may be replaced and freed by a solving thread: it is read under the
        // display lock, the cached answer copied out under the cache's.
        CCriticalSectionGuard display(g_csDisplay);
        g_PositionDetailsItems.clear();
        const TChessboard* board = g_pDisplayedChessboard;
        TLiChessAnswer answer;
        if (board && CountLiChessMen(*board) <= 7 && FindLiChessCacheAnswer(*board, answer))
            bDetails = BuildTablebaseMoveList(answer, entries, *board);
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
    if (!g_bShowPositionDetails)
        return false;
    // Ascending values with White to move, descending with Black to move; two columns of 21.
    std::vector<std::pair<uint16_t, const TPositionDetailsEntry*>> order;
    for (const auto& [value, entry] : entries)
        order.emplace_back(value, &entry);
    if (!bWhiteToMove)
        std::reverse(order.begin(), order.end());
    std::vector<TPositionDetailsItem> items;
    for (size_t k = 0; k < order.size() && k < 42; ++k) {
        const auto& [value, entry] = order[k];
        const wxRect rect(440 + 96 * static_cast<int>(k / 21), 130 + 16 * static_cast<int>(k % 21), 95, 15);
        std::string text = entry->m_sMoveText;
        text.push_back(' ');
        text.append(FormatPositionDetailsValue(value));
        dc.SetTextForeground(ValueColour(value, bWhiteToMove, pliesLeft));
        dc.DrawText(wxString::FromUTF8(text), rect.x, rect.y);
        items.push_back({rect, entry->m_Move, text});
    }
    CCriticalSectionGuard display(g_csDisplay);
    g_PositionDetailsItems = std::move(items);
    return true;
}
