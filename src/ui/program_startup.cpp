#include "ui/program_startup.h"

#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/analysis_context.h"
#include "board/startup_tables.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "platform/threads.h"
#include "platform/user_folders.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "search/passes/progress_report.h"
#include "solving/solving_window.h"
#include "solving/options_file.h"

#include <wx/snglinst.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace {

std::unique_ptr<wxSingleInstanceChecker> g_pInstanceChecker;
std::unique_ptr<TGlobalRegisterContainer> g_pRegisterContainer;
std::unique_ptr<wxTimer> g_pStartupRepaint;
std::thread g_StartupThread;

// What the start-up thread read, handed to the GUI thread.
struct TStartupRead {
    std::wstring m_sPath;
    TChessProblemCollection m_Collection;
    std::wstring m_sError;
};

// On the GUI thread, once the file is read: the problems go in, the window grows to full size.
void FinishStartup(TStartupRead& read)
{
    if (g_pStartupRepaint)
        g_pStartupRepaint->Stop();
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    if (!window || IsProgramClosing())
        return;
    InstallProblemFile(read.m_sPath, std::move(read.m_Collection), read.m_sError);
    if (auto* main = dynamic_cast<TMainWindow*>(window))
        main->InstallMenus();
    g_bStartupDone = true;
    window->SetClientSize(MAIN_WINDOW_WIDTH, MAIN_CLIENT_HEIGHT);
    if (!g_bProgressAreaEnlarged)
        ToggleProgressAreaSize(true);
    UpdateMenusAndButtons();
    window->Refresh(false);
}

} // namespace

std::string g_sSingleInstanceName = "Ostrevan";

bool CheckSingleInstance(const std::string& name)
{
    g_pInstanceChecker = std::make_unique<wxSingleInstanceChecker>();
    // The lock lies in the data folder whose cache files it guards: a program started on another
    // folder shares nothing with this one and is no second instance of it.
    g_bSecondInstance = g_pInstanceChecker->Create(name + ".lock", GetUserDataFolder()) && g_pInstanceChecker->IsAnotherRunning();
    return g_bSecondInstance;
}

bool StartProgram(const std::wstring& commandLinePath)
{
    g_pRegisterContainer = std::make_unique<TGlobalRegisterContainer>();
    g_pGlobalRegisterContainer = g_pRegisterContainer.get();
    // The candidate panel keeps a pointer to the search data it last showed.
    g_pfnReplaceReportedSearchData.store(ReplaceLastReportedSearchData);
    // The program's own files live in the user's folder, never where the program was started.
    g_sProgramDirectory = NarrowToWide(GetUserDataFolder());
    if (!g_pInstanceChecker)
        CheckSingleInstance(g_sSingleInstanceName);
    // The note comes before the settings are loaded and reads its two keys itself; without a
    // language set it speaks Polish.
    if (g_bSecondInstance && ReadProgramOptionNumber("WarnAboutSecondInstanceOfProgram", 2, 0, 255) > 1) {
        const int64_t language =
            ReadProgramOptionNumber("LanguageId", 0, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        auto pick = [language](const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian) {
            return language == 0 ? polish : language == 2 ? ukrainian : english;
        };
        ShowWindowMessageBox(
            pick(L"Uwaga:\nProgram zostanie otwarty w trybie tylko do odczytu dla plików .lichess.\n\nNależy też zachować szczególną ostrożność przy zapisie plików problemów (.cp) - choć instancje programu ostrzegają i proponują synchronizację/ponowne wczytanie",
                 L"Note:\nProgram will be opened in read-only mode for .lichess files.\n\nAlso particular care should be taken while saving problem files (.cp) - although program instances warn and suggest sychronization/reload",
                 L"Увага:\nПрограму буде відкрито в режимі лише читання для файлів .lichess.\n\nТакож слід бути особливо обережним при збереженні файлів проблем (.cp) - хоча екземпляри програми попереджають і пропонують синхронізацію/перечитування"),
            pick(L"Informacja", L"Information", L"Інформація"), MESSAGE_BOX_ICON_INFORMATION);
    }
    LoadProgramOptions();
    InitLiChessSession(DEFAULT_LICHESS_HOST);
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
    // Small while the file is read: the "Initialization..." screen.
    window->SetClientSize(STARTUP_WINDOW_WIDTH, STARTUP_WINDOW_HEIGHT);
    window->Refresh(false);
    g_pStartupRepaint = std::make_unique<wxTimer>();
    g_pStartupRepaint->Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        if (wxFrame* shown = g_pMainWindow.load(std::memory_order_relaxed))
            shown->Refresh(false);
    });
    g_pStartupRepaint->Start(STARTUP_REPAINT_MILLISECONDS);

    // A big or slow file keeps the window answering: the start-up thread reads it and hands the
    // problems to the GUI thread, which alone installs them in the window.
    auto read = std::make_shared<TStartupRead>();
    read->m_sPath = commandLinePath.empty() ? GetDefaultProblemFilePath() : commandLinePath;
    const bool bCreateIfMissing = commandLinePath.empty();
    g_StartupThread = std::thread([read, bCreateIfMissing] {
        read->m_sError = ErrorText([&] { ReadProblemFile(read->m_sPath, read->m_Collection, bCreateIfMissing); });
        RunOnGuiThread([read] { FinishStartup(*read); });
    });
    return true;
}

void EndProgram()
{
    // The read of a file ends by itself; what it hands over finds no window any more.
    if (g_StartupThread.joinable())
        g_StartupThread.join();
    g_pStartupRepaint.reset();
    g_bProgressAreaEnlarged = false;
    RemoveWindowServices();
    WriteGUILog("Program close (%s)", WideToNarrow(g_sProgramPath).c_str());
    g_bStartupDone = false;
    g_bToolTipsRefreshed = false;
    g_ProblemCollection.StopWatchingFile();
    g_pGlobalRegisterContainer = nullptr;
    g_pRegisterContainer.reset();
    g_pInstanceChecker.reset();
}
