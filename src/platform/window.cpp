#include "platform/window.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/end_session.h"

namespace tallowbrindsey::platform {

namespace {
// The windows open now, for the application's close-down.
std::mutex g_open_mutex;
std::set<WindowBase*> g_open;

void SetOpen(WindowBase* window, bool open) {
    std::lock_guard lock(g_open_mutex);
    if (open)
        g_open.insert(window);
    else
        g_open.erase(window);
}
}  // namespace

void PostCloseDownToOpenWindows() {
    std::lock_guard lock(g_open_mutex);
    for (WindowBase* window : g_open) window->Post(EventKind::CloseDown);
}

WindowBase::WindowBase(std::string label, std::string caption)
    : label_(std::move(label)), caption_(std::move(caption)) {}

// Undoes what Init registered when the window goes without its Kill (an
// exception on the way).
WindowBase::~WindowBase() {
    if (opened_) RegisterForEndSession(false);
    SetOpen(this, false);
}

void WindowBase::SetMinimumSize(int width, int height) {
    min_width_ = width;
    min_height_ = height;
    geometry_.width = std::max(geometry_.width, width);
    geometry_.height = std::max(geometry_.height, height);
}

Response WindowBase::Run() {
    if (!Init()) return response_;
    loop_.Run([this](const Event& event) { return TakeEvent(event) && !closing_; });
    Kill();
    return response_;
}

bool WindowBase::Init() {
    opened_ = true;
    RegisterForEndSession(true);
    SetOpen(this, true);
    Post(EventKind::OpenWindow);
    return true;
}

bool WindowBase::TakeEvent(const Event& event) {
    if (event.kind == EventKind::Accepted)
        TakeAccepted(event);
    else
        TakeWindowEvent(event);
    return true;
}

void WindowBase::TakeWindowEvent(const Event& event) {
    switch (event.kind) {
        case EventKind::CloseDown:
            response_ = Response::Cancelled;
            Close();
            break;
        case EventKind::CloseWindow:
            Close();
            break;
        default:
            break;
    }
}

void WindowBase::TakeAccepted(const Event&) {}

bool WindowBase::Kill() {
    if (opened_) RegisterForEndSession(false);
    SetOpen(this, false);
    opened_ = false;
    return true;
}

void WindowBase::RegisterProcedureName(ErrorManager* manager, const std::string& name, bool add) {
    if (manager) manager->RegisterProcedureName(name, add);
}

void WindowBase::RestoreWindowState(IniManager* manager, const std::string& section) {
    if (!manager) return;
    if (const auto state = manager->RestoreWindowState(section)) {
        geometry_ = *state;
        geometry_.width = std::max(geometry_.width, min_width_);
        geometry_.height = std::max(geometry_.height, min_height_);
    }
}

void WindowBase::SaveWindowState(IniManager* manager, const std::string& section) const {
    if (manager) manager->SaveWindowState(section, geometry_);
}

}  // namespace tallowbrindsey::platform
