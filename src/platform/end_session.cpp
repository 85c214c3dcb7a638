#include "platform/end_session.h"

#include <mutex>

namespace tallowbrindsey::platform {

namespace {
// Start-up sets the handlers while the library loads, before this file's
// dynamic initialisers would run: built on first use instead.
struct Handlers {
    std::mutex mutex;
    OkToEndSessionHandler ok;
    EndSessionHandler end;
    int windows = 0;
};
Handlers& State() {
    static Handlers handlers;
    return handlers;
}
}  // namespace

void ds_SetOkToEndSessionHandler(OkToEndSessionHandler handler) {
    Handlers& state = State();
    std::lock_guard lock(state.mutex);
    state.ok = std::move(handler);
}

void ds_SetEndSessionHandler(EndSessionHandler handler) {
    Handlers& state = State();
    std::lock_guard lock(state.mutex);
    state.end = std::move(handler);
}

std::int32_t QueryEndSession(std::int32_t value) {
    OkToEndSessionHandler handler;
    {
        Handlers& state = State();
        std::lock_guard lock(state.mutex);
        handler = state.ok;
    }
    return handler ? handler(value) : 1;
}

void EndSession(std::int32_t value) {
    EndSessionHandler handler;
    {
        Handlers& state = State();
        std::lock_guard lock(state.mutex);
        handler = state.end;
    }
    if (handler) handler(value);
}

void RegisterForEndSession(bool add) {
    Handlers& state = State();
    std::lock_guard lock(state.mutex);
    state.windows += add ? 1 : -1;
}

int WindowsRegisteredForEndSession() {
    Handlers& state = State();
    std::lock_guard lock(state.mutex);
    return state.windows;
}

}  // namespace tallowbrindsey::platform
