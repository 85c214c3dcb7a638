// Message boxes. With no display the library answers a box through the
// handler set here (default: the box's default button); every box is traced
// as the step line "MessageBox=" + title + "|" + the lines joined by "|".
#pragma once

#include <functional>
#include <string>
#include <vector>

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

// Sets the handler that answers boxes when no desktop shows them (null: the
// default button). Returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace tallowbrindsey
