// Small text helpers shared by every room: trims, ASCII case folding and the
// conversions between UTF-8 and the host's 8-bit code page (Latin-1).
#pragma once

#include <string>
#include <string_view>

namespace tallowbrindsey::text {

// Blank sets: the host's padding, blanks around a number or an address, and
// blanks around an INI line (a CRLF file leaves a "\r" behind).
inline constexpr std::string_view kBlank = " ";
inline constexpr std::string_view kSpaceTab = " \t";
inline constexpr std::string_view kLineBlanks = " \t\r";

std::string_view TrimLeft(std::string_view text, std::string_view blanks = kBlank);
std::string_view TrimRight(std::string_view text, std::string_view blanks = kBlank);
std::string_view Trim(std::string_view text, std::string_view blanks = kBlank);
bool IsBlank(std::string_view text, std::string_view blanks = kBlank);

// ASCII letters only, whatever the locale: bytes of 0x80 and above are
// characters of the code page and compare as they are.
char ToUpper(char c);
char ToLower(char c);
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Each byte as the character of that number.
std::string Latin1ToUtf8(std::string_view bytes);
// One byte of the code page appended as its UTF-8 character.
void AppendLatin1AsUtf8(std::string& out, char c);
// A character beyond U+00FF, and a byte that starts no well-formed
// sequence, becomes "?".
std::string Utf8ToLatin1(std::string_view text);

}  // namespace tallowbrindsey::text
