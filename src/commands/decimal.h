// Exact decimal numbers: every price, rate and amount of the named
// operations passes through this type, never through binary floating point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallowbrindsey::commands {

class Decimal {
public:
    Decimal() = default;  // zero
    static Decimal FromInt(std::int64_t value);

    // The number a text spells: blanks around it are ignored, then an
    // optional "+" or "-", digits with at most one ".", at least one digit.
    // Anything else (letters, "1,5", an exponent, a second point) is no number.
    static std::optional<Decimal> Parse(std::string_view text);

    // Packed bytes of d digits with p places (byte form in record.h). None
    // when a digit half-byte is above 9.
    static std::optional<Decimal> FromPacked(std::span<const std::byte> bytes, int places);
    // Writes the value into packed bytes of d digits with p places. False,
    // and the bytes untouched, when the value needs more places or more
    // integer digits than declared.
    bool ToPacked(std::span<std::byte> bytes, int digits, int places) const;

    // Times 10 to the power k (k >= 0): moving the point, so always exact.
    Decimal Shifted(int k) const;

    bool IsZero() const { return digits_.empty(); }
    bool IsNegative() const { return negative_; }
    bool IsWhole() const { return scale_ == 0; }
    int Places() const { return scale_; }  // fractional digits without trailing zeros
    int IntegerDigits() const;             // 0 for a value below 1
    // The value when it is whole and fits; none otherwise.
    std::optional<std::int64_t> ToInt64() const;
    // The whole part (toward zero) reduced to its lowest 64 bits.
    std::uint64_t WholePartBits() const;

    // Decimal digits, "-" before a negative value, "." before the
    // fractional digits; at least min_places of them (zeros added), never
    // fewer than the value has. A whole value with min_places 0 has no point.
    std::string Text(int min_places = 0) const;

    friend bool operator==(const Decimal&, const Decimal&) = default;

private:
    bool negative_ = false;
    std::string digits_;  // all digits, no leading zeros, no trailing fractional zeros
    int scale_ = 0;       // how many of digits_ are fractional

    void Normalise();
};

// Packed bytes of a field of d digits: d / 2 + 1.
constexpr std::size_t PackedSize(int digits) { return static_cast<std::size_t>(digits / 2 + 1); }

}  // namespace tallowbrindsey::commands
