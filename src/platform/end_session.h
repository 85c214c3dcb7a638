// The end-of-session handlers: what the library answers when the system asks
// whether the session may end (log-off, shut-down), and what it does when
// the session ends. Windows of the library consult them while open.
#pragma once

#include <cstdint>
#include <functional>

namespace tallowbrindsey::platform {

using OkToEndSessionHandler = std::function<std::int32_t(std::int32_t)>;
using EndSessionHandler = std::function<void(std::int32_t)>;

void ds_SetOkToEndSessionHandler(OkToEndSessionHandler handler);
void ds_SetEndSessionHandler(EndSessionHandler handler);

// Called by an open window when the system asks: the handler's answer
// (1, "may end", when none is set).
std::int32_t QueryEndSession(std::int32_t value);
void EndSession(std::int32_t value);

// Windows register for the query while they are open.
void RegisterForEndSession(bool add);
int WindowsRegisteredForEndSession();

}  // namespace tallowbrindsey::platform
