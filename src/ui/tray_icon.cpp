// Minimising to the notification area, and the processor-affinity submenu of the Priority menu.
#include "ui/activity_icons.h"
#include "ui/shell_commands.h"

#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/window_state.h"

#include "platform/processor_count.h"
#include "platform/program_options.h"

#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/taskbar.h>
#include <wx/utils.h>

#include <dirent.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int CMD_TRAY_SHOW_PROGRAM = 300;
constexpr int CMD_TRAY_CLOSE_PROGRAM = 310;

class TTrayIcon : public wxTaskBarIcon {
public:
    TTrayIcon()
    {
        Bind(wxEVT_MENU, [](wxCommandEvent&) { RestoreWindowFromTray(); }, CMD_TRAY_SHOW_PROGRAM);
        Bind(wxEVT_MENU, [](wxCommandEvent&) { CloseProgramFromTray(); }, CMD_TRAY_CLOSE_PROGRAM);
        // The right button brings the popup by itself; the left one too.
        Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) {
            std::unique_ptr<wxMenu> menu(CreatePopupMenu());
            PopupMenu(menu.get());
        });
    }

protected:
    // The popup of the icon (left and right button alike).
    wxMenu* CreatePopupMenu() override { return CreateTrayPopupMenu(); }
};

std::unique_ptr<TTrayIcon> g_pTrayIcon;
wxFrame* g_pTrayWindow = nullptr; // the window hidden behind the icon, null while none is shown

// The processors of the system (those the machine has online) and the process's own.
bool ReadAffinityMasks(uint64_t& process, uint64_t& system)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return false;
    process = 0;
    for (int i = 0; i < 64; ++i)
        if (CPU_ISSET(i, &set))
            process |= uint64_t(1) << i;
    const uint64_t count = GetProcessorCount(true, true);
    system = count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    return true;
}

// Every thread of the process gets the mask (threads started later inherit the window's).
bool ApplyProcessAffinity(uint64_t mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < 64; ++i)
        if (mask & (uint64_t(1) << i))
            CPU_SET(i, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        return false;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                sched_setaffinity(static_cast<pid_t>(std::atoi(entry->d_name)), sizeof set, &set);
        closedir(tasks);
    }
    return true;
}

// What the check marks showed at the last refresh: the mask the user changes one bit of.
uint64_t g_nShownAffinityMask = 0;

wxMenuBar* MainMenuBar()
{
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    return window ? window->GetMenuBar() : nullptr;
}

} // namespace

wxMenu* CreateTrayPopupMenu()
{
    auto* menu = new wxMenu();
    menu->Append(CMD_TRAY_SHOW_PROGRAM, Tr(L"Pokaż program", L"Show program", L"Показати програму"));
    menu->AppendSeparator();
    menu->Append(CMD_TRAY_CLOSE_PROGRAM, Tr(L"Zamknij program", L"Close program", L"Закрити програму"));
    return menu;
}

bool MinimizeWindowToTray(wxFrame* window)
{
    if (!g_pTrayIcon)
        g_pTrayIcon = std::make_unique<TTrayIcon>();
    if (!g_pTrayWindow) {
        g_pTrayWindow = window;
        if (!wxTaskBarIcon::IsAvailable() ||
            !g_pTrayIcon->SetIcon(wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_OTHER, wxSize(16, 16)))) {
            g_pTrayWindow = nullptr;
            ShowWindowMessageBox(L"Unable to Set Tray Icon", L"", MESSAGE_BOX_OK);
            window->Iconize(false);
            return false;
        }
    }
    window->Iconize(true);
    window->Hide();
    return true;
}

bool IsTrayIconShown()
{
    return g_pTrayWindow != nullptr;
}

void SetTrayIconImage(const wxIcon& icon)
{
    if (g_pTrayIcon && g_pTrayWindow)
        g_pTrayIcon->SetIcon(icon);
}

void RemoveTrayIcon()
{
    if (g_pTrayIcon && g_pTrayWindow)
        g_pTrayIcon->RemoveIcon();
    g_pTrayWindow = nullptr;
}

void RestoreWindowFromTray()
{
    wxFrame* window = g_pTrayWindow;
    RemoveTrayIcon();
    if (window) {
        window->Iconize(false);
        window->Show();
        window->Raise();
    }
}

void DestroyTrayIcon()
{
    RemoveTrayIcon();
    if (g_pTrayIcon) {
        g_pTrayIcon->Destroy();
        g_pTrayIcon.release(); // destroyed by the toolkit when idle
    }
}

void FillAffinitySubmenu(wxMenu* menu)
{
    if (!menu)
        return;
    uint64_t process = 0, system = 0;
    const bool bMasks = ReadAffinityMasks(process, system);
    if (GetProcessorCount(true, true) <= 1 || !bMasks) {
        menu->Check(CMD_PROCESSOR_FIRST, true);
        menu->Enable(CMD_PROCESSOR_FIRST, false);
        return;
    }
    for (int bit = 1; bit < 64; ++bit)
        if (system & (uint64_t(1) << bit))
            menu->AppendCheckItem(CMD_PROCESSOR_FIRST + bit, wxString::Format("Procesor %d", bit));
    for (int i = 0; i < 64; ++i)
        if (wxMenuItem* item = menu->FindItem(CMD_PROCESSOR_FIRST + i))
            item->Check((process >> i) & 1);
}

void UpdateAffinityCheckMarks()
{
    wxMenuBar* bar = MainMenuBar();
    uint64_t process = 0, system = 0;
    if (!bar || GetProcessorCount(true, true) <= 1 || !ReadAffinityMasks(process, system))
        return;
    g_nShownAffinityMask = 0;
    for (int i = 0; i < 64; ++i)
        if (wxMenuItem* item = bar->FindItem(CMD_PROCESSOR_FIRST + i)) {
            const bool bOn = (process >> i) & 1;
            item->Check(bOn);
            if (bOn)
                g_nShownAffinityMask |= uint64_t(1) << i;
        }
}

void ToggleProcessorAffinity(int index)
{
    uint64_t process = 0, system = 0;
    if (index < 0 || index >= 64 || !ReadAffinityMasks(process, system))
        return;
    const uint64_t count = GetProcessorCount(true, true);
    const uint64_t used = count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    // The toolkit toggles a check item itself when it is clicked: the mask shown is the one the
    // last refresh set.
    const uint64_t shown = g_nShownAffinityMask & used;
    if (shown == (process & used)) {
        const uint64_t wanted = shown ^ (uint64_t(1) << index);
        if (wanted != 0) // the system refuses an empty mask
            ApplyProcessAffinity(wanted);
    } else {
        ShowWindowMessageBox(Tr(L"Ustawienia zostały zmienione poza programem.\nPonów próbę zmiany ustawień.",
                                L"Settings were changed outside the program.\nRetry the attempt to change settings.",
                                L"Налаштування змінено поза програмою.\nПовторіть спробу змінити налаштування."),
                             InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
    }
    UpdateMenusAndButtons();
    UpdateAffinityCheckMarks(); // also when the refresh finds nothing shown
}

void CloseProgramFromTray()
{
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    // A refusal leaves the program where it was: hidden behind its icon.
    if (!window || !CanCloseProgram())
        return;
    RemoveTrayIcon();
    window->Close(true); // asked already
}

void HandleWindowIconized(wxFrame* window, bool bIconized)
{
    if (!bIconized || IsTrayIconShown())
        return;
    const uint8_t mode = g_ProgramOptions.MinimizeToTray;
    if (mode == 1 || (mode > 1 && wxGetKeyState(WXK_CONTROL)))
        MinimizeWindowToTray(window);
}
