#include "commands/answer_text.h"

#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey::commands {

std::string AnswerText(const std::optional<std::vector<driver::AnswerRecord>>& list) {
    std::string text;
    if (!list || list->size() < 2) return text;
    for (const auto& item : *list) {
        if (!text.empty()) text.push_back('|');
        text += std::to_string(item.id);
        text.push_back(',');
        const std::string value = Clip(item.respuesta);
        if (value.find(',') != std::string::npos) {
            text.push_back('"');
            text += value;
            text.push_back('"');
        } else {
            text += value;
        }
    }
    return text;
}

}  // namespace tallowbrindsey::commands
