// The answer list of the last exchange, as the other rooms read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallowbrindsey::driver {

struct AnswerRecord {
    std::int32_t id = 0;     // the position, from 1
    std::string respuesta;   // at most 63999 characters
};

// A copy of the answer list; none before the first exchange.
std::optional<std::vector<AnswerRecord>> AnswerList();

// The text at the position; empty when the list or the position is missing.
std::string AnswerAt(std::int32_t position);

}  // namespace tallowbrindsey::driver
