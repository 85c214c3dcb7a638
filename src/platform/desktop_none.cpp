// Built without a desktop backend: there is no desktop.
#include "platform/desktop.h"

namespace tallowbrindsey::platform {

bool DesktopAvailable() { return false; }
void InstallDesktop() {}
EventLoop::Waiter DesktopWaiter() { return {}; }

}  // namespace tallowbrindsey::platform
