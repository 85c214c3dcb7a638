#include "platform/dialogs.h"

#include <mutex>

#include "platform/trace_internal.h"

namespace tallowbrindsey {

namespace {
// Start-up installs the desktop backend while the library loads, before the
// dynamic initialisers of this file have run: the state lives in a
// function-local static, built on first use whatever the order.
struct Boxes {
    std::mutex mutex;
    MessageBoxHandler handler;
    platform::DesktopMessageBox desktop;
};
Boxes& State() {
    static Boxes boxes;
    return boxes;
}
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    Boxes& state = State();
    std::lock_guard lock(state.mutex);
    std::swap(state.handler, handler);
    return handler;
}

namespace platform {

void SetDesktopMessageBox(DesktopMessageBox backend) {
    Boxes& state = State();
    std::lock_guard lock(state.mutex);
    state.desktop = std::move(backend);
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
        Boxes& state = State();
        std::lock_guard lock(state.mutex);
        handler = state.handler;
        desktop = state.desktop;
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
