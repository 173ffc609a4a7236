// The tool commands the window carries out around a routine of the engine: the problem type,
// the position id, the precalculated-data tools of the shown position.
#include "ui/clipboard.h"
#include "ui/main_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "board/position_id.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "global_register/precalc_tools.h"
#include "platform/program_log.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// The problem whose clock times the running data tool; -1 none.
std::atomic<int64_t> g_nTimedToolProblem{-1};

// Shows a box for a running tool and returns the user's answer. Taking the number with
// exchange(-1) means that a second box opened meanwhile finds -1 and leaves the clock alone.
int ShowToolBox(const std::string& text, const std::string& caption, unsigned buttons)
{
    // The time a question or a report stays open is the user's, not the tool's: the clock stands.
    const int64_t timed = g_nTimedToolProblem.exchange(-1);
    if (timed >= 0)
        SetProblemClockTimer(static_cast<uint32_t>(timed), false);
    const int answer = ShowWindowMessageBox(NarrowToWide(text), NarrowToWide(caption), buttons);
    if (timed >= 0) {
        SetProblemClockTimer(static_cast<uint32_t>(timed), true);
        // The number goes back once the clock runs again, so the tool's next box can stop it in
        // turn. Outside a timed tool it was -1 and nothing is restored.
        g_nTimedToolProblem = timed;
    }
    return answer;
}

void RepaintFromTool() { InvalidateMainWindow(); }

// Paints before returning, for a tool that keeps the GUI thread busy and would delay an ordinary
// repaint. Window calls belong to the GUI thread, so from another thread, or without a main
// window, this falls back to an invalidation.
void RepaintAtOnceFromTool()
{
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    if (!IsGuiThread() || !window) {
        InvalidateMainWindow();
        return;
    }
    window->Refresh(false);
    window->Update();
}

void PumpFromTool()
{
    bool bOnce = false;
    // The exchange returns the old value: false at the first check and true at the second. The
    // wait therefore ends by itself at the second check instead of depending on some outside
    // event.
    PumpMessagesUntil([&bOnce] { return std::exchange(bOnce, true); });
}

void MarkShownProblemSolving(bool bOn)
{
    RunOnGuiThread([bOn] {
        SetCurrentProblemSolving(bOn);
        UpdateActivityIcons(bOn ? 1 : 0);
        UpdateMenusAndButtons();
    });
}

// The list is emptied under the display lock. Indexing the map creates an empty list for a problem
// that had none, so no lookup is needed first.
void ClearShownRedoList()
{
    if (TChessProblem* problem = GetCurrentProblem()) {
        CCriticalSectionGuard display(g_csDisplay);
        g_mapRedoLists[problem->m_nNumber].clear();
    }
}

void CopyFromTool(const std::string& text)
{
    // The lambda holds its own copy of the text, so it does not depend on the caller's string
    // staying alive.
    RunOnGuiThread([text] { CopyTextToClipboard(text); });
}

} // namespace

// Connects the engine's precalculation tools to the window: they reach boxes, status text,
// repainting, the log and the clipboard through these callbacks, without calling the window code
// directly.
void InstallPrecalcToolHandlers()
{
    TPrecalcToolHandlers handlers;
    handlers.m_pfnShowBox = ShowToolBox;
    handlers.m_pfnSetStatusText = SetStatusText;
    handlers.m_pfnRepaint = RepaintFromTool;
    handlers.m_pfnRepaintAtOnce = RepaintAtOnceFromTool;
    handlers.m_pfnPumpMessages = PumpFromTool;
    // The line is passed as an argument of "%s", so percent signs in it are not read as format
    // directives.
    handlers.m_pfnWriteLog = [](const std::string& line) { WriteGUILog("%s", line.c_str()); };
    handlers.m_pfnMarkProblemSolving = MarkShownProblemSolving;
    handlers.m_pfnClearRedoList = ClearShownRedoList;
    handlers.m_pfnCopyToClipboard = CopyFromTool;
    SetPrecalcToolHandlers(handlers);
}

namespace {

// True while no ply has been played from the root, that is, while the plies left equal the plies
// at root. Without a current board it is false, so a caller may dereference the board after a true
// result.
bool IsShownBoardAtStart(const TChessProblem& problem)
{
    const TChessboard* board = problem.m_pCurrentChessboard;
    return board && board->m_shPliesLeft == board->m_shPliesAtRoot;
}

} // namespace

// Switches the current problem between mate and selfmate, keeping its number of moves. It does
// nothing during a solve. The moves are taken back first, so that the ply counts are set on the
// starting position.
void SetProblemTypeCommand(bool bSelfmate)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || IsCurrentProblemBeingSolved())
        return;
    TakeBackAllMoves(false, true);
    const uint8_t type = bSelfmate ? PROBLEM_SELFMATE : PROBLEM_MATE;
    if ((problem->m_cProblemType == PROBLEM_MATE || problem->m_cProblemType == PROBLEM_SELFMATE) &&
        problem->m_cProblemType != type) {
        // Results of the other type no longer apply.
        const int moves = problem->m_cProblemType == PROBLEM_MATE ? (problem->m_shPlies + 1) / 2 : (problem->m_shPlies - 1) / 2;
        // The move count was derived from the old type: a mate of 5 plies gives (5 + 1) / 2 = 3
        // moves, and a selfmate of 7 plies gives (7 - 1) / 2 = 3.
        if (bSelfmate)
            problem->SetSelfmateMoves(moves);
        else
            problem->SetMateMoves(moves);
        problem->Solving().m_TemporaryRegister.Clear(0, false);
        if (g_pGlobalRegisterContainer)
            g_pGlobalRegisterContainer->Unload(false);
    }
    problem->SetProblemType(type);
    const uint16_t plies = problem->m_shPlies;
    // Both forms give an odd count. For a selfmate 6 and 7 plies both become 7; for a mate 5 and 6
    // plies both become 5.
    const uint16_t shown = bSelfmate ? static_cast<uint16_t>((plies & ~1u) + 1) : static_cast<uint16_t>(((plies + 1) / 2) * 2 - 1);
    if (TChessboard* board = GetShownBoard()) {
        CCriticalSectionGuard display(g_csDisplay);
        // Equal counts are what IsShownBoardAtStart tests, so the board counts as being at its
        // start afterwards.
        board->m_shPliesLeft = board->m_shPliesAtRoot = shown;
    }
    InvalidateMainWindow();
    UpdateMenusAndButtons();
}

void ShowPositionIdCommand()
{
    uint8_t fields[64];
    bool bPeeked = false;
    std::string fen;
    {
        // The lock covers only the copying of the fields and the FEN. The id is computed and the
        // box shown from these copies, so painting is not held up while the box is open.
        CCriticalSectionGuard display(g_csDisplay);
        // A hovered entry takes precedence over the displayed board. It supplies only the 64
        // fields, so no FEN line is added for it later.
        if (g_nHoverEntry >= 0) {
            bPeeked = true;
            std::memcpy(fields, g_cHoverFields, 64);
        } else if (const TChessboard* shown = g_pDisplayedChessboard) {
            std::memcpy(fields, shown->m_cFields, 64);
            shown->GetFEN(fen, true);
        } else {
            return;
        }
    }
    // The id is built from a scratch board that receives nothing but the fields, which lets a
    // hovered entry and a displayed board take the same path.
    TChessboard board;
    std::memcpy(board.m_cFields, fields, 64);
    TChessboardId id;
    id.Clear();
    id.FromChessboard(board);
    const std::string text6 = ToAlphanum6(id);
    std::wstring text = L" Id: " + NarrowToWide(text6) +
                        Tr(L"\n Id (jako unikalna nazwa pliku): ", L"\n Id (as a unique file name): ", L"\n Id (як унікальне ім'я файлу): ") +
                        NarrowToWide(text6 + "." + GetCaseCode(text6));
    if (!bPeeked)
        text += Tr(L"\n Kod FEN: ", L"\n FEN code: ", L"\n Код FEN: ") + NarrowToWide(fen);
    CopyTextToClipboard(WideToNarrow(text));
    ShowWindowMessageBox(text, InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
}

void ShowMaxMatePositionCommand(bool bPrevious)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return;
    if (!IsShownBoardAtStart(*problem)) {
        ShowWindowMessageBox(Tr(L"Ta funkcjonalność jest dostępna tylko w pozycji startowej problemu.",
                                L"This functionality is available only at the starting position of a problem.",
                                L"Ця функція доступна лише в початковій позиції проблеми."),
                             InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
        return;
    }
    // The board is not null here, since the start test above fails without one.
    ShowMaxMatePosition(*problem->m_pCurrentChessboard, bPrevious);
    InvalidateMainWindow();
}

void ShowPositionInfoCommand()
{
    TChessProblem* problem = GetCurrentProblem();
    if (problem && problem->m_pCurrentChessboard)
        ShowPositionInfo(*problem->m_pCurrentChessboard);
}

void GoToAdjacentPositionOfTypeCommand(int step)
{
    TChessProblem* problem = GetCurrentProblem();
    // The solve reads the shown board: it is not replaced meanwhile (the menu is disabled then).
    if (!problem || !problem->m_pCurrentChessboard || IsCurrentProblemBeingSolved())
        return;
    GoToAdjacentPositionOfType(*problem->m_pCurrentChessboard, step);
    InvalidateMainWindow();
    // The current board is read from the problem again, because the step may have replaced it.
    ShowPositionInfo(*problem->m_pCurrentChessboard);
}

namespace {

// A long tool over the shown board's data, timed on the problem's clock as a solve is.
template <typename TRun>
void RunTimedDataTool(TRun&& run)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !problem->m_pCurrentChessboard || IsCurrentProblemBeingSolved())
        return;
    ResetProblemClock(problem->m_nNumber);
    SetProblemClockTimer(problem->m_nNumber, true);
    // Drops a pause request left from earlier, so that the tool starts as running.
    RecordPauseRequest(static_cast<int32_t>(problem->m_nNumber), false);
    // Set only around the run: this is how ShowToolBox knows which clock to stop while a box of
    // the tool is open.
    g_nTimedToolProblem = problem->m_nNumber;
    run(*problem->m_pCurrentChessboard);
    g_nTimedToolProblem = -1;
    SetProblemClockTimer(problem->m_nNumber, false);
    InvalidateMainWindow();
}

} // namespace

void VerifyPrecalculatedDataCommand(bool bPartial)
{
    RunTimedDataTool([bPartial](TChessboard& shown) { RunPrecalcVerificationCommand(shown, bPartial); });
}

void PrecalculateDataCommand()
{
    RunTimedDataTool([](TChessboard& shown) { RunPrecalcGenerationCommand(shown); });
}

// With bFromShownType the shown board is passed as the third argument and verification is on
// without a question. Otherwise that argument is null and the user decides; any answer but Yes
// surveys without verification.
void SurveyPrecalculatedDataCommand(bool bFromShownType)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !problem->m_pCurrentChessboard)
        return;
    bool bVerify = true;
    if (!bFromShownType)
        bVerify = ShowWindowMessageBox(Tr(L"Sprawdzić poprawność danych?\n\n(znacznie spowolni operację - w przypadku wykrycia błędów jako rezultat utworzone zostaną logi błędów)",
                                          L"Should correctness of data be verified?\n\n(it would slow down significantly - in case of error detection, error logs will be created)",
                                          L"Перевірити, чи правильні дані?\n\n(це значно уповільнить роботу - якщо будуть виявлені помилки, в результаті будуть створені журнали помилок)"),
                                       QuestionCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) == MESSAGE_BOX_ANSWER_YES;
    SurveyPrecalculatedData(*problem->m_pCurrentChessboard, bVerify, bFromShownType ? problem->m_pCurrentChessboard : nullptr);
    InvalidateMainWindow();
}

void PastePositionByIndexCommand()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !problem->m_pCurrentChessboard)
        return;
    // An empty text goes on too: the conversion refuses it like any other text without a number.
    const std::string text = GetClipboardText();
    // Shared by the three handlers below, so each kind of exception ends in the same message.
    const auto refuse = [] {
        ShowWindowMessageBox(Tr(L"Błąd wklejania danych ze schowka", L"Error pasting data from clipboard", L"Помилка вставлення даних з буфера"),
                             ErrorCaption(), MESSAGE_BOX_ICON_INFORMATION);
    };
    try {
        PastePositionByIndex(*problem->m_pCurrentChessboard, TrimSpaces(text));
    } catch (const std::exception&) {
        refuse(); // no number, or one out of range
    } catch (const std::string&) {
        refuse();
    } catch (const std::wstring&) {
        refuse();
    }
    InvalidateMainWindow();
}
