#pragma once

#include <functional>

#include "tallowbrindsey/dialogs.h"

namespace tallowbrindsey::platform {

// Shows the box and returns the button that answered it.
MessageButton ShowMessage(const MessageBox& box);

// A desktop backend that shows boxes to a person when no handler is set; it
// returns false when it cannot (no display), and the default button answers.
using DesktopMessageBox = std::function<bool(const MessageBox&, MessageButton&)>;
void SetDesktopMessageBox(DesktopMessageBox backend);

}  // namespace tallowbrindsey::platform
