/*
 * Routes messages through one process-wide atomic function pointer, which starts at the
 * standard-error printer and is never null, since installing null stores that printer instead.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace {

void PrintMessage(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

std::atomic<MessageBoxHandler> g_MessageBoxHandler{PrintMessage};

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    return g_MessageBoxHandler.exchange(handler ? handler : PrintMessage);
}

void ShowMessageBox(const std::string& caption, const std::string& text)
{
    g_MessageBoxHandler.load()(caption, text);
}
