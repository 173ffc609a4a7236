// The Advanced menu's commands on the shown problem's temporary register: save it to a .tmpReg
// file, read one back, empty it.
#include "ui/small_dialogs.h"
#include "ui/shell_commands.h"

#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/text_utils.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "solving/solving_bookkeeping.h"
#include "temporary_register/register_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The box offers only OK, so there is no answer to hand back; callers that need a decision call
// ShowWindowMessageBox themselves.
void Inform(const std::wstring& text, unsigned icon = MESSAGE_BOX_ICON_INFORMATION)
{
    ShowWindowMessageBox(text, InformationCaption(), MESSAGE_BOX_OK | icon);
}

} // namespace

// Builds the text from its arguments alone. The path is named in either case; the range of
// positions is added only for an incomplete save. Both plies and levelReached count half-moves and
// are turned into move numbers by integer division: plies 7 and levelReached 4 give "from #4 to
// #3", and levelReached 0 gives #1.
std::wstring FormatRegisterSaveReport(const std::wstring& path, uint16_t plies, bool bComplete, uint16_t levelReached)
{
    std::wstring report = Tr(L"Utworzono plik: ", L"File created: ", L"Створено файл: ") + path;
    if (!bComplete)
        report += Tr(L"\n\nPozycje, które zmieściły się w żądanym rozmiarze, obejmują od #", L"\n\nPositions that fitted in the required size start from #",
                     L"\n\nПозиції, що вмістилися в потрібний розмір, охоплюють від #") +
                  std::to_wstring((plies + 1) / 2) + Tr(L" do #", L" to #", L" до #") + std::to_wstring(levelReached / 2 + 1) + L".";
    return report;
}

// Every check and question comes before the save, so leaving at any of them writes no register
// file. The start position is required because the default file name is derived from it.
void SaveTemporaryRegisterCommand(bool bChooseFile)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !problem->m_pStartChessboard)
        return;
    // A paused solve leaves the register alone; a running one changes it all the time.
    if (IsProblemBeingSolved(static_cast<int32_t>(problem->m_nNumber), false) && !TEngineStateView::Read(*problem).IsPauseOfAll()) {
        Inform(Tr(L"Analiza w toku. Zatrzymaj ją lub wstrzymaj przed zapisem danych tymczasowych",
                  L"Analysis pending. Stop it or pause it before trying to save temporary data",
                  L"Аналіз триває. Зупиніть або призупиніть його перед збереженням тимчасових даних"));
        return;
    }
    if (ShowSaveRegisterDialog() != 1)
        return;
    // Read after the dialog has returned 1, and copied so that the later dialogs and the save work
    // with the same values.
    const int32_t megabytes = g_nSaveRegisterMaxMB;
    const bool bCompress = g_bSaveRegisterCompress;
    std::wstring path = bChooseFile ? ShowSaveFileDialog(L"tmpReg")
                                    : NarrowToWide(GetTemporaryRegisterFileName(*problem->m_pStartChessboard));
    // An empty path ends the command without a message. The size must be positive before the cast
    // to uint32_t below, where -1 would become 4294967295.
    if (path.empty() || megabytes <= 0)
        return;
    std::error_code error;
    // The default file lies in the program's own folder, which a fresh account lacks; a folder
    // the user chose is the user's to make.
    if (!bChooseFile) {
        // A bare file name has an empty parent path, which needs no folder. The error_code
        // overload reports a failure without throwing.
        const std::filesystem::path folder = std::filesystem::path(WideToNarrow(path)).parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder, error);
    }
    // Asked for the default file as well as for a chosen one; any answer but OK keeps the old
    // file. A check that fails counts as "does not exist", so no question is put.
    if (std::filesystem::exists(WideToNarrow(path), error) &&
        ShowWindowMessageBox(Tr(L"Plik już istnieje. Czy chcesz go zastąpić?", L"The file already exists. Do you want to overwrite it?",
                                L"Файл уже існує. Бажаєте його перезаписати?"),
                             QuestionCaption(), MESSAGE_BOX_OK_CANCEL | MESSAGE_BOX_ICON_QUESTION) != MESSAGE_BOX_ANSWER_OK)
        return;
    // Both flags are set from inside the lambda. bDone follows the save, so it stays false when
    // the save leaves by an exception, and result is then not used.
    bool bOpened = false, bDone = false;
    TTemporaryRegisterSaveResult result;
    ErrorText([&] {
        result = SaveTemporaryRegisterFile(*problem, WideToNarrow(path), static_cast<uint32_t>(megabytes), bCompress, &bOpened);
        bDone = true;
    });
    // bOpened tells the two failures apart: the file was opened but not written in full, or could
    // not be opened at all.
    if (!bDone) {
        Inform(bOpened ? Tr(L"Błąd zapisu do pliku ", L"Error writing to file ", L"Помилка запису у файл ") + path
                       : Tr(L"Błąd otwarcia pliku ", L"Error opening file ", L"Помилка відкриття файлу ") + path);
        return;
    }
    const std::wstring report = FormatRegisterSaveReport(path, problem->m_shPlies, result.m_bComplete, result.m_shLevelReached);
    Inform(report);
}

// Uses the same default name as the save command, so a register saved without choosing a file is
// found again from the same start position.
void ReadTemporaryRegisterCommand(bool bChooseFile)
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem || !problem->m_pStartChessboard)
        return;
    // Stricter than saving: a paused solve is refused too, because loading changes the register
    // that the solve would go on with.
    if (IsProblemBeingSolved(static_cast<int32_t>(problem->m_nNumber), false)) {
        Inform(Tr(L"Analiza w toku.", L"Analysis is pending.", L"Аналіз триває."));
        return;
    }
    const std::wstring path = bChooseFile ? ShowOpenFileDialog(L"tmpReg")
                                          : NarrowToWide(GetTemporaryRegisterFileName(*problem->m_pStartChessboard));
    if (path.empty())
        return;
    const std::wstring readError = Tr(L"Błąd odczytu pliku ", L"Error reading file ", L"Помилка читання файлу ") + path;
    // Tries the file before the load, so that a missing or unreadable one is reported while the
    // register is still untouched. The handle is closed at once, as the loader is given the path.
    if (std::FILE* file = std::fopen(WideToNarrow(path).c_str(), "rb")) {
        std::fclose(file);
    } else {
        Inform(readError);
        return;
    }
    // Two separate results: bDone says that the load ran to its end, bValid that it found no
    // invalid positions. A load can be done and still not valid, which gives the warning below
    // instead of the read error.
    bool bValid = false, bDone = false;
    const std::wstring error = ErrorText([&] {
        bValid = LoadTemporaryRegisterFile(*problem, WideToNarrow(path), g_ProgramOptions.LogToFileTmpRegLoad);
        bDone = true;
    });
    // Comes before the check of bDone, since a load that broke off may already have changed the
    // register.
    UpdateMenusAndButtons(); // the register's size is shown
    if (!bDone) {
        Inform(error.empty() ? readError : readError + L"\n\n" + error);
        return;
    }
    std::wstring report = bValid ? Tr(L"Plik został wczytany: ", L"File has been read: ", L"Файл прочитано: ") + path
                                 : Tr(L"Plik został wczytany z błędami: ", L"File has been read with errors: ", L"Файл прочитано з помилками: ") +
                                       path +
                                       Tr(L"\n\nUWAGA: wykryto niepoprawne pozycje - niepoprawne dane?",
                                          L"\n\nNOTE: invalid positions were detected - invalid data?",
                                          L"\n\nУВАГА: виявлено недопустимі позиції - недопустимі дані?");
    // With this option on, the data just read would be emptied when an analysis starts at the
    // first move, so the user is told now.
    if (g_ProgramOptions.ClearRegisterOnStartSolving)
        report += Tr(L"\n\nUwaga: opcja czyszczenia danych tymczasowych przy starcie analizy (pierwszy ruch) jest włączona",
                     L"\n\nNote: Option to clear temporary data on start of analysis (first move) is on",
                     L"\n\nПримітка: параметр очищення тимчасових даних на початку аналізу (перший хід) увімкнено");
    Inform(report, bValid ? MESSAGE_BOX_ICON_INFORMATION : MESSAGE_BOX_ICON_WARNING);
}

// Needs no start position, as no file name is formed. Unlike reading, it is allowed during a
// solve, but only after confirmation.
void ClearTemporaryRegisterCommand()
{
    TChessProblem* problem = GetCurrentProblem();
    if (!problem)
        return;
    // The question is put only while the problem is being solved; otherwise the register is
    // emptied at once.
    if (IsProblemBeingSolved(static_cast<int32_t>(problem->m_nNumber), false) &&
        ShowWindowMessageBox(Tr(L"Analiza w toku. Czy na pewno chcesz usunąć dane tymczasowe z pamięci?",
                                L"Analysis pending. Are you sure you want to delete temporary data from memory?",
                                L"Аналіз триває. Ви впевнені, що бажаєте видалити тимчасові дані з пам'яті?"),
                             QuestionCaption(), MESSAGE_BOX_OK_CANCEL | MESSAGE_BOX_ICON_QUESTION) != MESSAGE_BOX_ANSWER_OK)
        return;
    // The analysed positions are dropped along with the register, and the menus are refreshed last
    // so that they show the emptied state.
    problem->Solving().m_TemporaryRegister.Clear(0, false);
    problem->ClearAnalysedPositions();
    UpdateMenusAndButtons();
}
