// The desktop backend: the windows and message boxes a person sees. It is
// built with Qt 6 Widgets when the library is (TB_WITH_QT); without it there
// is no desktop, and windows that need one cannot open.
#pragma once

#include "platform/event_loop.h"

namespace tallowbrindsey::platform {

// True when a window can be shown to a person from this thread: the backend
// is built in, the host runs a Qt widget application or a display is named
// (QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY), and this is the thread of
// that application.
bool DesktopAvailable();

// Lets the backend show the library's message boxes whenever a desktop is
// available (SetDesktopMessageBox). Run at start-up.
void InstallDesktop();

// The waiter for the event loop of a window on the desktop (null without
// one).
EventLoop::Waiter DesktopWaiter();

}  // namespace tallowbrindsey::platform
