#include "driver/driver_text.h"

#include <limits>

#include "platform/text.h"

namespace tallowbrindsey::driver {

std::int32_t ReadDriverNumber(std::string_view text) {
    text = text::Trim(text, text::kSpaceTab);
    if (text.empty()) return 0;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return 0;
    for (const char c : fraction)
        if (c < '0' || c > '9') return 0;
    std::int64_t value = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return 0;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(value);
}

std::string HexForm(std::string_view text) {
    std::uint32_t value;
    if (const std::int32_t number = ReadDriverNumber(text); number < 0)
        return {};
    else if (number == 0)
        return "0";
    else
        value = static_cast<std::uint32_t>(number);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (; value; value >>= 4) out.insert(out.begin(), kDigits[value & 0xF]);
    return out;
}

std::string Cut(std::string text, std::size_t limit) {
    if (text.size() > limit) text.resize(limit);
    return text;
}

}  // namespace tallowbrindsey::driver
