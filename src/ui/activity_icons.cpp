// The window's icons that tell whether anything is being solved: idle, running (the small icon
// turns), or everything paused. The solving bookkeeping chooses them by number; the images are
// drawn here, and the notification-area icon follows them while the window is in the tray.
#include "ui/activity_icons.h"
#include "ui/main_window.h"
#include "ui/shell_commands.h"
#include "ui/window_state.h"

#include "platform/threads.h"
#include "platform/window_services.h"
#include "solving/solving_bookkeeping.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/timer.h>

#include <cmath>
#include <memory>

namespace {

int g_nShownBigIcon = ICON_IDLE_BIG;
int g_nShownSmallIcon = ICON_IDLE_SMALL;
std::unique_ptr<wxTimer> g_pAnimationTimer;

bool IsBigIcon(int id)
{
    return id == ICON_IDLE_BIG || id == ICON_RUNNING_BIG || id == ICON_PAUSED_BIG;
}

wxColour StateColour(int id)
{
    if (id == ICON_IDLE_BIG || id == ICON_IDLE_SMALL)
        return wxColour(128, 128, 128);
    if (id == ICON_PAUSED_BIG)
        return wxColour(224, 160, 32);
    return wxColour(48, 160, 64);
}

void ApplyIcons()
{
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    if (!window)
        return;
    wxIconBundle icons;
    icons.AddIcon(ActivityIcon(g_nShownBigIcon));
    icons.AddIcon(ActivityIcon(g_nShownSmallIcon));
    window->SetIcons(icons);
}

void OnActivityIcons(int bigIcon, int smallIcon)
{
    RunOnGuiThread([bigIcon, smallIcon] {
        if (bigIcon)
            g_nShownBigIcon = bigIcon;
        if (smallIcon)
            g_nShownSmallIcon = smallIcon;
        ApplyIcons();
        // The tray shows the icon just set: the big running one, or the small one.
        if (IsTrayIconShown())
            SetTrayIconImage(ActivityIcon(smallIcon ? smallIcon : bigIcon));
    });
}

void OnActivityTimer(unsigned id, unsigned milliseconds)
{
    if (id != ACTIVITY_TIMER_ID)
        return;
    RunOnGuiThread([milliseconds] {
        if (!g_pAnimationTimer) {
            g_pAnimationTimer = std::make_unique<wxTimer>();
            g_pAnimationTimer->Bind(wxEVT_TIMER, [](wxTimerEvent&) { ActivityIconTimerProc(ACTIVITY_TIMER_ID); });
        }
        if (milliseconds)
            g_pAnimationTimer->Start(static_cast<int>(milliseconds));
        else
            g_pAnimationTimer->Stop();
    });
}

} // namespace

wxIcon ActivityIcon(int id)
{
    const int size = IsBigIcon(id) ? 32 : 16;
    wxBitmap bitmap(size, size, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // A board of four squares in the state's colour.
        const wxColour colour = StateColour(id);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(0, 0, size / 2, size / 2);
        dc.DrawRectangle(size / 2, size / 2, size / 2, size / 2);
        dc.SetBrush(wxBrush(colour.ChangeLightness(160)));
        dc.DrawRectangle(size / 2, 0, size / 2, size / 2);
        dc.DrawRectangle(0, size / 2, size / 2, size / 2);
        // The frames of the running animation: a dot going round, one eighth a frame.
        if (id >= ACTIVITY_ICON_FRAMES[0] && id <= ACTIVITY_ICON_FRAMES[7]) {
            const double angle = (id - ACTIVITY_ICON_FRAMES[0]) * M_PI / 4;
            const int x = size / 2 + static_cast<int>(std::lround(std::sin(angle) * size / 3));
            const int y = size / 2 - static_cast<int>(std::lround(std::cos(angle) * size / 3));
            dc.SetBrush(*wxBLACK_BRUSH);
            dc.DrawCircle(x, y, size / 8);
        }
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

void InstallActivityIcons()
{
    // The bookkeeping tries its lock and pumps the events on this thread, never blocks there.
    g_nGuiThreadId.store(GetCurrentThreadId());
    g_nShownBigIcon = ICON_IDLE_BIG;
    g_nShownSmallIcon = ICON_IDLE_SMALL;
    SetWindowIconHandler(OnActivityIcons);
    SetWindowTimerHandler(OnActivityTimer);
}

void ShowIdleActivityIcons()
{
    ApplyIcons();
}

void RemoveActivityIcons()
{
    SetWindowIconHandler(nullptr);
    SetWindowTimerHandler(nullptr);
    g_pAnimationTimer.reset();
}
