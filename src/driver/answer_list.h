// The answer list of the last exchange, as the other rooms read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallowbrindsey::driver {

struct AnswerRecord {
    std::int32_t id = 0;     // the position, from 1
    std::string respuesta;   // at most 63999 characters
    // The trailing blanks of the driver's text that respuesta drops (within
    // the 63999 characters).
    std::size_t dropped_blanks = 0;
};

// A copy of the answer list; none before the first exchange.
std::optional<std::vector<AnswerRecord>> AnswerList();

// The text at the position; empty when the list or the position is missing.
std::string AnswerAt(std::int32_t position);

// GetExtraField(n) with the trailing blanks the driver gave: a report's
// chunks keep them. Writes the trace lines of GetExtraField.
std::string GetExtraFieldAsGiven(std::int32_t n);

}  // namespace tallowbrindsey::driver
