// The position menu's whole-position changes of the shown problem's start position.
#include "ui/clipboard.h"
#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"

namespace {

// Common steps of the three commands; false when the change is not to be made.
bool PrepareStartPositionChange(TChessProblem& problem, const wchar_t* question)
{
    // The commands rewrite the start board, which a running solve still works on.
    if (IsCurrentProblemBeingSolved() || g_cMainLineReplayState != 0 || g_cVariantAnimationState != 0) {
        // This refusal exists in Polish only.
        ShowWindowMessageBox(L"Analiza problemu w toku - modyfikacja pozycji nie jest możliwa.", L"Informacja",
                             MESSAGE_BOX_ICON_INFORMATION);
        return false;
    }
    // With the start position already shown there are no moves to lose, so nothing is asked.
    if (GetShownBoard() != problem.m_pStartChessboard &&
        ShowWindowMessageBox(question, QuestionCaption(), MESSAGE_BOX_OK_CANCEL | MESSAGE_BOX_ICON_QUESTION) !=
            MESSAGE_BOX_ANSWER_OK)
        return false;
    TakeBackAllMoves(true, true);
    // Taking back stops early when a solve of the problem has begun, for instance while the
    // question was open. The start board must then stay as it is.
    if (GetShownBoard() != problem.m_pStartChessboard)
        return false;
    // Taken after the moves are back and before the change, so the snapshot holds the untouched
    // start position.
    PushEditUndoSnapshot(problem.m_pStartChessboard, true);
    return true;
}

// Called only after a change was made; a refused command returns before it.
void FinishStartPositionChange()
{
    UpdateMenusAndButtons();
    InvalidateMainWindow();
}

} // namespace

void ShiftStartPositionCommand(signed char step)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !PrepareStartPositionChange(*problem, L"Operacja będzie wykonana na pozycji startowej problemu. Czy chcesz kontynuować?"))
        return;
    // The undo snapshot already exists here, so the shift can be taken back.
    problem->ShiftFigures(step);
    FinishStartPositionChange();
}

void RotateStartPositionCommand()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !PrepareStartPositionChange(*problem, L"Obrót będzie wykonany na pozycji startowej problemu. Czy chcesz kontynuować?"))
        return;
    // Runs only on a shown start position, as PrepareStartPositionChange has checked.
    problem->Rotate90();
    FinishStartPositionChange();
}

void SwapColoursCommand()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !PrepareStartPositionChange(*problem, L"Zmiana będzie wykonana na pozycji startowej problemu. Czy chcesz kontynuować?"))
        return;
    // The redo list is empty by now, so no move of the old colours can be replayed.
    problem->SwapColours();
    FinishStartPositionChange();
}
