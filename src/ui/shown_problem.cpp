// The shown problem: which board the window shows, whether the problem differs from the file,
// reading and re-reading the problem file, and going to another problem.
#include "ui/main_window.h"
#include "ui/problem_search.h"
#include "ui/progress_area.h"
#include "ui/variant_clicks.h"
#include "ui/window_state.h"

#include "board/chess_exception.h"
#include "board/locks.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"
#include "problems/fen.h"
#include "problems/problem_collection.h"
#include "problems/problem_search.h"
#include "problems/problem_file.h"
#include "problems/variant.h"
#include "global_register/global_register.h"
#include "search/engine_control.h"
#include "solving/shown_board.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_window.h"
#include "tablebase/lichess_cache.h"

#include <algorithm>
#include <iterator>

namespace {

// The shown problem as it was last shown, opened or saved: what the user can change of it.
struct TSavedProblemState {
    int16_t m_shMoves = 0;      // (plies + 1) / 2
    int32_t m_nProblemType = -1; // -1 for a new problem: no problem has that type
    std::wstring m_sDescription;
    uint8_t m_cStartFields[64] = {};
    bool m_bSecondBoard = false; // the position a problem without stipulation has reached
    uint8_t m_cSecondFields[64] = {};
    std::set<std::wstring> m_setTags;
    TVariantMap m_mapVariants;
    TSortIndicationMap m_mapSortIndications;
    // Given back by the revert; the moves above stand for them in the comparison.
    uint16_t m_shPlies = 0;
    int16_t m_shSolvePlies = 0;
};

TSavedProblemState g_SavedProblemState;

// The position reached by a problem without stipulation; null for any other problem, or before
// a move was played. Under g_csDisplay.
const TChessboard* SecondBoardOf(const TChessProblem& problem)
{
    const TChessboard* current = problem.m_pCurrentChessboard;
    if (problem.m_cProblemType != PROBLEM_NO_STIPULATION || !current || current == problem.m_pStartChessboard)
        return nullptr;
    return current;
}

TSavedProblemState SavedStateOf(const TChessProblem& problem)
{
    TSavedProblemState state;
    state.m_shMoves = static_cast<int16_t>((problem.m_shPlies + 1) / 2);
    state.m_nProblemType = problem.m_cProblemType;
    state.m_sDescription = problem.m_sDescription;
    state.m_setTags = problem.m_setTags;
    state.m_mapVariants = problem.m_mapVariants;
    state.m_mapSortIndications = problem.m_mapSortIndications;
    state.m_shPlies = problem.m_shPlies;
    state.m_shSolvePlies = problem.m_shSolvePlies;
    // The boards are read under the display lock: a solve may replace and free the start board.
    CCriticalSectionGuard display(g_csDisplay);
    std::copy(std::begin(problem.m_pStartChessboard->m_cFields), std::end(problem.m_pStartChessboard->m_cFields),
              state.m_cStartFields);
    if (const TChessboard* second = SecondBoardOf(problem)) {
        state.m_bSecondBoard = true;
        std::copy(std::begin(second->m_cFields), std::end(second->m_cFields), state.m_cSecondFields);
    }
    return state;
}

// Problem 1: the two kings on e1 and e8, mate in two.
TChessProblem* CreateKingsOnlyProblem()
{
    auto* problem = new TChessProblem();
    problem->m_nNumber = 1;
    problem->SetMateMoves(2);
    TChessboard& board = *problem->m_pStartChessboard;
    std::fill(std::begin(board.m_cFields), std::end(board.m_cFields), 0);
    board.m_cFields[4] = FIGURE_WHITE | FIGURE_KING;
    board.m_cFields[60] = FIGURE_BLACK | FIGURE_KING;
    board.m_pProblem = problem;
    board.m_pPrevious = nullptr;
    board.m_shPliesLeft = board.m_shPliesAtRoot = problem->m_shPlies;
    board.TryRecountAndValidate(true);
    return problem;
}

} // namespace

std::wstring ErrorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ChessException& e) {
        return NarrowToWide(e.what());
    } catch (const std::string& text) {
        return NarrowToWide(text);
    } catch (const std::wstring& text) {
        return text;
    } catch (const char* text) {
        return NarrowToWide(text);
    } catch (const wchar_t* text) {
        return text ? std::wstring(text) : std::wstring();
    } catch (const std::exception& e) {
        return NarrowToWide(e.what());
    }
    return std::wstring();
}

namespace {

// bReplayMainVariant: an open shows the main variant when the settings ask for it; a reload only
// shows the first problem again.
void ShowFirstProblem(bool bReplayMainVariant)
{
    {
        // The progress callback reads the shown problem under the display lock.
        CCriticalSectionGuard display(g_csDisplay);
        g_itCurrentProblem = g_ProblemCollection.m_mapProblems.begin();
    }
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return;
    TChessboard* shown = problem->m_pCurrentChessboard ? problem->m_pCurrentChessboard : problem->m_pStartChessboard;
    ShowChessboard(shown, true, true);
    SnapshotCurrentProblem();
    // Opened later, a problem without stipulation sets no task: its position is only checked.
    const bool bCheckOnly = problem->GetProblemType() == PROBLEM_NO_STIPULATION && g_bStartupDone.load();
    const std::wstring error = ErrorText([problem, shown, bCheckOnly] {
        shown->m_pProblem = problem;
        if (bCheckOnly)
            shown->RecountAndValidate(true);
        else
            shown->PrepareTask(shown->m_shPliesAtRoot, true, nullptr);
    });
    if (bReplayMainVariant && error.empty() && g_ProgramOptions.ShowMainVariant)
        ReplayMainVariant(false, true, false, true);
}

} // namespace

void OnCurrentProblemBoardReplaced(TChessProblem* problem, uint8_t)
{
    // Called on the solving thread when the solve built a new start board, also from inside the
    // section in which the engine frees the old one: the window must not go on showing that.
    // Nothing here waits for the window's thread (the repaint is posted).
    {
        CCriticalSectionGuard display(g_csDisplay);
        if (!problem || problem != GetCurrentProblem())
            return;
        g_pDisplayedChessboard = problem->m_pStartChessboard;
    }
    // The preparation of the new start board may have left the engine's progress to the
    // console: the window reports it again.
    SetSearchProgressCallback(ReportSolvingProgress);
    InvalidateMainWindow();
}

TChessboard* GetShownBoard()
{
    CCriticalSectionGuard display(g_csDisplay);
    return g_pDisplayedChessboard;
}

bool CopyShownBoard(const TChessProblem& problem, TShownBoardCopy& out)
{
    CCriticalSectionGuard display(g_csDisplay);
    const TChessboard* board = g_pDisplayedChessboard;
    if (!board)
        return false;
    std::copy(std::begin(board->m_cFields), std::end(board->m_cFields), out.m_cFields);
    out.m_shPliesLeft = board->m_shPliesLeft;
    out.m_shPliesAtRoot = board->m_shPliesAtRoot;
    out.m_bStartBoard = board == problem.m_pStartChessboard;
    const auto redo = g_mapRedoLists.find(problem.m_nNumber);
    out.m_bRedoMoves = redo != g_mapRedoLists.end() && !redo->second.empty();
    return true;
}

std::atomic<TChessProblem*> g_pLastShownProblem{nullptr};
bool g_bShowPositionDetails = false;

void OnTablebaseAnswerArrived(const char* key, uint8_t status)
{
    // On the query thread: only a repaint is asked for, when the answer is the shown position's.
    if (status != 1 || !key)
        return;
    std::string shown;
    {
        CCriticalSectionGuard display(g_csDisplay);
        const TChessboard* board = g_pDisplayedChessboard;
        if (!board)
            return;
        char fen[FEN_BUFFER_SIZE];
        board->WriteFEN(fen, false, 0);
        shown = fen;
    }
    std::replace(shown.begin(), shown.end(), ' ', '_');
    std::string answered = key;
    const size_t last = answered.rfind('_');
    if (last != std::string::npos)
        answered.resize(last);
    if (shown.compare(0, answered.size(), answered) == 0)
        InvalidateMainWindow();
}

void ShowChessboardInWindow(TChessboard* board, bool, bool bNoRepaint)
{
    TChessboard* startBoard = nullptr;
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_pDisplayedChessboard = board;
        if (TChessProblem* problem = GetCurrentProblem()) {
            problem->m_pCurrentChessboard = board;
            problem->m_pfnShowBoardChange = OnCurrentProblemBoardReplaced;
            startBoard = problem->m_pStartChessboard;
        }
    }
    // The flag follows the problem shown, not the one whose solve was marked last.
    g_bSolveInProgress.store(IsCurrentProblemBeingSolved());
    // Another problem shown: the tablebase answers of the old one go (unless something is being
    // solved, which may read them), and those kept for the new start position are read.
    // Neither a variant's replay nor a browse with the number editor stays on the boards it
    // passes: they ask for no answers and change no cache.
    const bool bPassing = IsProblemNumberEditorOpen() || g_nVariantReplays.load() != 0;
    TChessProblem* boardProblem = board ? board->m_pProblem : nullptr;
    if (board && boardProblem != g_pLastShownProblem.load() && !bPassing) {
        g_pLastShownProblem = boardProblem;
        if (!boardProblem || !IsProblemBeingSolved(static_cast<int32_t>(boardProblem->m_nNumber), false)) {
            if (IsNoProblemBeingSolved())
                ClearLiChessCache();
            if (g_ProgramOptions.LichessLevels >= 0 && startBoard && CountLiChessMen(*startBoard) <= 7)
                LoadLiChessCacheFile(*startBoard);
        }
    }
    UpdateMenusAndButtons();
    if (!bNoRepaint) {
        if (board && !bPassing)
            StartTablebaseQuery(*board);
        InvalidateMainWindow();
    }
}

void StartTablebaseQuery(const TChessboard& board)
{
    try {
        StartLiChessQueryThread(board, OnTablebaseAnswerArrived);
    } catch (const std::exception&) {
        // No thread for the query: the window shows what it knows.
    }
}

bool g_bSavedStateIsNew = false;

void SnapshotCurrentProblem(bool bNew)
{
    TChessProblem* problem = GetCurrentProblem();
    if (bNew) {
        g_SavedProblemState = TSavedProblemState();
        g_SavedProblemState.m_sDescription = L"New Problem";
        g_bSavedStateIsNew = true;
        return;
    }
    if (!problem)
        return;
    g_SavedProblemState = SavedStateOf(*problem);
    g_bSavedStateIsNew = false;
}

void RenameSavedMainVariant(int languageId)
{
    RenameMainVariantForLanguage(g_SavedProblemState.m_mapVariants, languageId);
}

bool IsCurrentProblemModified()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return false;
    const TSavedProblemState& saved = g_SavedProblemState;
    const TSavedProblemState now = SavedStateOf(*problem);
    return now.m_shMoves != saved.m_shMoves || now.m_nProblemType != saved.m_nProblemType ||
           now.m_sDescription != saved.m_sDescription ||
           !std::equal(std::begin(now.m_cStartFields), std::end(now.m_cStartFields), saved.m_cStartFields) ||
           (now.m_bSecondBoard && (!saved.m_bSecondBoard || !std::equal(std::begin(now.m_cSecondFields),
                                                                        std::end(now.m_cSecondFields), saved.m_cSecondFields))) ||
           now.m_mapSortIndications != saved.m_mapSortIndications || !AreVariantsEqual(now.m_mapVariants, saved.m_mapVariants) ||
           now.m_setTags != saved.m_setTags;
}

bool RevertCurrentProblemChanges()
{
    // The saved state gives the description back.
    CloseDescriptionEditor(false, true);
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return false;
    if (g_bSavedStateIsNew) {
        const int32_t number = static_cast<int32_t>(problem->m_nNumber);
        // No solving thread may go on with the record freed here.
        if (IsProblemBeingSolved(number, false) || CountRunningSolvingThreads(number) > 0) {
            StopSolving();
            PumpMessagesUntil([number] { return CountRunningSolvingThreads(number) == 0; });
            SetProblemSolving(false, number);
        }
        RemoveFromProblemHistory(number);
        {
            CCriticalSectionGuard display(g_csDisplay);
            CCriticalSectionGuard guard(g_csProblemCollection);
            g_pDisplayedChessboard = nullptr;
            if (g_pLastShownProblem.load() == problem)
                g_pLastShownProblem = nullptr;
            g_ProblemCollection.m_mapProblems.erase(number);
            g_mapRedoLists.erase(number);
            g_itCurrentProblem = g_ProblemCollection.m_mapProblems.empty() ? g_ProblemCollection.m_mapProblems.end()
                                                                           : std::prev(g_ProblemCollection.m_mapProblems.end());
        }
        delete problem;
        g_bSavedStateIsNew = false;
        ClearEditUndoStacks();
        TChessProblem* shown = GetCurrentProblem();
        if (!shown)
            return true;
        if (shown->m_pCurrentChessboard) {
            ShowChessboard(shown->m_pCurrentChessboard, true, true);
        } else {
            ShowChessboard(shown->m_pStartChessboard, true, true);
            ErrorText([shown] {
                TChessboard& board = *shown->m_pStartChessboard;
                board.m_pProblem = shown;
                board.PrepareTask(board.m_shPliesAtRoot, true, nullptr);
            });
        }
        SnapshotCurrentProblem(false);
        AddToProblemHistory(static_cast<int32_t>(shown->m_nNumber));
        if (g_bProgressAreaEnlarged)
            ToggleProgressAreaSize(false);
        return true;
    }
    const TSavedProblemState& state = g_SavedProblemState;
    if (GetShownBoard() != problem->m_pStartChessboard)
        ShowChessboard(problem->m_pStartChessboard, true, true);
    {
        CCriticalSectionGuard display(g_csDisplay);
        problem->m_cProblemType = static_cast<uint8_t>(state.m_nProblemType);
        problem->m_shPlies = state.m_shPlies;
        problem->m_shSolvePlies = state.m_shSolvePlies;
        problem->m_sDescription = state.m_sDescription;
        problem->m_setTags = state.m_setTags;
        problem->m_mapVariants = state.m_mapVariants;
        problem->m_mapSortIndications = state.m_mapSortIndications;
        TChessboard& board = *problem->m_pStartChessboard;
        std::copy(std::begin(state.m_cStartFields), std::end(state.m_cStartFields), board.m_cFields);
        board.m_pProblem = problem;
        board.m_shPliesLeft = board.m_shPliesAtRoot = problem->m_shPlies;
    }
    problem->m_pStartChessboard->TryRecountAndValidate(true);
    return false;
}

int GetLastProblemNumber()
{
    const auto& problems = g_ProblemCollection.m_mapProblems;
    return problems.empty() ? -1 : problems.rbegin()->first;
}

void AppendUsageHint(std::wstring& text)
{
    if (g_ProblemCollection.m_mapProblems.size() < 10)
        text += Tr(L"\nPrzykładowe kompozycje są w pliku sample_problems.cp (Ctrl+O lub z menu: Plik->Otwórz plik...)",
                   L"\nYou can find sample compositions in file sample_problems.cp (Ctrl+O or from menu: File->Open file...)",
                   L"\nПриклади композицій є у файлі sample_problems.cp (Ctrl+O або з меню: Файл->Відкрити файл...)");
    else
        text += Tr(L"\nZawartość pliku można przeszukać przez Ctrl+F lub z menu: Problem -> Znajdź problem",
                   L"\nYou can search the contents of the file using Ctrl+F or from menu: Problem -> Find problem",
                   L"\nВміст файлу можна шукати через Ctrl+F або з меню: Проблема -> Знайти проблему");
}

namespace {

// Makes the collection the open one (the old problems are deleted) and shows its first problem.
void InstallCollection(TChessProblemCollection&& collection, const std::wstring& path, bool bReplayMainVariant)
{
    {
        CCriticalSectionGuard display(g_csDisplay);
        CCriticalSectionGuard guard(g_csProblemCollection);
        g_pDisplayedChessboard = nullptr;
        g_pLastShownProblem = nullptr; // a new record may take the address of a freed one
        g_ProblemCollection.StopWatchingFile();
        g_ProblemCollection.Clear();
        g_ProblemCollection = std::move(collection);
        g_mapRedoLists.clear();
        g_vProblemHistory.clear();
        g_nProblemHistoryCursor = -1;
        // The results of a search name problems of the collection that goes; its text was
        // meant for that collection too.
        g_ProblemSearchResults.Clear();
        g_bFindDialogSearchMade = false;
        g_FindDialogCriteria.m_sText.clear();
        ClearEditUndoStacks();
        g_itCurrentProblem = g_ProblemCollection.m_mapProblems.end();
        // A file without problems gives no name either: the kings-only problem stands in, and a
        // save asks where it goes.
        if (!path.empty() && !g_ProblemCollection.m_mapProblems.empty()) {
            g_ProblemCollection.SetFilePath(path);
            g_ProblemCollection.StartWatchingFile();
        } else {
            g_ProblemCollection.m_sFilePath.clear();
        }
        if (g_ProblemCollection.m_mapProblems.empty())
            g_ProblemCollection.m_mapProblems[1] = CreateKingsOnlyProblem();
        RecollectAllTags();
    }
    // A click on a mark of the new file repeats none made on the old one.
    ResetVariantChoice();
    ShowFirstProblem(bReplayMainVariant);
    if (TChessProblem* problem = GetCurrentProblem())
        AddToProblemHistory(static_cast<int32_t>(problem->m_nNumber));
}

} // namespace

std::vector<int32_t> g_vProblemHistory;
int32_t g_nProblemHistoryCursor = -1;

void AddToProblemHistory(int32_t number)
{
    if (g_nProblemHistoryCursor + 1 < static_cast<int32_t>(g_vProblemHistory.size()))
        g_vProblemHistory.resize(static_cast<size_t>(g_nProblemHistoryCursor + 1));
    g_vProblemHistory.push_back(number);
    g_nProblemHistoryCursor = static_cast<int32_t>(g_vProblemHistory.size()) - 1;
}

void RemoveFromProblemHistory(int32_t number)
{
    for (size_t i = g_vProblemHistory.size(); i-- > 0;) {
        if (g_vProblemHistory[i] != number)
            continue;
        g_vProblemHistory.erase(g_vProblemHistory.begin() + static_cast<std::ptrdiff_t>(i));
        if (static_cast<int32_t>(i) <= g_nProblemHistoryCursor)
            --g_nProblemHistoryCursor;
    }
}

void GoBackInProblemHistory()
{
    if (g_nProblemHistoryCursor <= 0)
        return;
    GoToProblem(g_vProblemHistory[static_cast<size_t>(--g_nProblemHistoryCursor)], true, false);
}

void GoForwardInProblemHistory()
{
    if (g_nProblemHistoryCursor + 1 >= static_cast<int32_t>(g_vProblemHistory.size()))
        return;
    GoToProblem(g_vProblemHistory[static_cast<size_t>(++g_nProblemHistoryCursor)], true, false);
}

std::wstring GetDefaultProblemFilePath()
{
    return NarrowToWide(GetUserDataFolder()) + L"/myChessProblems.cp";
}

std::wstring GetSampleProblemFilePath()
{
    return NarrowToWide(GetProgramDataFile("sample_problems.cp"));
}

bool AskToStopAllSolvingAndWait()
{
    const auto solving = [] {
        return !IsNoProblemBeingSolved() || g_bRegressionRequested.load() || g_bRegressionThreadActive.load() ||
               CountRunningSolvingThreads(-1) > 0;
    };
    if (solving()) {
        if (ShowWindowMessageBox(Tr(L"Wszystkie trwające wątki szukania mata zostaną zatrzymane.\nCzy chcesz kontynuować?",
                                    L"All pending threads of mate search will be stopped.\nDo you want to continue?",
                                    L"Усі потоки пошуку мату буде зупинено.\nБажаєте продовжити?"),
                                 QuestionCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) != MESSAGE_BOX_ANSWER_YES)
            return false;
        g_bRegressionRequested = false;
        StopAllSolving();
        PumpMessagesUntil([&solving] { return !solving(); }, 100);
    }
    return true;
}

// What the reader changed to keep every problem, a line each; empty for nothing.
static std::wstring ReadNotesText(const TChessProblemCollection& collection)
{
    std::wstring text;
    for (const std::string& note : collection.m_vReadNotes)
        text += (text.empty() ? L"" : L"\n") + NarrowToWide(note);
    return text;
}

bool OpenProblemFile(const std::wstring& givenPath, bool bCreateIfMissing, bool bNewFile)
{
    // Every solve and a regression test end first: the problems they read are freed here.
    if (!AskToStopAllSolvingAndWait())
        return false;
    if (AskToSaveProblemChanges(false, true) != 0)
        return false;
    std::wstring path = givenPath;
    if (path.empty())
        path = bNewFile ? ShowSaveFileDialog(L"cp") : ShowOpenFileDialog(L"cp");
    if (path.empty())
        return false;
    // Whether the new file was written or its replacement declined, the file at the path opens.
    if (bNewFile)
        ErrorText([&path] { CreateSampleProblemFile(path, 1); });
    SetProblemFileWindowTitle(std::wstring());
    SetStatusText(Tr(L"Otwieranie pliku...", L"Opening file...", L"Відкриття файлу..."));
    DrawProgressAreaNow();
    TChessProblemCollection collection;
    const std::wstring error = ErrorText([&] { ReadProblemFile(path, collection, bCreateIfMissing); });
    return InstallProblemFile(path, std::move(collection), error);
}

std::wstring GetOpenedFileStatusText(size_t count)
{
    std::wstring status = Tr(L"Otwarty plik zawiera ", L"The opened file contains ", L"Відкритий файл містить ") +
                          std::to_wstring(count) + Tr(L" problem(y) szachowe", L" chess problem(s)", L" шахових проблем");
    AppendUsageHint(status);
    return status;
}

bool InstallProblemFile(const std::wstring& path, TChessProblemCollection&& collection, const std::wstring& error)
{
    if (!error.empty()) {
        // Only a file read whole replaces the open collection, which therefore stays. At start,
        // with none open yet, the kings-only problem stands in, with no file name, so that no
        // save goes over the file that failed.
        collection.Clear();
        if (g_bStartupDone.load(std::memory_order_relaxed) && !g_ProblemCollection.m_mapProblems.empty()) {
            RecollectAllTags();
            ShowWindowMessageBox(error, L"An error occurred", MESSAGE_BOX_ICON_WARNING);
            SetStatusText(Tr(L"Błąd otwierania pliku", L"Error opening file", L"Помилка відкриття файлу"));
            SetProblemFileWindowTitle(g_ProblemCollection.m_sFilePath);
            UpdateMenusAndButtons();
            InvalidateMainWindow();
            return false;
        }
    } else {
        // No solve may go on with a problem that the new file frees.
        StopAllSolvingAndWait();
    }
    const std::wstring notes = ReadNotesText(collection);
    const bool bKingsOnly = collection.m_mapProblems.empty();
    InstallCollection(std::move(collection), error.empty() ? path : std::wstring(), true);
    SetProblemFileWindowTitle(g_ProblemCollection.m_sFilePath);
    // The start-up's error box is captioned in English whatever the language.
    if (!error.empty())
        ShowWindowMessageBox(error + (notes.empty() ? L"" : L"\n\n" + notes),
                             g_bStartupDone.load(std::memory_order_relaxed) ? ErrorOccurredCaption() : L"An error occurred",
                             MESSAGE_BOX_ICON_WARNING);
    else if (!notes.empty())
        ShowWindowMessageBox(notes, InformationCaption(), MESSAGE_BOX_ICON_WARNING);
    const size_t count = g_ProblemCollection.m_mapProblems.size();
    // Start-up counts the problems in words of its own.
    if (g_bStartupDone.load(std::memory_order_relaxed)) {
        SetStatusText(GetOpenedFileStatusText(count));
    } else {
        const bool bSecondInstanceLine = g_ProgramOptions.WarnAboutSecondInstanceOfProgram == 1 && g_bSecondInstance;
        std::wstring status;
        if (bSecondInstanceLine)
            status += L"WARNING: This is not the first instance of the program running.\n";
        status += Tr(L"Liczba problemów w tym pliku: ", L"Number of chess problems in this file: ",
                     L"Кількість проблем у цьому файлі: ") +
                  std::to_wstring(count);
        AppendUsageHint(status);
        SetStatusText(status);
    }
    // The first solve validates the start position shown after start-up and that of the
    // kings-only problem; another file leaves the mode as the user had it.
    if (bKingsOnly || !g_bStartupDone.load(std::memory_order_relaxed))
        g_bPositionAccepted = false;
    UpdateMenusAndButtons();
    InvalidateMainWindow();
    return error.empty();
}

void ReloadProblemFile()
{
    const std::wstring path = g_ProblemCollection.m_sFilePath;
    if (path.empty())
        return;
    // Offered only while nothing is solved (CheckProblemFileChange): the old problems can go.
    SetStatusText(Tr(L"Otwieranie pliku...", L"Opening file...", L"Відкриття файлу..."));
    InvalidateMainWindow();
    TChessProblemCollection collection;
    std::wstring error = ErrorText([&] { ReadProblemFile(path, collection, false); });
    if (error.empty() && collection.m_mapProblems.empty())
        error = Tr(L"Plik nie może być pusty.", L"File cannot be empty.", L"Файл не може бути порожнім.");
    if (!error.empty()) {
        // The old problems stay; the shown one counts as changed, so that it can still be saved.
        collection.Clear();
        g_SavedProblemState.m_sDescription += L' ';
        UpdateMenusAndButtons();
        ShowWindowMessageBox(error, ErrorOccurredCaption(), MESSAGE_BOX_ICON_WARNING);
        SetStatusText(std::wstring());
        InvalidateMainWindow();
        return;
    }
    const std::wstring notes = ReadNotesText(collection);
    InstallCollection(std::move(collection), path, false);
    if (!notes.empty())
        ShowWindowMessageBox(notes, InformationCaption(), MESSAGE_BOX_ICON_WARNING);
    const size_t count = g_ProblemCollection.m_mapProblems.size();
    SetStatusText(GetOpenedFileStatusText(count));
    UpdateMenusAndButtons();
    InvalidateMainWindow();
}

void CheckProblemFileChange()
{
    // Not while a solve, a move animation or a regression test works on the collection.
    if (IsAnyProblemBeingSolved() || CountRunningSolvingThreads(-1) > 0 || g_nMoveAnimations.load() > 0 ||
        g_bRegressionRequested.load() || g_bRegressionThreadActive.load())
        return;
    if (g_ProblemCollection.m_hChangeNotification == INVALID_CHANGE_NOTIFICATION)
        return;
    if (!g_ProblemCollection.PollFileChange())
        return;
    const std::wstring head = Tr(L"Otwarty plik został zmieniony przez inną aplikację.\n\nZaleca się ponowne otwarcie pliku (zamknięcie i otwarcie go ponownie)\n\n",
                                 L"The opened file has been changed by an external application.\n\nIt is strongly recommended to reopen it (close and open it again)\n\n",
                                 L"Відкритий файл було змінено іншою програмою.\n\nНаполегливо рекомендується відкрити його знову (закрити й відкрити)\n\n");
    if (IsCurrentProblemModified()) {
        ShowWindowMessageBox(head + Tr(L"Wszystkie niezapisane zmiany zostaną utracone.\nJeśli chcesz je zachować, zapisz je do innego pliku (Plik... Zapisz jako).",
                                       L"Any unsaved changes will be lost.\nIf you want to save them, it is recommended to save to another file (File... Save As).",
                                       L"Усі незбережені зміни буде втрачено.\nЯкщо хочете їх зберегти, збережіть в інший файл (Файл... Зберегти як)."),
                             InformationCaption(), MESSAGE_BOX_ICON_WARNING);
        return;
    }
    if (ShowWindowMessageBox(head + Tr(L"Czy chcesz ponownie wczytać plik?", L"Do you want to reload the file?",
                                       L"Бажаєте перечитати файл?"),
                             QuestionCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) == MESSAGE_BOX_ANSWER_YES)
        ReloadProblemFile();
}

namespace {

// Set while a navigation runs: message boxes pump events, and a key press arriving meanwhile
// must not start a second one.
CCriticalSection g_csNavigation(2000);
bool g_bNavigating = false;

class TNavigationGuard {
public:
    TNavigationGuard()
    {
        CCriticalSectionGuard guard(g_csNavigation);
        if (g_bNavigating)
            return;
        g_bNavigating = m_bOwner = true;
    }
    ~TNavigationGuard()
    {
        if (!m_bOwner)
            return;
        CCriticalSectionGuard guard(g_csNavigation);
        g_bNavigating = false;
    }
    TNavigationGuard(const TNavigationGuard&) = delete;
    TNavigationGuard& operator=(const TNavigationGuard&) = delete;
    bool Owns() const { return m_bOwner; }

private:
    bool m_bOwner = false;
};

// The solve question of a navigation away from a problem being solved: 0 the solve was stopped
// (or none runs), 1 it goes on, -1 Cancel.
int AskToStopSolvingForNavigation(bool bAskWithNumberEditor)
{
    if (!IsCurrentProblemBeingSolved())
        return 0;
    if (!bAskWithNumberEditor && IsProblemNumberEditorOpen())
        return 1;
    const int answer = ShowWindowMessageBox(
        Tr(L"Trwa szukanie mata. Czy chcesz zatrzymać to zadanie?", L"Search for mate pending. Do you want to stop this task?",
           L"Триває пошук мату. Бажаєте зупинити це завдання?"),
        Tr(L"Nawigacja między problemami", L"Navigation between problems", L"Навігація між проблемами"),
        MESSAGE_BOX_YES_NO_CANCEL | MESSAGE_BOX_ICON_QUESTION);
    if (answer == MESSAGE_BOX_ANSWER_YES) {
        StopSolving();
        return 0;
    }
    return answer == MESSAGE_BOX_ANSWER_NO ? 1 : -1;
}

// The problem left behind gives its temporary data back, unless its solve goes on; a solve
// just stopped ends its threads first, which read that data.
void ReleaseTemporaryData(int solve)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || solve != 0)
        return;
    const int32_t number = static_cast<int32_t>(problem->m_nNumber);
    PumpMessagesUntil([number] { return CountRunningSolvingThreads(number) == 0; });
    SetStatusText(Tr(L"Usuwanie danych tymczasowych z pamięci...", L"Removing temporary data from memory...",
                     L"Видалення тимчасових даних з пам'яті..."));
    DrawProgressAreaNow();
    problem->Solving().m_TemporaryRegister.Clear(0, false);
    problem->ClearAnalysedPositions();
    if (IsNoProblemBeingSolved() && g_pGlobalRegisterContainer) {
        CCriticalSectionGuard display(g_csDisplay);
        g_pGlobalRegisterContainer->Unload(false);
    }
}

void WaitForBoardMove()
{
    PumpMessagesUntil([] { return !g_bBoardMoveInProgress.load(); }, 1);
    g_cMainLineReplayState = 0;
}

// The kings on e1 and e8, mate in two, numbered after the highest number of the file.
TChessProblem* CreateKingsOnlyProblemNumbered(uint32_t number)
{
    TChessProblem* problem = CreateKingsOnlyProblem();
    problem->m_nNumber = number;
    return problem;
}

// Makes the collection entry the shown problem and shows its board; the main variant's replay
// clears the status text with bClearStatus.
void MakeProblemShown(TProblemMap::iterator target)
{
    CCriticalSectionGuard display(g_csDisplay);
    g_itCurrentProblem = target;
}

void ShowProblemAt(TProblemMap::iterator target, bool bClearStatus)
{
    TChessProblem* problem = target->second;
    TChessboard* board;
    {
        // A background solve sets the problem's current board under this lock.
        CCriticalSectionGuard display(g_csDisplay);
        g_itCurrentProblem = target;
        board = problem->m_pCurrentChessboard ? problem->m_pCurrentChessboard : problem->m_pStartChessboard;
    }
    g_cDragSourceField = -1;
    g_cHighlightedField = -1;
    ShowChessboard(board, true, true);
    if (board == problem->m_pStartChessboard && problem->GetProblemType() != PROBLEM_NO_STIPULATION && !IsCurrentProblemBeingSolved())
        ErrorText([problem] {
            TChessboard& start = *problem->m_pStartChessboard;
            start.m_pProblem = problem;
            start.PrepareTask(start.m_shPliesAtRoot, true, nullptr);
        });
    if (g_ProgramOptions.ShowMainVariant && board->TryRecountAndValidate(false))
        ReplayMainVariant(false, true, false, bClearStatus);
}

// The problem becomes the shown one: the status note a search prepared is shown, and the line
// played by hand on it starts anew.
void EnterProblem(TChessProblem* problem)
{
    SetStatusText(g_sPendingStatusText);
    problem->m_pLineStartChessboard = nullptr;
}

// The editors that belong to the problem left behind.
void CloseProblemEditors()
{
    CloseProblemNumberEditor();
    if (IsTagEditorOpen())
        CloseTagEditor();
    if (IsVariantEditorOpen())
        CloseVariantEditor();
}

void InsertAndShowNewProblem(TChessProblem* problem, bool bAddToHistory)
{
    TProblemMap::iterator target;
    {
        CCriticalSectionGuard guard(g_csProblemCollection);
        target = g_ProblemCollection.m_mapProblems.emplace(static_cast<int32_t>(problem->m_nNumber), problem).first;
    }
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_itCurrentProblem = target;
    }
    if (bAddToHistory)
        AddToProblemHistory(static_cast<int32_t>(problem->m_nNumber));
    ShowChessboard(problem->m_pStartChessboard, true, true);
    g_bPositionAccepted = false;
    SnapshotCurrentProblem(true);
    ClearEditUndoStacks();
}

} // namespace

namespace {

// The note a search prepared is for this navigation only, also when it ends early.
struct TPendingStatusTextGuard {
    TPendingStatusTextGuard() = default;
    TPendingStatusTextGuard(const TPendingStatusTextGuard&) = delete;
    TPendingStatusTextGuard& operator=(const TPendingStatusTextGuard&) = delete;
    ~TPendingStatusTextGuard() { g_sPendingStatusText.clear(); }
};

} // namespace

void GoToProblem(int32_t nTarget, bool bByNumber, bool bAddToHistory, bool bClearStatus)
{
    TNavigationGuard navigation;
    if (!navigation.Owns())
        return;
    TPendingStatusTextGuard pending;
    CloseDescriptionEditor(false);
    CloseCommentEditor(false);
    g_bShowPositionDetails = false;
    const int solve = AskToStopSolvingForNavigation(false);
    if (solve < 0)
        return;
    if (solve == 0) {
        ReleaseTemporaryData(solve);
        SetStatusText(g_sPendingStatusText);
    }
    // An answer that keeps the window on the problem keeps its position being set up, unchecked.
    const bool bWasAccepted = g_bPositionAccepted;
    const auto stay = [bWasAccepted] {
        if (bWasAccepted)
            return;
        g_bPositionAccepted = false;
        UpdateMenusAndButtons();
        InvalidateMainWindow();
    };
    g_bPositionAccepted = true;
    if (const int8_t answer = AskToSaveProblemChanges(solve == 1); answer != 0) {
        if (answer > 0)
            stay();
        return;
    }
    WaitForBoardMove();
    TProblemMap& problems = g_ProblemCollection.m_mapProblems;
    if (problems.empty())
        return;
    if (bByNumber) {
        const auto target = problems.find(nTarget);
        if (target != problems.end() && target != g_itCurrentProblem) {
            // The problem is entered (history, undo stacks, saved state) before it is shown.
            MakeProblemShown(target);
            if (bAddToHistory)
                AddToProblemHistory(nTarget);
            ClearEditUndoStacks();
            UpdateMenusAndButtons();
            EnterProblem(target->second);
            SnapshotCurrentProblem(false);
            ShowProblemAt(target, bClearStatus);
        } else if (target != problems.end()) {
            ShowProblemAt(target, bClearStatus);
        }
    } else {
        CloseProblemEditors();
        if (nTarget < 0) {
            auto target = g_itCurrentProblem;
            if (target == problems.begin() || target == problems.end())
                target = std::prev(problems.end());
            else
                --target;
            MakeProblemShown(target);
            EnterProblem(target->second);
            SnapshotCurrentProblem(false);
            if (bAddToHistory)
                AddToProblemHistory(target->first);
            ClearEditUndoStacks();
            UpdateMenusAndButtons();
            ShowProblemAt(target, bClearStatus);
        } else if (g_itCurrentProblem != problems.end()) {
            const auto target = std::next(g_itCurrentProblem);
            if (target != problems.end()) {
                MakeProblemShown(target);
                if (bAddToHistory)
                    AddToProblemHistory(target->first);
                ClearEditUndoStacks();
                UpdateMenusAndButtons();
                EnterProblem(target->second);
                SnapshotCurrentProblem(false);
                ShowProblemAt(target, bClearStatus);
            } else {
                SetStatusText(g_sPendingStatusText);
                if (ShowWindowMessageBox(Tr(L"To jest ostatni problem.\nCzy chcesz utworzyć nowy?",
                                            L"This is the last problem.\nDo you want to create a new one?",
                                            L"Це остання проблема.\nБажаєте створити нову?"),
                                         QuestionCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) == MESSAGE_BOX_ANSWER_YES)
                    InsertAndShowNewProblem(CreateKingsOnlyProblemNumbered(g_itCurrentProblem->second->m_nNumber + 1), bAddToHistory);
                else
                    stay();
                // The new problem, or the last one again, is shown as every problem navigated to.
                ShowProblemAt(g_itCurrentProblem, bClearStatus);
            }
        }
    }
    UpdateMenusAndButtons();
    ToggleProgressAreaSize(false);
    InvalidateMainWindow();
    ResetVariantChoice();
}

void CreateNewProblem()
{
    TNavigationGuard navigation;
    if (!navigation.Owns())
        return;
    TPendingStatusTextGuard pending;
    CloseDescriptionEditor(false);
    CloseCommentEditor(false);
    const int solve = AskToStopSolvingForNavigation(true);
    if (solve < 0)
        return;
    // A solve kept running keeps its status text.
    if (solve == 0) {
        ReleaseTemporaryData(solve);
        SetStatusText(std::wstring());
    }
    // No on a new problem discards it and shows another; the new problem asked for still comes,
    // or the window would stay on a saved problem the user takes for a new one.
    if (AskToSaveProblemChanges(solve == 1) == 1)
        return;
    const uint32_t number = static_cast<uint32_t>(std::max(GetLastProblemNumber(), 0) + 1);
    TChessProblem* problem = CreateKingsOnlyProblemNumbered(number);
    WaitForBoardMove();
    InsertAndShowNewProblem(problem, true);
    // The answers kept for the old problem go; those kept for the new start position come.
    if (IsNoProblemBeingSolved())
        ClearLiChessCache();
    if (CountLiChessMen(*problem->m_pStartChessboard) <= 7)
        LoadLiChessCacheFile(*problem->m_pStartChessboard);
    UpdateMenusAndButtons();
    ToggleProgressAreaSize(false);
    InvalidateMainWindow();
    ResetVariantChoice();
}
