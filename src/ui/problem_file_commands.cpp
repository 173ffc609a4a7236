// The File menu's commands on the open problem file: the save question of the shown problem,
// putting its saved state back, save, save as, a new file, the duplicate-position check and the
// two file dialogs.
#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/chess_exception.h"
#include "board/locks.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "solving/shown_board.h"

#include <wx/filedlg.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <optional>

namespace {

std::mutex g_FileDialogHookLock;
TFileDialogHook g_FileDialogHook;

const wchar_t* const WINDOW_TITLE = L"Velmora - Zerur Areduzidud";

std::wstring WithoutLeadingDot(const std::wstring& extension)
{
    return !extension.empty() && extension[0] == L'.' ? extension.substr(1) : extension;
}

std::wstring ShowFileDialog(bool bSave, const std::wstring& extension)
{
    const std::wstring ext = WithoutLeadingDot(extension);
    const std::wstring filter = FormatFileDialogFilter(ext);
    TFileDialogHook hook;
    {
        std::lock_guard<std::mutex> guard(g_FileDialogHookLock);
        hook = g_FileDialogHook;
    }
    if (hook)
        return hook(bSave, filter);
    wxFrame* owner = g_pMainWindow.load(std::memory_order_relaxed);
    // No overwrite prompt on save: a new file asks its own replacement question.
    const long style = bSave ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(owner, bSave ? Tr(L"Zapisz jako", L"Save as", L"Зберегти як") : Tr(L"Otwórz", L"Open", L"Відкрити"),
                        wxString(), wxString(), filter, style);
    if (dialog.ShowModal() != wxID_OK)
        return std::wstring();
    std::wstring path = dialog.GetPath().ToStdWstring();
    // A name typed without extension gets the given one.
    if (bSave && !path.empty() && std::filesystem::path(path).extension().empty())
        path += L"." + ext;
    return path;
}

} // namespace

void SetProblemFileWindowTitle(const std::wstring& path)
{
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    if (!window)
        return;
    window->SetTitle(path.empty() ? std::wstring(WINDOW_TITLE) : std::wstring(WINDOW_TITLE) + L" - " + path);
}

namespace {

std::wstring WriteError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::wstring& text) {
        return text;
    } catch (const std::string& text) {
        return NarrowToWide(text);
    } catch (const ChessException& e) {
        return NarrowToWide(e.what());
    } catch (const std::exception& e) {
        return NarrowToWide(e.what());
    } catch (...) {
        return L"Error writing to file";
    }
    return std::wstring();
}

std::wstring ErrorSavingText()
{
    return Tr(L"Błąd zapisu do pliku", L"Error saving to file", L"Помилка запису у файл");
}

} // namespace

void SetFileDialogHook(TFileDialogHook hook)
{
    std::lock_guard<std::mutex> guard(g_FileDialogHookLock);
    g_FileDialogHook = std::move(hook);
}

std::wstring FormatFileDialogFilter(const std::wstring& extension)
{
    const std::wstring ext = WithoutLeadingDot(extension);
    // "*.*" would hide every file without a dot from the GTK dialog.
    if (ext == L"*")
        return L"All Files (*)|*";
    std::wstring upper = ext;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    // The toolkit separates the entry's text and its pattern by a bar.
    return upper + L" Files (*." + ext + L")|*." + ext;
}

std::wstring ShowOpenFileDialog(const std::wstring& extension)
{
    return ShowFileDialog(false, extension);
}

std::wstring ShowSaveFileDialog(const std::wstring& extension)
{
    return ShowFileDialog(true, extension);
}

std::wstring FindProblemWithSamePosition(uint32_t number)
{
    // Start boards are read under the display lock: a solve may replace one meanwhile.
    CCriticalSectionGuard display(g_csDisplay);
    const TProblemMap& problems = g_ProblemCollection.m_mapProblems;
    const auto given = problems.find(static_cast<int32_t>(number));
    if (given == problems.end() || !given->second->m_pStartChessboard)
        return std::wstring();
    const uint8_t* fields = given->second->m_pStartChessboard->m_cFields;
    for (const auto& [n, problem] : problems) {
        if (n == given->first || !problem->m_pStartChessboard)
            continue;
        if (std::equal(fields, fields + 64, problem->m_pStartChessboard->m_cFields))
            return std::to_wstring(n) + L". #" + std::to_wstring((problem->m_shPlies + 1) / 2) + L" " + problem->m_sDescription;
    }
    return std::wstring();
}

namespace {

// What a save came to. Declined: No at the duplicate-position question, nothing written, the
// caller goes on unless it leaves the file; Cancelled: Cancel there, nothing written, the caller
// stays where it is; Failed: the file dialog cancelled or the write failed (its message shown).
enum class ESaveOutcome { Written, Declined, Cancelled, Failed };

// Asks when another problem of the file has the shown problem's start position; no answer when
// there is none or the user saves all the same.
std::optional<ESaveOutcome> AskAboutSamePosition()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return std::nullopt;
    const std::wstring same = FindProblemWithSamePosition(problem->m_nNumber);
    if (same.empty())
        return std::nullopt;
    const std::wstring question =
        Tr(L"Ta sama pozycja istnieje już w tym pliku jako problem:\n", L"The same position already exists in this file as the following problem:\n",
           L"Та сама позиція вже існує в цьому файлі як проблема:\n") +
        same + Tr(L"\n\nCzy mimo to chcesz zapisać zmiany?", L"\n\nDo you want to save changes anyway?", L"\n\nВсе одно зберегти зміни?");
    // Cancel is the way back: a close or a navigation that asked to save must not go on and
    // lose the problem because its position is not new.
    const int answer =
        ShowWindowMessageBox(question, QuestionCaption(), MESSAGE_BOX_YES_NO_CANCEL | MESSAGE_BOX_ICON_QUESTION);
    if (answer == MESSAGE_BOX_ANSWER_YES)
        return std::nullopt;
    return answer == MESSAGE_BOX_ANSWER_NO ? ESaveOutcome::Declined : ESaveOutcome::Cancelled;
}

ESaveOutcome WriteOpenFile()
{
    const std::wstring error = WriteError([] {
        g_ProblemCollection.StopWatchingFile();
        WriteProblemFile(g_ProblemCollection.m_sFilePath);
    });
    // The watch starts again after the program's own write, which is no outside change.
    g_ProblemCollection.StartWatchingFile();
    if (!error.empty()) {
        // The writer's text names the file and the reason.
        ShowWindowMessageBox(error, ErrorCaption(), MESSAGE_BOX_ICON_WARNING);
        return ESaveOutcome::Failed;
    }
    SnapshotCurrentProblem(false);
    // Their texts are in the problem already and saved: the editors close with no undo step.
    CloseDescriptionEditor(false, true);
    CloseCommentEditor(false, true);
    UpdateMenusAndButtons();
    InvalidateMainWindow();
    return ESaveOutcome::Written;
}

ESaveOutcome SaveUnderNewName(bool bAskAboutSamePosition)
{
    const std::wstring path = ShowSaveFileDialog(L"cp");
    if (path.empty())
        return ESaveOutcome::Failed;
    if (bAskAboutSamePosition)
        if (const std::optional<ESaveOutcome> answer = AskAboutSamePosition())
            return *answer;
    const std::wstring old = g_ProblemCollection.m_sFilePath;
    g_ProblemCollection.SetFilePath(path);
    const ESaveOutcome outcome = WriteOpenFile();
    if (outcome != ESaveOutcome::Written) {
        // Nothing was written: the file keeps its old name.
        g_ProblemCollection.SetFilePath(old);
        return outcome;
    }
    SetProblemFileWindowTitle(path);
    UpdateMenusAndButtons();
    return outcome;
}

ESaveOutcome SaveOpenFile()
{
    if (const std::optional<ESaveOutcome> answer = AskAboutSamePosition())
        return *answer;
    if (g_ProblemCollection.m_sFilePath.empty())
        return SaveUnderNewName(false);
    return WriteOpenFile();
}

} // namespace

bool SaveProblemFile()
{
    const ESaveOutcome outcome = SaveOpenFile();
    return outcome == ESaveOutcome::Written || outcome == ESaveOutcome::Declined;
}

bool SaveProblemFileAs()
{
    return SaveUnderNewName(true) == ESaveOutcome::Written;
}

int8_t AskToSaveProblemChanges(bool bNoDiscard, bool bLeavesFile)
{
    if (!IsCurrentProblemModified())
        return 0;
    bool bSave = false;
    if (IsProblemNumberEditorOpen()) {
        bSave = true;
    } else if (!g_bRegressionRequested.load()) {
        const int answer = ShowWindowMessageBox(
            Tr(L"W bieżącym problemie są zmiany.\nCzy chcesz je zapisać?", L"There are changes in the current problem.\nDo you want to save them?",
               L"У поточній проблемі є зміни.\nБажаєте їх зберегти?"),
            QuestionCaption(), (bNoDiscard ? MESSAGE_BOX_OK_CANCEL : MESSAGE_BOX_YES_NO_CANCEL) | MESSAGE_BOX_ICON_QUESTION);
        if (answer == MESSAGE_BOX_ANSWER_CANCEL)
            return 1;
        if (answer == MESSAGE_BOX_ANSWER_YES || (bNoDiscard && answer == MESSAGE_BOX_ANSWER_OK))
            bSave = true;
        else if (answer != MESSAGE_BOX_ANSWER_NO)
            return 0;
    }
    if (bSave) {
        const ESaveOutcome outcome = SaveOpenFile();
        // Declined, the changes stay in the problem only: a caller that keeps the file keeps them.
        if (outcome == ESaveOutcome::Written || (outcome == ESaveOutcome::Declined && !bLeavesFile))
            return 0;
        if (outcome == ESaveOutcome::Failed)
            ShowWindowMessageBox(ErrorSavingText(), ErrorCaption(), MESSAGE_BOX_ICON_WARNING);
        return 1;
    }
    if (TChessProblem* problem = GetCurrentProblem())
        g_mapRedoLists[problem->m_nNumber].clear();
    const bool bRemoved = RevertCurrentProblemChanges();
    InvalidateMainWindow();
    return bRemoved ? -1 : 0;
}

void CreateNewProblemFile()
{
    OpenProblemFile(std::wstring(), false, true);
}
