// The window's services for every thread: message boxes, repaints and the posting of work to
// the GUI thread. GTK is single-threaded, so a solving thread never touches a window: it posts
// the call and, for a message box, waits for the answer.
#include "ui/activity_icons.h"
#include "ui/clipboard.h"
#include "ui/heuristics_dialog.h"
#include "ui/main_window.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include "board/text_utils.h"
#include "global_register/precalc_tools.h"
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

// Holds the state the window shares with other code and connects the engine's handler slots to the
// window's functions. InstallWindowServices fills the slots, and RemoveWindowServices puts null or
// default handlers back. Calls from other threads are queued for the GUI thread through wxTheApp,
// and a message box shown for them ends in ShowMessageBoxOnGuiThread, where a hook may answer in
// place of a dialog. A null g_pMainWindow means there is no window: repaints are then dropped and
// waits for an answer end.
std::atomic<bool> g_bProgramClosing{false};
// The handlers below treat 1 as a running replay and store 0 to end it.
std::atomic<uint8_t> g_cMainLineReplayState{0};
std::wstring g_sProgramDirectory;
std::wstring g_sProgramPath;
std::atomic<bool> g_bStartupDone{false};
bool g_bToolTipsRefreshed = false;
std::atomic<wxFrame*> g_pMainWindow{nullptr};

int8_t g_cDragSourceField = -1;
std::atomic<int8_t> g_cHighlightedField{-1};
int8_t g_cDragTargetField = -1;
bool g_bDragTargetIllegal = false;
bool g_bDragShowsPromotion = false;
uint8_t g_cFigureInHand = 0;
bool g_bPositionAccepted = true;
bool g_bBoardFlipped = false;
std::atomic<bool> g_bToolCornerHover{false};
// 255 stands for no marked field; the unmark handler puts it back.
std::atomic<uint8_t> g_cMarkedField{255};
std::atomic<bool> g_bBoardMoveInProgress{false};
std::atomic<int16_t> g_nPeekedThread{-1};
std::atomic<int16_t> g_nPeekedThreadNumber{-1};
bool g_bProgressAreaEnlarged = false;
std::atomic<bool> g_bShowRemainingMoves{false};

std::wstring g_sDisplayedSolutionsText;
uint8_t g_cDisplayedRelaxationStep = 0;
TProgressReport g_DisplayedProgress;

namespace {

// Guards g_MessageBoxHook, which one thread may replace while another copies it.
std::mutex g_MessageBoxHookLock;
TMessageBoxHook g_MessageBoxHook;

// Windows' button and answer codes, as the engine's callers use them.
constexpr unsigned MB_OKCANCEL = 0x1;
// The low four bits of the code choose the buttons and the next four the icon: 0x21 splits into
// buttons 0x1 and icon 0x20.
constexpr unsigned MB_BUTTONS = 0xF;
constexpr unsigned MB_ICONS = 0xF0;

// The window the box now being shown belongs to (for the tests' hook).
wxWindow* g_pMessageBoxOwner = nullptr;

// Must run on the GUI thread, since it shows a modal dialog and changes g_pMessageBoxOwner without
// a lock. The hook, when set, receives the undivided button code and its return value is passed on
// as the answer.
int ShowMessageBoxOnGuiThread(wxWindow* owner, const std::wstring& text, const std::wstring& caption, unsigned buttons)
{
    if (!owner)
        owner = g_pMainWindow.load(std::memory_order_relaxed);
    // A modal dialog keeps handling events, so a second box can open inside the first. The outer
    // owner is kept to be put back when the inner box ends.
    wxWindow* const outer = g_pMessageBoxOwner;
    g_pMessageBoxOwner = owner;
    // The destructor restores the owner on every way out, including the hook's early return and an
    // exception.
    struct TRestore {
        wxWindow* m_pOuter;
        ~TRestore() { g_pMessageBoxOwner = m_pOuter; }
    } restore{outer};
    // The hook is copied under the lock but called after its release, because a hook that called
    // SetMessageBoxHook would otherwise block on a mutex its own thread holds.
    TMessageBoxHook hook;
    {
        std::lock_guard<std::mutex> guard(g_MessageBoxHookLock);
        hook = g_MessageBoxHook;
    }
    if (hook)
        return hook(text, caption, buttons);
    long style = 0;
    // A button code not listed here gives a box with OK alone.
    switch (buttons & MB_BUTTONS) {
    case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
    case MESSAGE_BOX_YES_NO_CANCEL: style = wxYES_NO | wxCANCEL; break;
    case MESSAGE_BOX_YES_NO: style = wxYES_NO; break;
    default: style = wxOK; break;
    }
    switch (buttons & MB_ICONS) {
    case MESSAGE_BOX_ICON_ERROR: style |= wxICON_ERROR; break;
    case MESSAGE_BOX_ICON_QUESTION: style |= wxICON_QUESTION; break;
    case MESSAGE_BOX_ICON_WARNING: style |= wxICON_WARNING; break;
    case MESSAGE_BOX_ICON_INFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
    }
    wxMessageDialog dialog(owner, text, caption, style);
    switch (dialog.ShowModal()) {
    case wxID_YES: return MESSAGE_BOX_ANSWER_YES;
    case wxID_NO: return MESSAGE_BOX_ANSWER_NO;
    case wxID_CANCEL: return MESSAGE_BOX_ANSWER_CANCEL;
    default: return MESSAGE_BOX_ANSWER_OK;
    }
}

int EngineMessageBox(const std::string& text, const std::string& caption, unsigned buttons)
{
    return ShowWindowMessageBox(NarrowToWide(text), NarrowToWide(caption), buttons);
}

void EngineRepaint()
{
    InvalidateMainWindow();
}

} // namespace

std::wstring Tr(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian)
{
    // 0 is Polish and 2 Ukrainian; 1 and any other number fall back to English.
    switch (g_ProgramOptions.LanguageId) {
    case 0: return polish;
    case 2: return ukrainian;
    default: return english;
    }
}

std::wstring InformationCaption() { return Tr(L"Informacja", L"Information", L"Інформація"); }
std::wstring QuestionCaption() { return Tr(L"Pytanie", L"Question", L"Питання"); }
std::wstring WarningCaption() { return Tr(L"Ostrzeżenie", L"Warning", L"Попередження"); }
std::wstring ErrorCaption() { return Tr(L"Błąd", L"Error", L"Помилка"); }

bool IsGuiThread()
{
    return wxIsMainThread();
}

// On the GUI thread the function has run when this returns. From another thread it is queued and
// runs later, so it must not capture references to the caller's locals. Without an application
// object it is dropped.
void RunOnGuiThread(std::function<void()> fn)
{
    if (IsGuiThread()) {
        fn();
        return;
    }
    if (wxTheApp)
        wxTheApp->CallAfter(std::move(fn));
}

void InvalidateMainWindow()
{
    // The window pointer is read when the queued call runs, not when it is posted, so a repaint
    // that arrives after the pointer was cleared does nothing.
    RunOnGuiThread([] {
        if (wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed))
            window->Refresh(false);
    });
}

// Tests the condition before the first pause, so one that already holds returns at once. There is
// no time limit: the condition has to come true through the events handled here or through another
// thread.
void PumpMessagesUntil(const std::function<bool()>& pred, int pauseMilliseconds)
{
    while (!pred()) {
        // Other threads merely sleep and test again; handling window events is left to the GUI
        // thread.
        if (IsGuiThread() && wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->YieldFor(wxEVT_CATEGORY_ALL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
    }
}

int ShowWindowMessageBox(const std::wstring& text, const std::wstring& caption, unsigned buttons)
{
    if (IsGuiThread())
        return ShowMessageBoxOnGuiThread(nullptr, text, caption, buttons);
    // From a solving thread: the box is shown by the GUI thread, this thread waits for the
    // answer. It holds no lock the GUI thread takes while it waits.
    if (!wxTheApp || !g_pMainWindow.load(std::memory_order_relaxed)) {
        // With no window to show the box, the text goes to stderr and the caller goes on as if OK
        // had been pressed.
        std::fprintf(stderr, "%s: %s\n", WideToNarrow(caption).c_str(), WideToNarrow(text).c_str());
        return MESSAGE_BOX_ANSWER_OK;
    }
    // The promise is shared because the queued call can run after this function has left through
    // the window check below, and it must still have a place to store its answer.
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    wxTheApp->CallAfter([answer, text, caption, buttons] {
        answer->set_value(ShowMessageBoxOnGuiThread(nullptr, text, caption, buttons));
    });
    // The wait is cut into steps of 100 ms so that a vanished window is noticed.
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (!g_pMainWindow.load(std::memory_order_relaxed))
            return MESSAGE_BOX_ANSWER_OK; // the window went away: nobody will answer
    }
    return result.get();
}

// Unlike ShowWindowMessageBox this does not look at the calling thread, so it belongs on the GUI
// thread. A null owner becomes the main window.
int ShowMessageBoxOver(wxWindow* owner, const std::wstring& text, const std::wstring& caption, unsigned buttons)
{
    return ShowMessageBoxOnGuiThread(owner, text, caption, buttons);
}

wxWindow* MessageBoxOwner()
{
    return g_pMessageBoxOwner;
}

void SetMessageBoxHook(TMessageBoxHook hook)
{
    std::lock_guard<std::mutex> guard(g_MessageBoxHookLock);
    g_MessageBoxHook = std::move(hook);
}

// Must run before the engine relies on any of these slots.
void InstallWindowServices()
{
    InstallActivityIcons();
    SetMessageBoxHandler(EngineMessageBox);
    SetMainWindowRepaintHandler(EngineRepaint);
    // The solving threads' refresh of menus and buttons runs on the window's thread.
    SetMenuRefreshHandler([] { RunOnGuiThread([] { UpdateMenusAndButtons(); }); });
    TSolvingWindowHandlers handlers;
    handlers.m_pfnShowChessboard = ShowChessboardInWindow;
    InstallPrecalcToolHandlers();
    handlers.m_pfnResetProblemClock = ResetProblemClockInWindow;
    handlers.m_pfnSetProblemClockTimer = SetProblemClockTimerInWindow;
    handlers.m_pfnAcceptSolvingProgress = AcceptSolvingProgressInWindow;
    handlers.m_pfnReportSolvingProgress = ReportSolvingProgressInWindow;
    handlers.m_pfnForgetProgressThread = ForgetThreadSlot;
    handlers.m_pfnForgetProgressThreads = ForgetThreadSlots;
    handlers.m_pfnRequestStartSolving = RequestStartSolvingInWindow;
    handlers.m_pfnAreStoredResultsWanted = [] { return g_bToolCornerHover.load(); };
    handlers.m_pfnIsMainLineReplayRunning = [] { return g_cMainLineReplayState.load() == 1; };
    handlers.m_pfnEndMainLineReplay = [] { g_cMainLineReplayState = 0; };
    handlers.m_pfnIsProgramClosing = [] { return g_bProgramClosing.load(); };
    handlers.m_pfnForgetPeekedThread = [] { g_nPeekedThread = -1; };
    handlers.m_pfnSetMarkedField = [](uint8_t field) { g_cMarkedField.store(field); };
    // Clears the mark only if it is still on this field. If field 12 is to be unmarked but 20 has
    // been marked since, the exchange fails and 20 stays.
    handlers.m_pfnUnmarkField = [](uint8_t field) { g_cMarkedField.compare_exchange_strong(field, 255); };
    handlers.m_pfnSetBoardMoveInProgress = [](bool bOn) { g_bBoardMoveInProgress.store(bOn); };
    handlers.m_pfnHeuristicsDialog = ShowHeuristicsDialogFromEngine;
    SetSolvingWindowHandlers(handlers);
}

void RemoveWindowServices()
{
    RemoveActivityIcons();
    SetMessageBoxHandler(nullptr);
    SetMainWindowRepaintHandler(nullptr);
    SetMenuRefreshHandler(nullptr);
    SetSolvingWindowHandlers(TSolvingWindowHandlers());
    SetPrecalcToolHandlers(TPrecalcToolHandlers());
}

// Returns null when no problem is loaded or the current iterator stands at the end, so callers
// must test the result.
TChessProblem* GetCurrentProblem()
{
    if (g_ProblemCollection.m_mapProblems.empty() || g_itCurrentProblem == g_ProblemCollection.m_mapProblems.end())
        return nullptr;
    return g_itCurrentProblem->second;
}
