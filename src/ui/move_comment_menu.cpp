// The right button on a move of the moves list: a menu with the one command that edits the
// comment of that move in its variant.
#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/move_list.h"
#include "ui/window_state.h"

#include "problems/chess_problem.h"
#include "solving/solving_bookkeeping.h"

#include <wx/menu.h>

bool ShowMoveCommentMenu(int x, int y)
{
    // The cells as the painting laid them out; the list is empty while it is not drawn.
    const TMoveListLayout layout = GetMoveListLayout();
    const int k = layout.MoveListIndexFromPoint(x, y);
    if (k < 0 || !layout.IsPlyShown(k))
        return false;
    TChessProblem* problem = GetCurrentProblem();
    auto* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load(std::memory_order_relaxed));
    if (!problem || !window || IsCurrentProblemBeingSolved())
        return false;
    if (!SelectCommentedMove(k))
        return true;
    wxMenu menu;
    menu.Append(CMD_EDIT_THIS_MOVE_COMMENT, Tr(L"Dodaj/edytuj komentarz do tego ruchu", L"Add/edit comment to to this move",
                                               L"Додати/змінити коментар до цього ходу"));
    if (window->GetPopupMenuSelectionFromUser(menu, wxPoint(x, y)) == CMD_EDIT_THIS_MOVE_COMMENT)
        OpenCommentEditor();
    return true;
}
