// The answer list of the last exchange as one text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/answer_list.h"

namespace tallowbrindsey::commands {

// Each item its position, "," and its text without trailing blanks (between
// double quotes when it holds a comma), the items joined by "|". The empty
// text when there is no list or it holds fewer than two items.
std::string AnswerText(const std::optional<std::vector<driver::AnswerRecord>>& list);

}  // namespace tallowbrindsey::commands
