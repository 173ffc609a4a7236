// The right button on a move of the moves list: a menu with the one command that edits the
// comment of that move in its variant.
#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/window_state.h"

#include "problems/chess_problem.h"
#include "solving/solving_bookkeeping.h"

#include <wx/menu.h>

bool ShowMoveCommentMenu(int x, int y)
{
    // The cells as the painting lays them out: two columns of 80 pixels from x 440, rows of 15
    // pixels from y 130, at most 21 rows.
    if (x < 440 || x >= 440 + 2 * 80 || y < 130 || y >= 130 + 21 * 15)
        return false;
    TChessProblem* problem = GetCurrentProblem();
    auto* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load(std::memory_order_relaxed));
    TShownBoardCopy shown;
    if (!problem || !window || IsCurrentProblemBeingSolved() || !CopyShownBoard(*problem, shown, true))
        return false;
    const size_t cell = static_cast<size_t>(2 * ((y - 130) / 15) + (x - 440) / 80);
    if (cell >= shown.m_vPlayedMoves.size())
        return false;
    // The entry holds the plies played after its move.
    const int k = shown.m_vPlayedMoves[cell].first - 1;
    if (!SelectCommentedMove(k))
        return true;
    wxMenu menu;
    menu.Append(CMD_EDIT_THIS_MOVE_COMMENT, Tr(L"Dodaj/edytuj komentarz do tego ruchu", L"Add/edit comment to to this move",
                                               L"Додати/змінити коментар до цього ходу"));
    if (window->GetPopupMenuSelectionFromUser(menu, wxPoint(x, y)) == CMD_EDIT_THIS_MOVE_COMMENT)
        OpenCommentEditor();
    return true;
}
