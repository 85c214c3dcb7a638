#include "commands/decimal.h"

#include <algorithm>

#include "platform/text.h"

namespace tallowbrindsey::commands {

Decimal Decimal::FromInt(std::int64_t value) {
    Decimal d;
    d.negative_ = value < 0;
    // Through the unsigned magnitude, so the lowest value has one too.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    while (magnitude) {
        d.digits_.push_back(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    }
    std::reverse(d.digits_.begin(), d.digits_.end());
    d.Normalise();
    return d;
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    text = text::Trim(text);
    if (text.empty()) return std::nullopt;
    Decimal d;
    std::size_t i = 0;
    if (text[0] == '+' || text[0] == '-') {
        d.negative_ = text[0] == '-';
        i = 1;
    }
    bool point = false;
    bool any_digit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            d.digits_.push_back(c);
            any_digit = true;
            if (point) ++d.scale_;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!any_digit) return std::nullopt;
    d.Normalise();
    return d;
}

std::optional<Decimal> Decimal::FromPacked(std::span<const std::byte> bytes, int places) {
    if (bytes.empty()) return Decimal{};
    Decimal d;
    const auto sign = static_cast<unsigned>(bytes[0]) >> 4;
    d.negative_ = sign != 0;
    for (std::size_t n = 1; n < bytes.size() * 2; ++n) {
        const auto byte = static_cast<unsigned>(bytes[n / 2]);
        const unsigned digit = n % 2 ? byte & 0x0F : byte >> 4;
        if (digit > 9) return std::nullopt;
        d.digits_.push_back(static_cast<char>('0' + digit));
    }
    d.scale_ = std::min<int>(places, static_cast<int>(d.digits_.size()));
    d.Normalise();
    return d;
}

bool Decimal::ToPacked(std::span<std::byte> bytes, int digits, int places) const {
    if (scale_ > places || IntegerDigits() > digits - places) return false;
    if (bytes.size() < PackedSize(digits)) return false;
    // All digits of the field, places included, right-aligned.
    std::string all = digits_ + std::string(static_cast<std::size_t>(places - scale_), '0');
    const std::size_t nibbles = bytes.size() * 2 - 1;
    all.insert(0, nibbles - all.size(), '0');
    std::fill(bytes.begin(), bytes.end(), std::byte{0});
    if (negative_) bytes[0] = std::byte{0xD0};
    for (std::size_t n = 1; n <= nibbles; ++n) {
        const auto digit = static_cast<unsigned>(all[n - 1] - '0');
        auto& byte = bytes[n / 2];
        byte |= std::byte(static_cast<unsigned char>(n % 2 ? digit : digit << 4));
    }
    return true;
}

Decimal Decimal::Shifted(int k) const {
    Decimal d = *this;
    if (d.IsZero() || k <= 0) return d;
    const int moved = std::min(k, d.scale_);
    d.scale_ -= moved;
    d.digits_.append(static_cast<std::size_t>(k - moved), '0');
    d.Normalise();
    return d;
}

int Decimal::IntegerDigits() const { return std::max(0, static_cast<int>(digits_.size()) - scale_); }

std::optional<std::int64_t> Decimal::ToInt64() const {
    if (scale_ != 0) return std::nullopt;
    if (digits_.size() > 19) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (const char c : digits_) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    const std::uint64_t limit = negative_ ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit) return std::nullopt;
    return negative_ ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::uint64_t Decimal::WholePartBits() const {
    std::uint64_t bits = 0;
    const auto whole = static_cast<std::size_t>(IntegerDigits());
    for (std::size_t i = 0; i < whole; ++i) bits = bits * 10 + static_cast<unsigned>(digits_[i] - '0');
    return negative_ ? 0 - bits : bits;
}

std::string Decimal::Text(int min_places) const {
    const int places = std::max(scale_, min_places);
    std::string text;
    if (negative_) text.push_back('-');
    const auto whole = static_cast<std::size_t>(IntegerDigits());
    if (whole == 0) text.push_back('0');
    else text.append(digits_, 0, whole);
    if (places > 0) {
        text.push_back('.');
        text.append(digits_, whole, std::string::npos);
        text.append(static_cast<std::size_t>(places - scale_), '0');
    }
    return text;
}

void Decimal::Normalise() {
    while (scale_ > 0 && !digits_.empty() && digits_.back() == '0') {
        digits_.pop_back();
        --scale_;
    }
    const auto first = digits_.find_first_not_of('0');
    if (first == std::string::npos) {
        digits_.clear();
        scale_ = 0;
        negative_ = false;
        return;
    }
    // Leading zeros may only go where they are integer digits.
    const auto integer = digits_.size() - static_cast<std::size_t>(scale_);
    digits_.erase(0, std::min(first, integer));
}

}  // namespace tallowbrindsey::commands
