// Set-up mode, taking moves back and making them again, and the stipulation of the position
// being set up.
#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/chess_exception.h"
#include "board/locks.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/shown_board.h"

#include <cstring>
#include <vector>

uint64_t g_nSetupUndoCount = 0;

namespace {

// One record of the set-up undo stack: what a set-up change can alter.
struct TSetupUndoRecord {
    uint32_t m_nProblemNumber;
    uint16_t m_shPlies; // rounded up to odd plies
    uint8_t m_cFields[64];
    std::wstring m_sDescription;
};

std::vector<TSetupUndoRecord> g_vSetupUndo;
std::vector<TSetupUndoRecord> g_vSetupRedo;

TSetupUndoRecord RecordOf(TChessProblem& problem)
{
    TSetupUndoRecord record;
    record.m_nProblemNumber = problem.m_nNumber;
    record.m_shPlies = static_cast<uint16_t>(problem.m_shPlies | 1);
    std::memcpy(record.m_cFields, problem.m_pStartChessboard->m_cFields, 64);
    record.m_sDescription = problem.m_sDescription;
    return record;
}

void Restore(TChessProblem& problem, const TSetupUndoRecord& record)
{
    TChessboard& start = *problem.m_pStartChessboard;
    std::memcpy(start.m_cFields, record.m_cFields, 64);
    problem.m_shPlies = record.m_shPlies;
    start.m_shPliesAtRoot = start.m_shPliesLeft = record.m_shPlies;
    problem.m_sDescription = record.m_sDescription;
    start.TryRecountAndValidate(true);
    ShowChessboard(&start, false, false);
}

bool MoveSetupRecord(std::vector<TSetupUndoRecord>& from, std::vector<TSetupUndoRecord>& to)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || from.empty() || from.back().m_nProblemNumber != problem->m_nNumber || IsCurrentProblemBeingSolved())
        return false;
    to.push_back(RecordOf(*problem));
    Restore(*problem, from.back());
    from.pop_back();
    UpdateMenusAndButtons();
    return true;
}

void ShowErrorBox(const std::wstring& text)
{
    ShowWindowMessageBox(text, ErrorCaption(), MESSAGE_BOX_ICON_WARNING);
}

} // namespace

void PushSetupUndoRecord(const std::wstring* description)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return;
    g_vSetupUndo.push_back(RecordOf(*problem));
    if (description)
        g_vSetupUndo.back().m_sDescription = *description;
    g_vSetupRedo.clear();
    ++g_nSetupUndoCount;
    UpdateMenusAndButtons();
}

bool CanUndoSetupChange()
{
    const TChessProblem* problem = GetCurrentProblem();
    return problem && !g_vSetupUndo.empty() && g_vSetupUndo.back().m_nProblemNumber == problem->m_nNumber;
}

bool CanRedoSetupChange()
{
    const TChessProblem* problem = GetCurrentProblem();
    return problem && !g_vSetupRedo.empty() && g_vSetupRedo.back().m_nProblemNumber == problem->m_nNumber;
}

bool UndoSetupChange()
{
    return MoveSetupRecord(g_vSetupUndo, g_vSetupRedo);
}

bool RedoSetupChange()
{
    return MoveSetupRecord(g_vSetupRedo, g_vSetupUndo);
}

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
        g_bPositionAccepted = true;
        SetStatusText(std::wstring());
        UpdateMenusAndButtons();
        InvalidateMainWindow();
        return bValid;
    }
    g_bPositionAccepted = false;
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_mapRedoLists[problem->m_nNumber].clear();
    }
    ShowChessboard(start, false, false);
    return false;
}

std::string LastMoveLongText(const TChessboard& board)
{
    if (!board.m_pPrevious)
        return std::string();
    const TMove move = board.m_LastMove;
    const TChessboard* previous = board.m_pPrevious;
    const uint8_t figure = previous->m_cFields[move.m_cFrom];
    // A pawn that changed its file captured, en passant too.
    const bool bCapture = previous->m_cFields[move.m_cTo] ||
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

// Makes a move on a copy of the shown board; the copy or null when it is not legal.
TChessboard* MakeMoveOnShownBoard(TMove move, std::wstring& note);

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
    std::wstring note;
    TChessboard* next = nullptr;
    if (board->TryRecountAndValidate(false) && board->IsMoveLegal(move))
        next = MakeMoveOnShownBoard(move, note);
    if (!next) {
        ShowWindowMessageBox(Tr(L"Niedozwolony ruch", L"Illegal move", L"Неприпустимий хід"), InformationCaption(),
                             MESSAGE_BOX_ICON_INFORMATION);
        return;
    }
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
    PushSetupUndoRecord();
    int plies = problem->m_shPlies + 2 * delta;
    if (plies > 599)
        plies = 599;
    if (plies < 1)
        plies = 1;
    problem->m_shPlies = static_cast<uint16_t>(plies);
    problem->m_shSolvePlies = static_cast<int16_t>(plies);
    problem->m_pStartChessboard->m_shPliesAtRoot = problem->m_pStartChessboard->m_shPliesLeft = static_cast<uint16_t>(plies);
    InvalidateMainWindow();
    return true;
}

void NewProblemFromInitialPosition()
{
    CloseDescriptionEditor(false);
    CloseCommentEditor(false);
    // STAND-IN: the real command first asks to save the shown problem's changes
    // (AskToSaveProblemChanges, with the problem-file commands); here they stay as they are.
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
        problem->m_nNumber = problems.empty() ? 1 : problems.rbegin()->first + 1;
        g_itCurrentProblem = problems.emplace(static_cast<int32_t>(problem->m_nNumber), problem).first;
    }
    ShowChessboard(&board, false, false);
    g_bPositionAccepted = false;
    SnapshotCurrentProblem();
    InvalidateMainWindow();
}
