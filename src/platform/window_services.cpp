/*
 * Forwards the engine's requests to whatever window code has registered itself, through function
 * pointers held in atomics, so setters and callers may run on different threads without a lock.
 * Each request loads its pointer once and calls that copy, so the null test and the call see the
 * same handler; a handler replaced meanwhile may still run once more. With no handler set, the
 * message box falls back to text output and the other requests do nothing.
 */
#include "platform/window_services.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<TMessageBoxHandler> g_pMessageBoxHandler{nullptr};
std::atomic<TRepaintHandler> g_pRepaintHandler{nullptr};

std::atomic<TMenuRefreshHandler> g_pMenuRefreshHandler{nullptr};
std::atomic<TWindowIconHandler> g_pWindowIconHandler{nullptr};
std::atomic<TWindowTimerHandler> g_pWindowTimerHandler{nullptr};
std::atomic<TMessagePumpHandler> g_pMessagePumpHandler{nullptr};

} // namespace

void SetMenuRefreshHandler(TMenuRefreshHandler handler)
{
    g_pMenuRefreshHandler.store(handler);
}

void SetWindowIconHandler(TWindowIconHandler handler)
{
    g_pWindowIconHandler.store(handler);
}

void SetWindowTimerHandler(TWindowTimerHandler handler)
{
    g_pWindowTimerHandler.store(handler);
}

void SetMessagePumpHandler(TMessagePumpHandler handler)
{
    g_pMessagePumpHandler.store(handler);
}

void RefreshMenusAndButtons()
{
    if (TMenuRefreshHandler handler = g_pMenuRefreshHandler.load())
        handler();
}

void SetMainWindowIcons(int bigIcon, int smallIcon)
{
    if (TWindowIconHandler handler = g_pWindowIconHandler.load())
        handler(bigIcon, smallIcon);
}

void SetMainWindowTimer(unsigned id, unsigned milliseconds)
{
    if (TWindowTimerHandler handler = g_pWindowTimerHandler.load())
        handler(id, milliseconds);
}

void PumpMainWindowMessages()
{
    if (TMessagePumpHandler handler = g_pMessagePumpHandler.load())
        handler();
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler)
{
    // Swapping in one step lets a caller put the returned handler back later without losing one
    // set in between.
    return g_pMessageBoxHandler.exchange(handler);
}

void SetMainWindowRepaintHandler(TRepaintHandler handler)
{
    g_pRepaintHandler.store(handler);
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned buttons)
{
    if (TMessageBoxHandler handler = g_pMessageBoxHandler.load())
        return handler(text, caption, buttons);
    // The fallback ignores the buttons: caption "Load" and text "No file" print "Load: No file".
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return MESSAGE_BOX_ANSWER_OK;
}

bool MainWindowExists()
{
    // The repaint handler doubles as the sign that a window exists, so installing null makes this
    // false.
    return g_pRepaintHandler.load() != nullptr;
}

void RepaintMainWindow()
{
    if (TRepaintHandler handler = g_pRepaintHandler.load())
        handler();
}
