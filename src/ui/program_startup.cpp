#include "ui/program_startup.h"

#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/startup_tables.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "platform/threads.h"
#include "platform/user_folders.h"
#include "problems/problem_collection.h"
#include "solving/options_file.h"

#include <wx/snglinst.h>
#include <wx/utils.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<wxSingleInstanceChecker> g_pInstanceChecker;
std::unique_ptr<TGlobalRegisterContainer> g_pRegisterContainer;

} // namespace

std::string g_sSingleInstanceName = "Ostrevan";

bool CheckSingleInstance(const std::string& name)
{
    g_pInstanceChecker = std::make_unique<wxSingleInstanceChecker>();
    g_bSecondInstance = g_pInstanceChecker->Create(name + "-" + wxGetUserId()) && g_pInstanceChecker->IsAnotherRunning();
    return g_bSecondInstance;
}

bool StartProgram(const std::wstring& commandLinePath)
{
    g_pRegisterContainer = std::make_unique<TGlobalRegisterContainer>();
    g_pGlobalRegisterContainer = g_pRegisterContainer.get();
    // The program's own files live in the user's folder, never where the program was started.
    g_sProgramDirectory = NarrowToWide(GetUserDataFolder());
    if (!g_pInstanceChecker)
        CheckSingleInstance(g_sSingleInstanceName);
    LoadProgramOptions();
    InitLiChessSession(WideToNarrow(g_ProgramOptions.LichessHost));
    if (g_bSecondInstance && g_ProgramOptions.WarnAboutSecondInstanceOfProgram > 1)
        ShowWindowMessageBox(
            Tr(L"Uwaga:\nProgram zostanie otwarty w trybie tylko do odczytu dla plików .lichess.\n\nNależy też zachować szczególną ostrożność przy zapisie plików problemów (.cp) - choć instancje programu ostrzegają i proponują synchronizację/ponowne wczytanie",
               L"Note:\nProgram will be opened in read-only mode for .lichess files.\n\nAlso particular care should be taken while saving problem files (.cp) - although program instances warn and suggest synchronization/reload",
               L"Увага:\nПрограму буде відкрито в режимі лише читання для файлів .lichess.\n\nТакож слід бути особливо обережним при збереженні файлів проблем (.cp) - хоча екземпляри програми попереджають і пропонують синхронізацію/перечитування"),
            InformationCaption(), 0x40);
    // Below normal: the solver keeps the machine usable.
    SetProcessNiceness(NICENESS_BELOW_NORMAL);
    if (g_nPhysicalCores >= 8 || (g_nPhysicalCores >= 6 && g_nLogicalProcessors >= 12)) {
        g_nThreadsPerLevel = std::max(4u, static_cast<unsigned>(std::floor(std::sqrt(static_cast<double>(g_nPhysicalCores)))));
        g_ProgramOptions.MultithreadingLevels = 2;
    }
    g_sGuiLogPath = WideToNarrow(g_sProgramDirectory) + "/dorazEZU.log";
    g_sProgramPath = NarrowToWide(GetExecutablePath());
    WriteGUILog("Program opened (%s)", WideToNarrow(g_sProgramPath).c_str());

    InstallWindowServices();
    auto* window = new TMainWindow();
    window->Show();
    window->SetFocus(); // the window's keys reach its shortcuts only while it holds the focus
    if (commandLinePath.empty())
        OpenProblemFile(GetDefaultProblemFilePath(), true);
    else
        OpenProblemFile(commandLinePath, false);
    g_bStartupDone = true;
    if (!g_bProgressAreaEnlarged)
        ToggleProgressAreaSize(true);
    UpdateMenusAndButtons();
    window->Refresh(false);
    return true;
}

void EndProgram()
{
    g_bProgressAreaEnlarged = false;
    RemoveWindowServices();
    WriteGUILog("Program close (%s)", WideToNarrow(g_sProgramPath).c_str());
    g_bStartupDone = false;
    g_ProblemCollection.StopWatchingFile();
    g_pGlobalRegisterContainer = nullptr;
    g_pRegisterContainer.reset();
    g_pInstanceChecker.reset();
}
