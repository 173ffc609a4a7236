#include "platform/window_services.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<TMessageBoxHandler> g_pMessageBoxHandler{nullptr};
std::atomic<TRepaintHandler> g_pRepaintHandler{nullptr};

} // namespace

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler)
{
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
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return MESSAGE_BOX_ANSWER_OK;
}

bool MainWindowExists()
{
    return g_pRepaintHandler.load() != nullptr;
}

void RepaintMainWindow()
{
    if (TRepaintHandler handler = g_pRepaintHandler.load())
        handler();
}
