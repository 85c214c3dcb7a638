#pragma once

#include <functional>

#include "tallowbrindsey/dialogs.h"

namespace tallowbrindsey::platform {

// Shows the box and returns the button that answered it.
MessageButton ShowMessage(const MessageBox& box);

// A desktop backend that can show boxes to a person; it returns false when
// it cannot (no display), and the headless handler answers instead.
using DesktopMessageBox = std::function<bool(const MessageBox&, MessageButton&)>;
void SetDesktopMessageBox(DesktopMessageBox backend);

}  // namespace tallowbrindsey::platform
