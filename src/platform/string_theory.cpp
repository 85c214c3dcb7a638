/*
 * Keeps one text value and a separate list of lines: Split cuts the value into the list, GetLine
 * reads from it and Join builds the value from it again. Clip and Join change only the value, so
 * the list stays as the last Split left it.
 */
#include "tallowbrindsey/string_theory.h"

#include "platform/atomic_file.h"
#include "platform/text.h"

namespace tallowbrindsey {

std::string Clip(std::string_view text) {
    return std::string(text::TrimRight(text));
}

void StringTheory::Split(std::string_view separator) {
    lines_.clear();
    if (value_.empty()) return;
    // An empty separator is found at every position without moving start on, so the loop below
    // would never end.
    if (separator.empty()) {
        lines_.push_back(value_);
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const auto at = value_.find(separator, start);
        if (at == std::string::npos) {
            // The rest is added even when empty: "a,b," split at "," gives "a", "b" and "".
            lines_.push_back(value_.substr(start));
            return;
        }
        lines_.push_back(value_.substr(start, at - start));
        start = at + separator.size();
    }
}

// Lines count from 1; a number out of range reads like an empty line.
std::string StringTheory::GetLine(std::size_t n) const {
    return n >= 1 && n <= lines_.size() ? lines_[n - 1] : std::string{};
}

void StringTheory::Join(std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) joined.append(separator);
        joined.append(lines_[i]);
    }
    value_ = std::move(joined);
}

void StringTheory::Clip() { value_ = tallowbrindsey::Clip(value_); }

std::string StringTheory::Between(std::string_view left, std::string_view right) const {
    const auto start = value_.find(left);
    if (start == std::string::npos) return {};
    const auto from = start + left.size();
    if (right.empty()) return value_.substr(from);
    const auto end = value_.find(right, from);
    if (end == std::string::npos) return {};
    return value_.substr(from, end - from);
}

bool StringTheory::SaveFile(const std::string& path) const {
    return platform::WriteFileAtomically(path, value_);
}

}  // namespace tallowbrindsey
