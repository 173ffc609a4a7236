/*
 * Builds the list of moves around the shown position, paints it and answers mouse queries against
 * what was painted. A paint collects one cell per ply, lays the cells out and stores problem
 * number, layout and cells together under g_csDisplay. The lookups hand out copies of that stored
 * state while the current problem has the stored number, so hit tests and tooltips need a paint to
 * have run first. A click becomes a signed number of single take-back or redo steps from the shown
 * position.
 */
#include "ui/move_list.h"

#include "ui/board_mouse.h"
#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"
#include "solving/solving_bookkeeping.h"

#include <wx/dc.h>

#include <algorithm>

namespace {

// The list as painted last (under g_csDisplay): its problem, layout and cells by ply.
uint32_t g_nListProblem = 0;
TMoveListLayout g_ListLayout;
std::vector<TMoveListCell> g_vListCells;

// Takes the lowest byte as red and the third as blue, so 0x400000 gives red 0, green 0, blue 64.
wxColour ColourOf(uint32_t bgr)
{
    return wxColour(static_cast<unsigned char>(bgr & 0xFF), static_cast<unsigned char>((bgr >> 8) & 0xFF),
                    static_cast<unsigned char>((bgr >> 16) & 0xFF));
}

// The listed plies of the shown line: the moves made from the start board, then the redo moves
// in the order they would be made again. Read under g_csDisplay; the problem is not being solved,
// so the window's thread may test the last board for mate on its position stack.
void CollectListedMoves(TChessProblem& problem, std::vector<TMoveListCell>& cells, int32_t& made, bool& bBlackFirst)
{
    CCriticalSectionGuard display(g_csDisplay);
    // Without a displayed board the outputs keep the caller's initial values, which means an empty
    // list.
    TChessboard* shown = g_pDisplayedChessboard;
    if (!shown)
        return;
    std::vector<TChessboard*> line;
    // Follows the previous links back from the shown board and stops before the start board, which
    // has no listed move of its own. The boards arrive newest first, hence the reversal below.
    for (TChessboard* b = shown; b && b != problem.m_pStartChessboard && b->m_pPrevious; b = b->m_pPrevious)
        line.push_back(b);
    std::reverse(line.begin(), line.end());
    TRedoList redo;
    if (const auto it = g_mapRedoLists.find(problem.m_nNumber); it != g_mapRedoLists.end())
        redo = it->second;
    // The position before the first listed move decides who begins. With no moves made that is the
    // shown board itself.
    const TChessboard* first = line.empty() ? shown : line.front()->m_pPrevious;
    bBlackFirst = !first->IsWhiteToMove();
    made = static_cast<int32_t>(line.size());

    // Both match lengths count plies from the start of the line through the redo moves, so they
    // compare directly with the cell index below.
    const uint16_t mainLength = problem.GetMainVariantMatchLength(shown, redo);
    TVariant* best = nullptr;
    const uint16_t bestLength = problem.FindBestMatchingVariant(shown, redo, &best);
    const TVariant* main = problem.GetMainVariant();
    for (size_t i = 0; i < line.size(); ++i) {
        TChessboard* b = line[i];
        char text[16] = {};
        b->FormatLastMoveShort(text);
        TMoveListCell cell;
        cell.m_sText = text;
        const uint8_t check = b->GetCheckState();
        // Mate is tested on the last made move only. An earlier check was answered by a further
        // move, so it gets its plain check suffix without the test.
        if (i + 1 == line.size() && check != 0 && b->IsCheckmate(false))
            cell.m_sText += "x";
        else if (check != 0)
            cell.m_sText += check == 2 ? "++" : "+";
        else if (i + 1 == line.size() && !b->IsWhiteToMove() && b->IsBlackStalemated())
            cell.m_sText += "=";
        cells.push_back(std::move(cell));
    }
    // The redo list holds the next move to be made again at its end, so walking it backwards
    // continues the line in playing order.
    for (auto it = redo.rbegin(); it != redo.rend(); ++it) {
        TMoveListCell cell;
        cell.m_sText = it->m_sText;
        cell.m_bRedo = true;
        cells.push_back(std::move(cell));
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        TMoveListCell& cell = cells[i];
        const TVariant* followed = nullptr;
        // The main variant wins where both match. With mainLength 3 and bestLength 5, plies 0 to 2
        // take the main colour, plies 3 and 4 the other variant's, and ply 5 onwards the colour
        // for no variant.
        if (i < mainLength && main) {
            followed = main;
            cell.m_nColour = cell.m_bRedo ? MOVE_LIST_REDO_MAIN_VARIANT_COLOUR : MOVE_LIST_MAIN_VARIANT_COLOUR;
        } else if (i < bestLength && best) {
            followed = best;
            cell.m_nColour = cell.m_bRedo ? MOVE_LIST_REDO_VARIANT_COLOUR : MOVE_LIST_VARIANT_COLOUR;
        } else {
            cell.m_nColour = cell.m_bRedo ? MOVE_LIST_REDO_COLOUR : MOVE_LIST_PLAIN_COLOUR;
        }
        // The length test keeps the index inside the followed variant's moves. A cell that follows
        // no variant keeps an empty comment, and so gets no comment mark.
        if (followed && i < followed->m_vMoves.size())
            cell.m_sComment = followed->m_vMoves[i].m_sComment;
    }
    if (bBlackFirst && !cells.empty())
        cells.front().m_sText += "...";
}

} // namespace

void DrawMoveList(wxDC& dc, TChessProblem& problem, bool bSolving, bool bHidden)
{
    std::vector<TMoveListCell> cells;
    int32_t made = 0;
    bool bBlackFirst = false;
    if (!bSolving && !bHidden)
        CollectListedMoves(problem, cells, made, bBlackFirst);
    const TMoveListLayout layout = LayOutMoveList(static_cast<int32_t>(cells.size()), made, bBlackFirst);
    {
        // While solving or hidden the list is empty: no cell is clicked and no cell tip shows.
        CCriticalSectionGuard display(g_csDisplay);
        // The three values change under one lock, so a reader never pairs the number of one
        // problem with the layout of another.
        g_nListProblem = problem.m_nNumber;
        g_ListLayout = layout;
        g_vListCells = cells;
    }
    if (cells.empty())
        return;
    // In the window's font, which the caller has chosen.
    const int textHeight = dc.GetCharHeight();
    const int rows = layout.VisibleRows();
    dc.SetTextForeground(*wxBLACK);
    for (int row = 0; row < rows; ++row)
        dc.DrawText(wxString::Format("%d.", layout.MoveNumberOfRow(row)), MOVE_LIST_LEFT,
                    layout.RowTop(row) + (layout.m_nRowHeight - textHeight) / 2);
    for (int32_t ply = layout.FirstVisiblePly(); ply < layout.m_nPlies; ++ply) {
        const TMoveListCell& cell = cells[static_cast<size_t>(ply)];
        const TMoveListRect rect = layout.DrawnRect(ply);
        int x = rect.m_nLeft + 2;
        if (!cell.m_sComment.empty()) {
            // The comment mark: a small speech box left of the text.
            const int top = rect.m_nTop + layout.m_nRowHeight / 2 - 3;
            dc.SetPen(wxPen(wxColour(150, 90, 0)));
            dc.SetBrush(wxBrush(wxColour(250, 200, 60)));
            dc.DrawRectangle(rect.m_nLeft + 1, top, 6, 5);
            dc.DrawLine(rect.m_nLeft + 2, top + 5, rect.m_nLeft + 2, top + 7);
            // The box covers the pixels from 1 to 6 right of the cell's edge, so text starting at
            // 9 clears it.
            x = rect.m_nLeft + 9;
        }
        dc.SetTextForeground(ColourOf(cell.m_nColour));
        // Keeps a long move text from running into the neighbouring cell. The region has to be
        // destroyed before the next cell, because a new clipping region is intersected with the
        // one still set.
        dc.SetClippingRegion(wxRect(rect.m_nLeft, rect.m_nTop, MOVE_LIST_CELL_WIDTH, layout.m_nRowHeight));
        dc.DrawText(wxString::FromUTF8(cell.m_sText), x, rect.m_nTop + (layout.m_nRowHeight - textHeight) / 2);
        dc.DestroyClippingRegion();
    }
    dc.SetTextForeground(*wxBLACK);
}

TMoveListLayout GetMoveListLayout()
{
    TChessProblem* problem = GetCurrentProblem();
    CCriticalSectionGuard display(g_csDisplay);
    // After a switch to another problem, and until its first paint, the stored number differs and
    // callers get a default layout instead of the old problem's cells.
    return problem && problem->m_nNumber == g_nListProblem ? g_ListLayout : TMoveListLayout();
}

std::vector<TMoveListCell> GetMoveListCells()
{
    TChessProblem* problem = GetCurrentProblem();
    CCriticalSectionGuard display(g_csDisplay);
    return problem && problem->m_nNumber == g_nListProblem ? g_vListCells : std::vector<TMoveListCell>();
}

int MoveListIndexFromPoint(int x, int y)
{
    return GetMoveListLayout().MoveListIndexFromPoint(x, y);
}

int ListedPlyAt(int x, int y)
{
    const TMoveListLayout layout = GetMoveListLayout();
    const int32_t ply = layout.MoveListIndexFromPoint(x, y);
    // Folds every other result, the negative ones and plies that are not shown, into -1.
    return ply >= 0 && layout.IsPlyShown(ply) ? ply : -1;
}

std::wstring MoveListToolTipAt(int x, int y)
{
    const int ply = ListedPlyAt(x, y);
    if (ply < 0)
        return std::wstring();
    {
        // The lock was released after the hit test, and a paint in between may have stored a
        // shorter list, so the ply is checked against the current size.
        CCriticalSectionGuard display(g_csDisplay);
        if (static_cast<size_t>(ply) < g_vListCells.size() && !g_vListCells[static_cast<size_t>(ply)].m_sComment.empty())
            return g_vListCells[static_cast<size_t>(ply)].m_sComment;
    }
    return Tr(L"Naciśnij prawy przycisk myszy, aby dodać komentarz do ruchu (dostępne tylko, jeśli ruch jest już częścią wariantu). "
              L"Naciśnij lewy przycisk myszy, aby wykonać ten ruch na szachownicy.",
              L"Press the right mouse button to add a comment to the move (available only if the move is already a part of a variant). "
              L"Press the left mouse button to make this move on the chessboard.",
              L"Натисніть праву кнопку миші, щоб додати коментар до ходу (доступно, лише якщо хід уже є частиною варіанту). "
              L"Натисніть ліву кнопку миші, щоб зробити цей хід на шахівниці.");
}

bool HandleMoveListClick(int x, int y)
{
    // The line must stay still while a piece is dragged, a solution is sought or a replay or
    // animation runs. False leaves the click to the caller.
    if (g_cDragSourceField >= 0 || IsCurrentProblemBeingSolved() || g_cMainLineReplayState != 0 || g_cVariantAnimationState != 0)
        return false;
    const TMoveListLayout layout = GetMoveListLayout();
    const int32_t index = layout.MoveListIndexFromPoint(x, y);
    // Only the cells up to the last listed one; before a list that starts with Black's move the
    // empty first cell stands for the start position.
    if (index == MOVE_LIST_OFF_LIST || index >= layout.m_nPlies || index < -1 || (index >= 0 && !layout.IsPlyShown(index)))
        return false;
    // Steps from the shown position (after ply made - 1) to the one after the clicked ply.
    const int32_t d = index - (layout.m_nMade - 1);
    for (int32_t step = 1; step <= std::abs(d); ++step) {
        const TChessboard* before = GetShownBoard();
        // The flag is true on each step but the last, here and in the take-back below.
        if (d > 0)
            RedoMove(step < d);
        else
            TakeBackMove(true, step < -d);
        // An unchanged board pointer means the step did nothing, so repeating it would not get
        // closer to the clicked ply.
        if (GetShownBoard() == before)
            break; // refused (an illegal redo move has been reported)
    }
    InvalidateMainWindow();
    return true;
}
