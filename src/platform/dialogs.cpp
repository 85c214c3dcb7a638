#include "platform/dialogs.h"

#include <mutex>

#include "platform/trace_internal.h"

namespace tallowbrindsey {

namespace {
std::mutex g_mutex;
MessageBoxHandler g_handler;
platform::DesktopMessageBox g_desktop;
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

namespace platform {

void SetDesktopMessageBox(DesktopMessageBox backend) {
    std::lock_guard lock(g_mutex);
    g_desktop = std::move(backend);
}

MessageButton ShowMessage(const MessageBox& box) {
    if (trace::On()) {
        std::string line = "MessageBox=" + box.title;
        for (const auto& text : box.lines) line += "|" + text;
        trace::Step(line);
    }
    MessageBoxHandler handler;
    DesktopMessageBox desktop;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
        desktop = g_desktop;
    }
    // A handler set by the host or a test answers first: it has said that it
    // answers boxes itself (and a test must never wait on a real box).
    if (handler) return handler(box);
    MessageButton answer = box.default_button;
    if (desktop && desktop(box, answer)) return answer;
    return box.default_button;
}

}  // namespace platform
}  // namespace tallowbrindsey
