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
    // What respuesta drops of the driver's text: its trailing blanks and
    // whatever lies past 63999 characters. respuesta + rest is the text as
    // the driver gave it.
    std::string rest = {};
};

// The answer list of a failure that has no printer answer (no driver
// object, an exchange ended by Kill, a driver that threw, a request the
// library refused): position 1 the library's own error text, positions 2 to
// 4 empty, no extra fields. No host can read it as accepted: the readers of
// the statuses and of the return code give "" and the answer text is
// "1,ERROR|2,|3,|4,", with no return code.
std::vector<AnswerRecord> FailureAnswer(std::string error);
// Makes the failure form the answer list of the last exchange.
void ReplaceWithFailure(std::string error);
// The same, never throwing: when even the failure form cannot be built the
// answer list is dropped (no list: the readers and the answer text give "").
void StoreFailure(const std::string& error) noexcept;
// True when the list is a failure form (position 4, the return code, empty).
bool IsFailureAnswer(const std::vector<AnswerRecord>& list);

// Error texts of the failure form that more than one room gives.
inline constexpr const char* kNoDriverObject = "Error: no driver object";
inline constexpr const char* kCancelledByKill = "Error: exchange cancelled by Kill";
// The driver, or the library itself (out of memory), threw in an exchange.
inline constexpr const char* kExchangeFailed = "Error: exchange failed";

// A copy of the answer list; none before the first exchange.
std::optional<std::vector<AnswerRecord>> AnswerList();

// The text at the position; empty when the list or the position is missing.
std::string AnswerAt(std::int32_t position);

// GetExtraField(n) as the driver gave it, with its trailing blanks and
// past 63999 characters: a report's chunks are kept whole. Writes the trace
// lines of GetExtraField.
std::string GetExtraFieldAsGiven(std::int32_t n);

}  // namespace tallowbrindsey::driver
