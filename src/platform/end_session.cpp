#include "platform/end_session.h"

#include <mutex>

namespace tallowbrindsey::platform {

namespace {
std::mutex g_mutex;
OkToEndSessionHandler g_ok_handler;
EndSessionHandler g_end_handler;
int g_windows = 0;
}  // namespace

void ds_SetOkToEndSessionHandler(OkToEndSessionHandler handler) {
    std::lock_guard lock(g_mutex);
    g_ok_handler = std::move(handler);
}

void ds_SetEndSessionHandler(EndSessionHandler handler) {
    std::lock_guard lock(g_mutex);
    g_end_handler = std::move(handler);
}

std::int32_t QueryEndSession(std::int32_t value) {
    OkToEndSessionHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_ok_handler;
    }
    return handler ? handler(value) : 1;
}

void EndSession(std::int32_t value) {
    EndSessionHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_end_handler;
    }
    if (handler) handler(value);
}

void RegisterForEndSession(bool add) {
    std::lock_guard lock(g_mutex);
    g_windows += add ? 1 : -1;
}

int WindowsRegisteredForEndSession() {
    std::lock_guard lock(g_mutex);
    return g_windows;
}

}  // namespace tallowbrindsey::platform
