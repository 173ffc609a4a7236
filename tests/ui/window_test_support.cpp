#include "window_test_support.h"

#include "board/locks.h"
#include "platform/user_folders.h"
#include "search/passes/progress_report.h"
#include "solving/shown_board.h"
#include "ui/progress_area.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

std::vector<TShownBox> g_vShownBoxes;
int g_nBoxAnswer = 1;
std::vector<TShownFileDialog> g_vFileDialogs;
std::wstring g_sFileDialogAnswer;

void ForgetShownDialogs()
{
    g_vShownBoxes.clear();
    g_vFileDialogs.clear();
    g_sFileDialogAnswer.clear();
    g_nBoxAnswer = 1;
}

void UseTestFileDialogs(bool bOn)
{
    if (!bOn) {
        SetFileDialogHook(nullptr);
        return;
    }
    SetFileDialogHook([](bool bSave, const std::wstring& filter) {
        g_vFileDialogs.push_back({bSave, filter});
        return g_sFileDialogAnswer;
    });
}

void UseTestMessageBoxes()
{
    SetMessageBoxHook([](const std::wstring& text, const std::wstring& caption, unsigned buttons) {
        g_vShownBoxes.push_back({text, caption, buttons, MessageBoxOwner()});
        return g_nBoxAnswer;
    });
}

namespace {

// A test that ends early leaves its own hook (which may point into its ended frame), its boxes
// and its window behind: the next one would see them as its own.
class TCleanStart : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        ForgetShownDialogs();
        UseTestMessageBoxes();
        UseTestFileDialogs(true);
    }
    void OnTestEnd(const testing::TestInfo& test) override
    {
        UseTestMessageBoxes();
        UseTestFileDialogs(true);
        if (wxFrame* window = g_pMainWindow.load()) {
            std::fprintf(stderr, "%s.%s left its window open: it is closed unasked\n", test.test_suite_name(), test.name());
            window->Close(true);
            PumpUntil([] { return g_pMainWindow.load() == nullptr; });
            EndProgram();
        }
        ForgetShownDialogs();
    }
};

std::string g_sTestDirectory;
int g_nTestResult = 1;

class TTestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        CallAfter([this] {
            g_nTestResult = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        return true;
    }
    int OnRun() override
    {
        wxApp::OnRun();
        return g_nTestResult;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TTestApp);

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer: fontconfig's and GLib's own threads synchronise in code built without
// it, which it takes for races at every window start; the window's own state stays checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so.1\n"
           "race:g_str_has_suffix\n";
}
#endif

void PumpFor(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    PumpUntil([end] { return std::chrono::steady_clock::now() >= end; }, milliseconds + 1000);
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMilliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string TestDirectory()
{
    return g_sTestDirectory;
}

std::string ProgramLogPath()
{
    return GetUserDataFolder() + "/dorazEZU.log";
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TMainWindow* OpenWindow(const std::wstring& path)
{
    StartProgram(path);
    auto* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load());
    PumpUntil([window] { return window && window->IsShownOnScreen() && g_bStartupDone.load(); });
    window->Raise();
    window->SetFocus();
    PumpFor(300);

    return window;
}

void CloseWindow()
{
    if (g_pMainWindow.load()) {
        g_pMainWindow.load()->Close(false);
        PumpUntil([] { return g_pMainWindow.load() == nullptr; });
    }
    EndProgram();
}

wxImage TakeScreenshot()
{
    g_pMainWindow.load()->Refresh(false);
    g_pMainWindow.load()->Update();
    PumpFor(600);
    const wxSize size = g_pMainWindow.load()->GetClientSize();
    const wxPoint origin = g_pMainWindow.load()->ClientToScreen(wxPoint(0, 0));
    (void)origin;
    wxBitmap bitmap(size);
    {
        wxClientDC client(g_pMainWindow.load());
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &client, 0, 0);
    }
    return bitmap.ConvertToImage();
}

void PressKey(int keyCode, int modifiers)
{
    // A real key press (XTest) to the focused window; a capital letter would bring a Shift of
    // its own.
    if (keyCode >= 'A' && keyCode <= 'Z')
        keyCode += 'a' - 'A';
    auto* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load());
    const uint64_t before = window->GetHandledKeys();
    wxUIActionSimulator sim;
    sim.Char(keyCode, modifiers);
    // A command that opens a modal dialog returns only when the dialog is gone.
    PumpUntil([window, before] { return g_pMainWindow.load() != window || window->GetHandledKeys() > before; }, 5000);
    PumpFor(50);
}

namespace {

// What the menus reported while a command was chosen from them.
struct TMenuWatch {
    wxMenu* m_pOpened = nullptr; // the menu shown last
    int m_nHighlighted = wxID_NONE;
    uint64_t m_nHighlights = 0;
    int m_nWanted = wxID_NONE;
    uint64_t m_nChosen = 0; // commands of the wanted item that reached the window

    void OnOpen(wxMenuEvent& event)
    {
        m_pOpened = event.GetMenu();
        event.Skip();
    }
    void OnHighlight(wxMenuEvent& event)
    {
        if (event.GetMenuId() != wxID_NONE) {
            m_nHighlighted = event.GetMenuId();
            ++m_nHighlights;
        }
        event.Skip();
    }
    void OnCommand(wxCommandEvent& event)
    {
        m_nChosen += event.GetId() == m_nWanted;
        event.Skip();
    }
};

// A key to the open menu (it holds the keyboard, so the window counts no keys meanwhile).
void PressMenuKey(int keyCode, const std::function<bool()>& done)
{
    // The wait ends as soon as the menu answers; on a loaded machine (a build beside the tests)
    // the toolkit can take several seconds for one key.
    wxUIActionSimulator().Char(keyCode);
    PumpUntil(done, 20000);
}

// The items that Up and Down stop at: no separators, no disabled items.
std::vector<wxMenuItem*> SelectableItems(wxMenu* menu)
{
    std::vector<wxMenuItem*> items;
    for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator() && item->IsEnabled())
            items.push_back(item);
    return items;
}

} // namespace

bool ChooseMenuCommand(int id)
{
    auto* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load());
    wxMenuBar* bar = window ? window->GetMenuBar() : nullptr;
    wxMenu* owner = nullptr;
    wxMenuItem* item = bar ? bar->FindItem(id, &owner) : nullptr;
    if (!item || !owner) {
        ADD_FAILURE() << "no menu item " << id;
        return false;
    }
    // The menu states follow a change by a posted refresh: a user waits for the item too.
    if (!PumpUntil([bar, id] { return bar->IsEnabled(id); }, 3000)) {
        ADD_FAILURE() << "menu item " << id << " is disabled";
        return false;
    }
    // The menus from the menu bar's down to the item's own.
    std::vector<wxMenu*> chain;
    for (wxMenu* menu = owner; menu; menu = menu->GetParent())
        chain.insert(chain.begin(), menu);
    int top = -1;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (bar->GetMenu(i) == chain.front())
            top = static_cast<int>(i);
    if (top < 0) {
        ADD_FAILURE() << "menu item " << id << " is in no menu of the bar";
        return false;
    }

    TMenuWatch watch;
    watch.m_nWanted = id;
    window->Bind(wxEVT_MENU_OPEN, &TMenuWatch::OnOpen, &watch);
    window->Bind(wxEVT_MENU_HIGHLIGHT, &TMenuWatch::OnHighlight, &watch);
    window->Bind(wxEVT_MENU, &TMenuWatch::OnCommand, &watch);
    auto unbind = [&] {
        if (g_pMainWindow.load() != window)
            return;
        window->Unbind(wxEVT_MENU_OPEN, &TMenuWatch::OnOpen, &watch);
        window->Unbind(wxEVT_MENU_HIGHLIGHT, &TMenuWatch::OnHighlight, &watch);
        window->Unbind(wxEVT_MENU, &TMenuWatch::OnCommand, &watch);
    };

    bool bThere = false;
    auto opened = [&watch](wxMenu* menu) { return [&watch, menu] { return watch.m_pOpened == menu; }; };
    // F10 opens the first menu of the bar; Right goes on to the next one, Left to the one
    // before (round to the last). Right in a menu whose first item is a submenu (the toolkit
    // may have selected it) would open the submenu instead, so that way is taken only when it
    // passes no such menu.
    const int count = static_cast<int>(bar->GetMenuCount());
    bool bRightSafe = true;
    for (int i = 0; i < top; ++i) {
        const std::vector<wxMenuItem*> items = SelectableItems(bar->GetMenu(i));
        bRightSafe &= items.empty() || !items.front()->IsSubMenu();
    }
    const bool bRight = bRightSafe && top <= count - top;
    // The pointer goes to the screen's corner first: a menu that opens under it would take the
    // highlight from the keys to the item under the pointer.
    const wxSize display = wxGetDisplaySize();
    const wxPoint corner(display.GetWidth() - 2, display.GetHeight() - 2);
    if (wxGetMousePosition() != corner) {
        wxUIActionSimulator().MouseMove(corner);
        PumpUntil([corner] { return wxGetMousePosition() == corner; }, 2000);
    }
    PressMenuKey(WXK_F10, opened(bar->GetMenu(0)));
    for (int step = 1, at = 0; step <= (bRight ? top : (count - top) % count) && watch.m_pOpened == bar->GetMenu(at); ++step) {
        at = bRight ? at + 1 : (at + count - 1) % count;
        PressMenuKey(bRight ? WXK_RIGHT : WXK_LEFT, opened(bar->GetMenu(at)));
    }
    if (watch.m_pOpened == chain.front()) {
        bThere = true;
        for (size_t level = 0; bThere && level < chain.size(); ++level) {
            wxMenu* menu = chain[level];
            // The item to reach in this menu: the target, or the submenu on the way to it.
            int wanted = id;
            if (level + 1 < chain.size())
                for (wxMenuItem* entry : menu->GetMenuItems())
                    if (entry->GetSubMenu() == chain[level + 1])
                        wanted = entry->GetId();
            // Down and Up skip separators and disabled items and wrap round: one pass, the
            // shorter way, gets there.
            const std::vector<wxMenuItem*> items = SelectableItems(menu);
            const auto at = std::find_if(items.begin(), items.end(), [wanted](wxMenuItem* entry) { return entry->GetId() == wanted; });
            const bool bUp = at - items.begin() > items.end() - at;
            const int steps = static_cast<int>(items.size()) + 1;
            for (int step = 0; step < steps && watch.m_nHighlighted != wanted; ++step) {
                const uint64_t before = watch.m_nHighlights;
                PressMenuKey(bUp ? WXK_UP : WXK_DOWN, [&watch, before] { return watch.m_nHighlights > before; });
            }
            bThere = watch.m_nHighlighted == wanted;
            if (bThere && level + 1 < chain.size()) {
                PressMenuKey(WXK_RIGHT, opened(chain[level + 1]));
                bThere = watch.m_pOpened == chain[level + 1];
            }
        }
    }
    if (!bThere) {
        ADD_FAILURE() << "the keys did not reach menu item " << id << " (highlighted " << watch.m_nHighlighted << ")";
        for (size_t i = 0; i <= chain.size(); ++i) {
            wxUIActionSimulator().Char(WXK_ESCAPE);
            PumpFor(100);
        }
        unbind();
        return false;
    }
    // Return chooses the item; a command that opens a modal dialog returns when it is gone.
    PressMenuKey(WXK_RETURN, [&watch, window] { return g_pMainWindow.load() != window || watch.m_nChosen > 0; });
    const bool bChosen = watch.m_nChosen > 0 || g_pMainWindow.load() != window;
    unbind();
    EXPECT_TRUE(bChosen) << "menu item " << id << " was not chosen";
    return bChosen;
}

TEscapedDialog CloseDialogByEscape(const std::function<void()>& open, int escapeAfterTicks)
{
    return CloseDialogByKey(open, WXK_ESCAPE, escapeAfterTicks);
}

TEscapedDialog CloseDialogByKey(const std::function<void()>& open, int keyCode, int escapeAfterTicks)
{
    TEscapedDialog result;
    struct TWatch : wxModalDialogHook {
        TEscapedDialog* m_pResult = nullptr;
        wxDialog* m_pDialog = nullptr;
        int Enter(wxDialog* dialog) override
        {
            m_pDialog = dialog;
            m_pResult->m_bShown = true;
            m_pResult->m_bFileDialog |= dynamic_cast<wxFileDialog*>(dialog) != nullptr;
            m_pResult->m_sTitle = dialog->GetTitle();
            return wxID_NONE;
        }
        void Exit(wxDialog*) override { m_pDialog = nullptr; }
    } watch;
    watch.m_pResult = &result;
    watch.Register();
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!watch.m_pDialog)
            return;
        if (++ticks == escapeAfterTicks) {
            wxUIActionSimulator().Char(keyCode);
        } else if (ticks > escapeAfterTicks + 60) {
            result.m_bForced = true;
            watch.m_pDialog->EndModal(wxID_CANCEL);
        }
    });
    timer.Start(100);
    open();
    PumpUntil([&] { return result.m_bShown && !watch.m_pDialog; }, 10000);
    timer.Stop();
    watch.Unregister();
    return result;
}

void ClickInWindow(const wxPoint& client, int button)
{
    auto* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load());
    wxUIActionSimulator sim;
    const wxPoint screen = window->ClientToScreen(client);
    if (wxGetMousePosition() != screen) {
        sim.MouseMove(screen);
        PumpUntil([screen] { return wxGetMousePosition() == screen; }, 2000);
    }
    const uint64_t before = window->GetHandledReleases();
    sim.MouseClick(button);
    PumpUntil([window, before] { return g_pMainWindow.load() != window || window->GetHandledReleases() > before; }, 5000);
}

TPopupChoice ChoosePopupMenuItem(const wxPoint& client, int id)
{
    TPopupChoice result;
    wxWindow* window = g_pMainWindow.load();
    TMenuWatch watch;
    int ticks = 0, openedAt = -1;
    bool bDone = false;
    auto opened = [&](wxMenuEvent& event) {
        if (openedAt < 0 && event.GetMenu()) {
            openedAt = ticks;
            result.m_bOpened = true;
            for (wxMenuItem* item : event.GetMenu()->GetMenuItems())
                if (!item->IsSeparator() && item->IsEnabled())
                    result.m_setEnabled.insert(item->GetId());
        }
        event.Skip();
    };
    window->Bind(wxEVT_MENU_OPEN, opened);
    window->Bind(wxEVT_MENU_HIGHLIGHT, &TMenuWatch::OnHighlight, &watch);
    // One key a tick, so that each highlight is seen before the next key; the first keys wait
    // two ticks after the popup is open (a busy machine may be slow to show it).
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        if (bDone)
            return;
        if (openedAt < 0) {
            bDone = ticks >= 60;
            return;
        }
        if (ticks < openedAt + 2)
            return;
        wxUIActionSimulator sim;
        if (id != wxID_NONE && watch.m_nHighlighted == id) {
            result.m_bChosen = true;
            sim.Char(WXK_RETURN);
            bDone = true;
        } else if (id == wxID_NONE || !result.m_setEnabled.count(id) || ticks > openedAt + 40) {
            sim.Char(WXK_ESCAPE);
            bDone = true;
        } else {
            sim.Char(WXK_DOWN);
        }
    });
    timer.Start(100);
    ClickInWindow(client, wxMOUSE_BTN_RIGHT);
    PumpUntil([&] { return bDone; }, 10000);
    timer.Stop();
    PumpFor(200);
    if (g_pMainWindow.load() == window) {
        window->Unbind(wxEVT_MENU_OPEN, opened);
        window->Unbind(wxEVT_MENU_HIGHLIGHT, &TMenuWatch::OnHighlight, &watch);
    }
    return result;
}

void DragInWindow(const wxPoint& from, const wxPoint& to)
{
    auto* window = dynamic_cast<TMainWindow*>(g_pMainWindow.load());
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(from));
    PumpFor(100);
    sim.MouseDown();
    PumpFor(100);
    sim.MouseMove(window->ClientToScreen(wxPoint((from.x + to.x) / 2, (from.y + to.y) / 2)));
    PumpFor(100);
    sim.MouseMove(window->ClientToScreen(to));
    PumpFor(100);
    const uint64_t before = window->GetHandledReleases();
    sim.MouseUp();
    PumpUntil([window, before] { return g_pMainWindow.load() != window || window->GetHandledReleases() > before; }, 5000);
}

wxPoint DescriptionPoint()
{
    PumpFor(50); // painted
    for (int x = 40; x < 640; ++x)
        if (IsPointOnDescription(x, 15) && IsPointOnDescription(x + 10, 15))
            return wxPoint(x + 10, 15);
    ADD_FAILURE() << "no description line painted";
    return wxPoint(300, 15);
}

wxPoint StipulationUpArrow()
{
    PumpFor(50); // painted
    const TRect& arrows = StipulationArrowsRect();
    return wxPoint(arrows.m_nLeft + 10, arrows.m_nTop + 5);
}

wxPoint FieldCentre(int field)
{
    int column = field % 8, row = field / 8;
    if (g_bBoardFlipped) {
        column = 7 - column;
        row = 7 - row;
    }
    return wxPoint(FIELD_SIZE * column + 25, BOARD_BOTTOM - FIELD_SIZE * row - 25);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // A start folder of its own, to show that the program writes nothing there (its own files go
    // to the user's folder, a temporary one in the tests).
    char pattern[] = "/tmp/velmora-window-tests-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder || chdir(folder) != 0)
        return 1;
    g_sTestDirectory = folder;
    // Runs side by side never see each other as a second instance.
    g_sSingleInstanceName = "VelmoraWindowTests" + std::to_string(getpid());
    WriteTextFile(g_sTestDirectory + "/sample_problems.cp",
                  ReadTextFile(std::string(VELMORA_SOURCE_DIR) + "/data/sample_problems.cp"));
    UseTestMessageBoxes();
    UseTestFileDialogs(true);
    testing::UnitTest::GetInstance()->listeners().Append(new TCleanStart);
    const int result = wxEntry(argc, argv);
    if (chdir("/") == 0)
        std::filesystem::remove_all(g_sTestDirectory);
    return result;
}

bool HoverPeekedRookMove()
{
    constexpr int A1 = 0, A8 = 56;
    {
        // A line under analysis as a solving thread leaves it: Ra1-a8+ and its position.
        CCriticalSectionGuard display(g_csDisplay);
        TPeekLineItem item{};
        item.m_Move = TMove{A1, A8, 0, 0};
        item.m_sText = "Ra1-a8";
        item.m_shSkipPly = 5;
        item.m_shPliesPlayed = 1;
        std::memcpy(item.m_cFields, g_pDisplayedChessboard->m_cFields, 64);
        item.m_cFields[A1] = 0;
        item.m_cFields[A8] = FIGURE_WHITE | FIGURE_ROOK;
        g_DisplayedProgress.m_vLine.assign(1, item);
        g_bStatusTextShown = false;
    }
    TakeScreenshot(); // lays the line out
    wxRect entry;
    {
        CCriticalSectionGuard display(g_csDisplay);
        const int32_t* r = g_DisplayedProgress.m_vLine[0].m_rcItem;
        entry = wxRect(wxPoint(r[0], r[1]), wxPoint(r[2], r[3]));
    }
    if (entry.GetWidth() <= 10)
        return false;
    wxUIActionSimulator sim;
    sim.MouseMove(g_pMainWindow.load()->ClientToScreen(wxPoint(entry.GetRight() - 5, entry.GetTop() + entry.GetHeight() / 2)));
    return PumpUntil([] { return g_nHoverEntry == 0; }, 3000);
}
