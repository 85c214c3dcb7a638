// The string object (StringTheory): a text value and the line list that a
// split leaves.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

class TALLOWBRINDSEY_API StringTheory {
public:
    StringTheory() = default;
    explicit StringTheory(std::string value) : value_(std::move(value)) {}

    const std::string& GetValue() const { return value_; }
    void SetValue(std::string value) { value_ = std::move(value); }

    // Splits the value at every separator into the line list: empty fields
    // count, a trailing separator gives an empty last line, and an empty
    // value gives no line. The value itself is unchanged.
    void Split(std::string_view separator);
    std::size_t Records() const { return lines_.size(); }
    // Line n, from 1; the empty text outside the list.
    std::string GetLine(std::size_t n) const;
    const std::vector<std::string>& Lines() const { return lines_; }
    void AddLine(std::string line) { lines_.push_back(std::move(line)); }
    void FreeLines() { lines_.clear(); }

    // Sets the value to the lines joined by the separator.
    void Join(std::string_view separator);

    // Removes trailing blanks from the value.
    void Clip();

    // The text between the first `left` and the next `right` after it; the
    // empty text when either is missing. An empty `right` takes the rest.
    std::string Between(std::string_view left, std::string_view right) const;

    // Writes the value to the file, replacing it atomically. False on failure.
    bool SaveFile(const std::string& path) const;

private:
    std::string value_;
    std::vector<std::string> lines_;
};

// Trailing blanks removed.
TALLOWBRINDSEY_API std::string Clip(std::string_view text);

}  // namespace tallowbrindsey
