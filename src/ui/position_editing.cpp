// Set-up mode, taking moves back and making them again, and the stipulation of the position
// being set up.
#include "ui/main_window.h"
#include "ui/board_mouse.h"
#include "ui/window_state.h"

#include "board/chess_exception.h"
#include "board/locks.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "global_register/precalc_tools.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void ShowErrorBox(const std::wstring& text)
{
    ShowWindowMessageBox(text, ErrorCaption(), MESSAGE_BOX_ICON_WARNING);
}

} // namespace

bool TogglePositionSetupMode()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return false;
    TChessboard* start = problem->m_pStartChessboard;
    const bool bSetupShown = !g_bPositionAccepted && GetShownBoard() == start;
    if (IsCurrentProblemBeingSolved()) {
        ShowWindowMessageBox(Tr(L"Narzędzie jest niedostępne, gdy silnik analizuje pozycję",
                                L"The tool is unavailable when engine is analysing a position",
                                L"Інструмент недоступний, поки рушій аналізує позицію"),
                             InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
        return !bSetupShown;
    }
    if (bSetupShown) {
        bool bValid = true;
        try {
            start->m_pProblem = problem;
            start->m_pPrevious = nullptr;
            start->PrepareTask(static_cast<uint16_t>(problem->m_shPlies | 1) == problem->m_shPlies
                                   ? problem->m_shPlies
                                   : static_cast<uint16_t>(problem->m_shPlies - 1),
                               true, nullptr);
        } catch (const ChessException& e) {
            ShowErrorBox(NarrowToWide(e.what()));
            bValid = false;
        } catch (const std::string& text) {
            ShowErrorBox(NarrowToWide(text));
            bValid = false;
        } catch (const std::wstring& text) {
            ShowErrorBox(text);
            bValid = false;
        }
        // A position refused stays being set up: accepted, every solve would refuse it again.
        if (!bValid) {
            InvalidateMainWindow();
            return false;
        }
        g_bPositionAccepted = true;
        problem->Solving().m_SolvedProblemsRegister.LoadSolvedProblems(*start);
        SetStatusText(std::wstring());
        UpdateMenusAndButtons();
        InvalidateMainWindow();
        if (g_nVariantReplays.load() == 0 && !IsProblemNumberEditorOpen())
            StartTablebaseQuery(*start);
        return true;
    }
    g_bPositionAccepted = false;
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_mapRedoLists[problem->m_nNumber].clear();
    }
    if (problem->m_cProblemType != PROBLEM_NO_STIPULATION) {
        ShowChessboard(start, false, false);
    } else if (ShowWindowMessageBox(Tr(L"Czy na pewno chcesz zacząć edycję bieżącej pozycji?\n(wszystkie wykonane dotąd ruchy zostaną w takim przypadku utracone)",
                                       L"Do you really want to start editting current position?\n(all the moves made so far will be lost in such case)",
                                       L"Ви справді хочете почати редагування поточної позиції?\n(усі зроблені досі ходи в такому разі буде втрачено)"),
                                    QuestionCaption(), MESSAGE_BOX_OK_CANCEL | MESSAGE_BOX_ICON_QUESTION) == MESSAGE_BOX_ANSWER_OK) {
        // A game goes on from where it stands: its position becomes the one to set up.
        if (const TChessboard* current = problem->m_pCurrentChessboard; current && current != start)
            std::memcpy(start->m_cFields, current->m_cFields, sizeof(start->m_cFields));
        start->TryRecountAndValidate(true);
        ShowChessboard(start, false, false);
    }
    ShowGlobalRegisterInfo(*start);
    InvalidateMainWindow();
    return false;
}

std::string LastMoveLongText(const TChessboard& board)
{
    const TMove move = board.m_LastMove;
    if (move.m_cFrom >= 64 || move.m_cTo >= 64)
        return std::string();
    // Without the board before the move, the figure is the one standing on the to field.
    const TChessboard* previous = board.m_pPrevious;
    const uint8_t figure = previous ? previous->m_cFields[move.m_cFrom] : board.m_cFields[move.m_cTo];
    // A pawn that changed its file captured, en passant too.
    const bool bCapture = (previous && previous->m_cFields[move.m_cTo]) ||
                          ((board.m_cFields[move.m_cTo] & 0x1F) == FIGURE_PAWN && move.m_cFrom % 8 != move.m_cTo % 8);
    char text[MOVE_TEXT_SIZE + 1] = {};
    Move2String(move, text, figure, bCapture);
    return text;
}

void TakeBackMove(bool bClearStatus, bool bNoRepaint)
{
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* board = GetShownBoard();
    // While the shown problem is solved its boards belong to the solving thread.
    if (!problem || !board || board == problem->m_pStartChessboard || IsCurrentProblemBeingSolved())
        return;
    const int played = board->m_shPliesAtRoot - board->m_shPliesLeft;
    if (played < 1)
        return;
    const TMove move = board->m_LastMove;
    const std::string text = LastMoveLongText(*board);
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_mapRedoLists[problem->m_nNumber].push_back(TMoveWithText{move, text});
    }
    if (played > 1 && board->m_pPrevious) {
        ShowChessboard(board->m_pPrevious, false, bNoRepaint);
    } else {
        ShowChessboard(problem->m_pStartChessboard, false, bNoRepaint);
        g_bPositionAccepted = true;
    }
    if (bClearStatus)
        SetStatusText(std::wstring());
    InvalidateMainWindow();
    UpdateMenusAndButtons();
}

void TakeBackAllMoves(bool bClearRedoList, bool bClearStatus)
{
    TChessProblem* problem = GetCurrentProblem();
    while (problem) {
        const TChessboard* board = GetShownBoard();
        if (!board || board == problem->m_pStartChessboard || board->m_shPliesAtRoot == board->m_shPliesLeft)
            break;
        // Only the last step repaints.
        const bool bLast = !board->m_pPrevious || !board->m_pPrevious->m_pPrevious;
        TakeBackMove(bClearStatus, !bLast);
        if (GetShownBoard() == board)
            break; // refused: a solve of the problem runs
    }
    if (problem && bClearRedoList) {
        CCriticalSectionGuard display(g_csDisplay);
        g_mapRedoLists[problem->m_nNumber].clear();
    }
}

void RedoMove(bool bNoRepaint)
{
    TChessProblem* problem = GetCurrentProblem();
    TChessboard* board = GetShownBoard();
    if (!problem || !board || IsCurrentProblemBeingSolved())
        return;
    TMove move{};
    {
        // No lock is held over the make-move and the box below: solving threads wait for it.
        CCriticalSectionGuard display(g_csDisplay);
        const auto it = g_mapRedoLists.find(problem->m_nNumber);
        if (it == g_mapRedoLists.end() || it->second.empty())
            return;
        move = it->second.back().m_Move;
    }
    const bool bWhiteMove = board->IsWhiteToMove();
    TChessboard* next = nullptr;
    bool bMade = false;
    if (board->TryRecountAndValidate(false) && board->IsMoveLegal(move) && board->m_pAnalysisContext) {
        CCriticalSectionGuard display(g_csDisplay);
        next = board->CopyToNextSlot();
        TMove made = move;
        // The window's make-move, as the legality test made it: Black's result is not asked, a
        // redo plays the line it holds (also past a move the material rules call hopeless).
        if (bWhiteMove)
            bMade = next->MakeWhiteMove<true>(made);
        else
            bMade = (next->MakeBlackMove<false, true>(made), true);
    }
    // A refused move is one illegal move for the user, whoever refuses it; the copy it left
    // half-made is not shown and the list keeps the move.
    if (!bMade) {
        ShowWindowMessageBox(Tr(L"Niedozwolony ruch", L"Illegal move", L"Неприпустимий хід"), InformationCaption(),
                             MESSAGE_BOX_ICON_INFORMATION);
        return;
    }
    // The note searches: outside the display lock. A redone Black move leaves the status line
    // empty.
    const std::wstring note = bWhiteMove ? NoteAfterWhiteMove(*next, *problem) : std::wstring();
    ShowChessboard(next, false, bNoRepaint);
    // A solving thread may have changed the list meanwhile: the redone move leaves it when it is
    // still last, else the list empties as after any other move.
    UpdateRedoListAfterMove(move, static_cast<int32_t>(problem->m_nNumber));
    SetStatusText(note);
    InvalidateMainWindow();
    UpdateMenusAndButtons();
}

bool ChangeStipulation(int delta)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || IsCurrentProblemBeingSolved() || g_bPositionAccepted ||
        GetShownBoard() != problem->m_pStartChessboard) {
        ShowWindowMessageBox(
            Tr(L"Narzędzie zmiany warunku (długości analizy) jest teraz niedostępne.\n\nPrzełącz na tryb ustawiania pozycji (narzędzie 'ręka' w prawym dolnym rogu szachownicy - dostępne, gdy analiza pozycji nie trwa)",
               L"Tool to change stipulation (length of analysis) is currently unavailable.\n\nSwitch to position setting mode (tool 'hand' in right bottom of chessboard - it is available when position analysis is not pending)",
               L"Інструмент зміни умови (довжини аналізу) зараз недоступний.\n\nПерейдіть у режим розстановки позиції (інструмент 'рука' праворуч унизу шахівниці - доступний, коли аналіз позиції не триває)"),
            InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
        return false;
    }
    PushEditUndoSnapshot(problem->m_pStartChessboard, true);
    UpdateMenusAndButtons();
    int plies = problem->m_shPlies + 2 * delta;
    if (plies > 599)
        plies = 599;
    if (plies < 1)
        plies = 1;
    problem->m_shPlies = static_cast<uint16_t>(plies);
    problem->m_shSolvePlies = static_cast<int16_t>(plies);
    problem->m_pStartChessboard->m_shPliesAtRoot = problem->m_pStartChessboard->m_shPliesLeft = static_cast<uint16_t>(plies);
    ToggleProgressAreaSize(false); // an enlarged area follows the new length
    InvalidateMainWindow();
    return true;
}

void NewProblemFromInitialPosition()
{
    CloseDescriptionEditor(false);
    CloseCommentEditor(false);
    // A solve of the shown problem goes on behind the new one: its changes may be saved, not
    // discarded (that would rewrite the start board under the search). A discarded new problem
    // ends the command as well: another problem is shown in its place.
    if (AskToSaveProblemChanges(IsCurrentProblemBeingSolved()) != 0)
        return;
    auto* problem = new TChessProblem();
    problem->m_cProblemType = PROBLEM_NO_STIPULATION;
    problem->m_shPlies = 255;
    problem->m_shSolvePlies = 255;
    TChessboard& board = *problem->m_pStartChessboard;
    board.SetStandardInitialPosition();
    board.m_pProblem = problem;
    board.m_pPrevious = nullptr;
    board.m_shPliesLeft = board.m_shPliesAtRoot = 255;
    board.TryRecountAndValidate(true);
    {
        CCriticalSectionGuard collection(g_csProblemCollection);
        CCriticalSectionGuard display(g_csDisplay);
        TProblemMap& problems = g_ProblemCollection.m_mapProblems;
        problem->m_nNumber = static_cast<uint32_t>(std::max(GetLastProblemNumber(), 0) + 1);
        g_itCurrentProblem = problems.emplace(static_cast<int32_t>(problem->m_nNumber), problem).first;
    }
    ShowChessboard(&board, false, false);
    g_bPositionAccepted = false;
    SnapshotCurrentProblem(true);
    InvalidateMainWindow();
}
