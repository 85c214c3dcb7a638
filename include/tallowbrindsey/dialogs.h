// Message boxes. A handler set here answers every box; without one the
// desktop shows the box when a display is present, and otherwise the box's
// default button answers it. Every box is traced as the step line
// "MessageBox=" + title + "|" + the lines joined by "|".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButton { Ok, Cancel, Yes, No };

struct MessageBox {
    std::string title;
    std::vector<std::string> lines;
    MessageIcon icon = MessageIcon::None;
    std::vector<MessageButton> buttons{MessageButton::Ok};
    MessageButton default_button = MessageButton::Ok;
};

using MessageBoxHandler = std::function<MessageButton(const MessageBox&)>;

// Sets the handler that answers every box (null: the desktop shows them,
// or the default button answers). Returns the previous one.
TALLOWBRINDSEY_API MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace tallowbrindsey
