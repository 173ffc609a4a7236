#include "window_test_support.h"

#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

std::vector<TShownBox> g_vShownBoxes;
int g_nBoxAnswer = 1;
std::vector<TShownFileDialog> g_vFileDialogs;
std::wstring g_sFileDialogAnswer;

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

namespace {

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
    PumpUntil([window] { return window && window->IsShownOnScreen(); });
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

wxPoint FieldCentre(int field)
{
    int column = field % 8, row = field / 8;
    if (g_bBoardRotated) {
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
    SetMessageBoxHook([](const std::wstring& text, const std::wstring& caption, unsigned buttons) {
        g_vShownBoxes.push_back({text, caption, buttons});
        return g_nBoxAnswer;
    });
    UseTestFileDialogs(true);
    const int result = wxEntry(argc, argv);
    if (chdir("/") == 0)
        std::filesystem::remove_all(g_sTestDirectory);
    return result;
}
