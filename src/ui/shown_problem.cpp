// The shown problem: which board the window shows, whether the problem differs from the file,
// reading and re-reading the problem file, and going to another problem.
#include "ui/main_window.h"
#include "ui/progress_area.h"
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
#include "problems/problem_file.h"
#include "search/engine_control.h"
#include "solving/shown_board.h"
#include "tablebase/lichess_cache.h"

#include <algorithm>
#include <iterator>

namespace {

uint32_t g_nSnapshotNumber = 0;
std::string g_sSnapshotText; // the shown problem as it was saved

std::string FormatOneProblem(TChessProblem* problem)
{
    std::map<int32_t, TChessProblem*> one{{static_cast<int32_t>(problem->m_nNumber), problem}};
    // The text is read from the start board, which a solve may replace and free meanwhile.
    CCriticalSectionGuard display(g_csDisplay);
    try {
        return FormatProblemFileText(one, true);
    } catch (...) {
        return std::string();
    }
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

void ShowFirstProblem()
{
    {
        // The progress callback reads the shown problem under the display lock.
        CCriticalSectionGuard display(g_csDisplay);
        g_itCurrentProblem = g_ProblemCollection.m_mapProblems.begin();
    }
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return;
    ShowChessboard(problem->m_pStartChessboard, true, true);
    SnapshotCurrentProblem();
    const std::wstring error = ErrorText([problem] {
        TChessboard& board = *problem->m_pStartChessboard;
        board.m_pProblem = problem;
        board.PrepareTask(board.m_shPliesAtRoot, true, nullptr);
    });
    if (error.empty() && g_ProgramOptions.ShowMainVariant)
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
    SetSearchProgressCallback(ReportSolvingProgress);
    InvalidateMainWindow();
}

TChessboard* GetShownBoard()
{
    CCriticalSectionGuard display(g_csDisplay);
    return g_pDisplayedChessboard;
}

bool CopyShownBoard(const TChessProblem& problem, TShownBoardCopy& out, bool bWithLine)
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
    out.m_vPlayedMoves.clear();
    if (bWithLine) {
        for (const TChessboard* b = board; b && b != problem.m_pStartChessboard && b->m_pPrevious; b = b->m_pPrevious) {
            char text[16] = {};
            b->FormatLastMoveShort(text);
            out.m_vPlayedMoves.emplace_back(b->m_shPliesAtRoot - b->m_shPliesLeft, text);
        }
        std::reverse(out.m_vPlayedMoves.begin(), out.m_vPlayedMoves.end());
    }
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
    TChessProblem* shownProblem = nullptr;
    TChessboard* startBoard = nullptr;
    {
        CCriticalSectionGuard display(g_csDisplay);
        g_pDisplayedChessboard = board;
        if (TChessProblem* problem = GetCurrentProblem()) {
            problem->m_pCurrentChessboard = board;
            problem->m_pfnShowBoardChange = OnCurrentProblemBoardReplaced;
            shownProblem = problem;
            startBoard = problem->m_pStartChessboard;
        }
    }
    // Another problem shown: the tablebase answers of the old one go (unless something is being
    // solved, which may read them), and those kept for the new start position are read.
    const bool bEditorOpen = IsProblemNumberEditorOpen();
    // The board shown is the current problem's (its start board may not point to it yet).
    if (board && shownProblem && shownProblem != g_pLastShownProblem.load() && !bEditorOpen) {
        g_pLastShownProblem = shownProblem;
        if (!IsProblemBeingSolved(static_cast<int32_t>(shownProblem->m_nNumber), false)) {
            if (IsNoProblemBeingSolved())
                ClearLiChessCache();
            if (g_ProgramOptions.LichessLevels >= 0 && startBoard && CountLiChessMen(*startBoard) <= 7)
                LoadLiChessCacheFile(*startBoard);
        }
    }
    UpdateMenusAndButtons();
    if (!bNoRepaint) {
        if (board && !bEditorOpen) {
            try {
                StartLiChessQueryThread(*board, OnTablebaseAnswerArrived);
            } catch (const std::exception&) {
                // No thread for the query: the window shows what it knows.
            }
        }
        InvalidateMainWindow();
    }
}

void SnapshotCurrentProblem()
{
    TChessProblem* problem = GetCurrentProblem();
    g_nSnapshotNumber = problem ? problem->m_nNumber : 0;
    g_sSnapshotText = problem ? FormatOneProblem(problem) : std::string();
}

bool IsCurrentProblemModified()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return false;
    return problem->m_nNumber != g_nSnapshotNumber || FormatOneProblem(problem) != g_sSnapshotText;
}

bool SaveChangesToFile()
{
    const std::wstring failure = Tr(L"Błąd zapisu do pliku", L"Error saving to file", L"Помилка запису у файл");
    // STAND-IN: the real save asks first when the position exists in the file already and
    // takes the save-as path for a collection without a file.
    if (g_ProblemCollection.m_sFilePath.empty()) {
        ShowWindowMessageBox(failure, ErrorCaption(), MESSAGE_BOX_ICON_WARNING);
        return false;
    }
    const std::wstring error = ErrorText([] {
        g_ProblemCollection.StopWatchingFile();
        WriteProblemFile(g_ProblemCollection.m_sFilePath);
    });
    g_ProblemCollection.StartWatchingFile();
    if (!error.empty()) {
        // The writer's text names the file and the reason.
        ShowWindowMessageBox(failure + L"\n" + error, ErrorCaption(), MESSAGE_BOX_ICON_WARNING);
        return false;
    }
    SnapshotCurrentProblem();
    UpdateMenusAndButtons();
    InvalidateMainWindow();
    return true;
}

void AppendUsageHint(std::wstring& text)
{
    if (g_ProblemCollection.m_mapProblems.size() < 10)
        text += Tr(L"\nPrzykładowe kompozycje są w pliku sample_problems.cp (z menu: Plik->Otwórz przykładowe kompozycje)",
                   L"\nYou can find sample compositions in file sample_problems.cp (from menu: File->Open sample compositions)",
                   L"\nПриклади композицій є у файлі sample_problems.cp (з меню: Файл->Відкрити приклади композицій)");
    else
        text += Tr(L"\nZawartość pliku można przeszukać przez Ctrl+F lub z menu: Problem -> Znajdź problem",
                   L"\nYou can search the contents of the file using Ctrl+F or from menu: Problem -> Find problem",
                   L"\nВміст файлу можна шукати через Ctrl+F або з меню: Проблема -> Знайти проблему");
}

namespace {

// Makes the collection the open one (the old problems are deleted) and shows its first problem.
void InstallCollection(TChessProblemCollection&& collection, const std::wstring& path)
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
        g_itCurrentProblem = g_ProblemCollection.m_mapProblems.end();
        if (!path.empty()) {
            g_ProblemCollection.SetFilePath(path);
            g_ProblemCollection.StartWatchingFile();
        } else {
            g_ProblemCollection.m_sFilePath.clear();
        }
        if (g_ProblemCollection.m_mapProblems.empty())
            g_ProblemCollection.m_mapProblems[1] = CreateKingsOnlyProblem();
        RecollectAllTags();
    }
    ShowFirstProblem();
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

bool OpenProblemFile(const std::wstring& path, bool bCreateIfMissing)
{
    TChessProblemCollection collection;
    const std::wstring error = ErrorText([&] { ReadProblemFile(path, collection, bCreateIfMissing); });
    if (!error.empty()) {
        // Only a file read whole replaces the open collection, which therefore stays. At start,
        // with none open yet, the kings-only problem stands in, with no file name, so that no
        // save goes over the file that failed.
        collection.Clear();
        if (g_bStartupDone.load(std::memory_order_relaxed) && !g_ProblemCollection.m_mapProblems.empty()) {
            RecollectAllTags();
            ShowWindowMessageBox(error, L"An error occurred", MESSAGE_BOX_ICON_WARNING);
            SetStatusText(Tr(L"Błąd otwierania pliku", L"Error opening file", L"Помилка відкриття файлу"));
            UpdateMenusAndButtons();
            InvalidateMainWindow();
            return false;
        }
    } else {
        // No solve may go on with a problem that the new file frees.
        StopAllSolvingAndWait();
    }
    InstallCollection(std::move(collection), error.empty() ? path : std::wstring());
    if (!error.empty())
        ShowWindowMessageBox(error, ErrorOccurredCaption(), MESSAGE_BOX_ICON_WARNING);
    const bool bSecondInstanceLine = g_ProgramOptions.WarnAboutSecondInstanceOfProgram == 1 && g_bSecondInstance;
    const size_t count = g_ProblemCollection.m_mapProblems.size();
    SetLocalizedStatusText([bSecondInstanceLine, count] {
        std::wstring status;
        if (bSecondInstanceLine)
            status += L"WARNING: This is not the first instance of the program running.\n";
        status += Tr(L"Liczba problemów w tym pliku: ", L"Number of chess problems in this file: ",
                     L"Кількість проблем у цьому файлі: ") +
                  std::to_wstring(count);
        AppendUsageHint(status);
        return status;
    });
    // The first solve validates the shown start position.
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
    StopAllSolvingAndWait();
    SetStatusText(Tr(L"Otwieranie pliku...", L"Opening file...", L"Відкриття файлу..."));
    InvalidateMainWindow();
    TChessProblemCollection collection;
    std::wstring error = ErrorText([&] { ReadProblemFile(path, collection, false); });
    if (error.empty() && collection.m_mapProblems.empty())
        error = Tr(L"Plik nie może być pusty.", L"File cannot be empty.", L"Файл не може бути порожнім.");
    if (!error.empty()) {
        // The old problems stay; the shown one counts as changed, so that it can still be saved.
        collection.Clear();
        g_sSnapshotText += ' ';
        SetStatusText(std::wstring());
        UpdateMenusAndButtons();
        ShowWindowMessageBox(error, ErrorOccurredCaption(), MESSAGE_BOX_ICON_WARNING);
        return;
    }
    InstallCollection(std::move(collection), path);
    g_bPositionAccepted = true;
    const size_t count = g_ProblemCollection.m_mapProblems.size();
    SetLocalizedStatusText([count] {
        std::wstring status = Tr(L"Otwarty plik zawiera ", L"The opened file contains ", L"Відкритий файл містить ") +
                              std::to_wstring(count) + Tr(L" problem(y) szachowe", L" chess problem(s)", L" шахових проблем");
        AppendUsageHint(status);
        return status;
    });
    UpdateMenusAndButtons();
    InvalidateMainWindow();
}

void CheckProblemFileChange()
{
    if (IsAnyProblemBeingSolved() || CountRunningSolvingThreads(-1) > 0)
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

void GoToProblem(int32_t value, bool bByNumber, bool bRecordHistory)
{
    TProblemMap& problems = g_ProblemCollection.m_mapProblems;
    if (problems.empty())
        return;
    TProblemMap::iterator target;
    if (bByNumber) {
        target = problems.find(value);
        if (target == problems.end() || target == g_itCurrentProblem)
            return;
    } else {
        target = g_itCurrentProblem;
        if (value > 0) {
            for (int32_t i = 0; i < value && target != problems.end(); ++i)
                ++target;
            if (target == problems.end())
                return;
        } else {
            for (int32_t i = 0; i > value; --i) {
                if (target == problems.begin())
                    return;
                --target;
            }
        }
    }
    if (IsCurrentProblemBeingSolved()) {
        const int answer = ShowWindowMessageBox(
            Tr(L"Trwa szukanie mata. Czy chcesz zatrzymać to zadanie?", L"Search for mate pending. Do you want to stop this task?",
               L"Триває пошук мату. Бажаєте зупинити це завдання?"),
            QuestionCaption(), 0x3 | MESSAGE_BOX_ICON_QUESTION);
        if (answer == MESSAGE_BOX_ANSWER_YES)
            StopSolving();
        else if (answer != MESSAGE_BOX_ANSWER_NO)
            return;
    }
    TChessProblem* problem = target->second;
    TChessboard* board;
    {
        // A background solve sets the problem's current board under this lock.
        CCriticalSectionGuard display(g_csDisplay);
        g_itCurrentProblem = target;
        board = problem->m_pCurrentChessboard ? problem->m_pCurrentChessboard : problem->m_pStartChessboard;
    }
    g_bPositionAccepted = true;
    g_cDragSourceField = -1;
    g_cHighlightedField = -1;
    g_bShowPositionDetails = false;
    ShowChessboard(board, true, true);
    SnapshotCurrentProblem();
    if (bRecordHistory)
        AddToProblemHistory(static_cast<int32_t>(problem->m_nNumber));
    SetStatusText(std::wstring());
    if (g_ProgramOptions.ShowMainVariant && board == problem->m_pStartChessboard && board->TryRecountAndValidate(false))
        ReplayMainVariant(false, true, false, true);
    UpdateMenusAndButtons();
    InvalidateMainWindow();
}
