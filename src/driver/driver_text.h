// How the exchange reads the driver's texts (rules in tallowbrindsey/driver.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowbrindsey::driver {

inline constexpr std::size_t kMaxDataField = 1203;  // DATAFIELD of DatosQ
inline constexpr std::size_t kMaxAnswer = 63999;    // RESPUESTA of RespuestaQ

// The number a driver text spells: sign, digits, fraction dropped; 0 for
// anything else.
std::int32_t ReadDriverNumber(std::string_view text);

// The text read as a number, in upper-case base 16 without leading zeros;
// "0" for 0 and the empty text for a negative number.
std::string HexForm(std::string_view text);

// The text cut to at most `limit` characters.
std::string Cut(std::string text, std::size_t limit);

}  // namespace tallowbrindsey::driver
