/*
 * Trims, compares and converts text held as single bytes or UTF-8. The trim functions return views
 * into the caller's bytes, which must outlive the result, while the conversions return new
 * strings. Case changes touch ASCII letters only, whatever the locale.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tallowbrindsey::text {

namespace {
// A byte test instead of find_*_not_of, which searches the set with memchr
// once per byte: host fields are padded with runs of blanks.
bool InSet(char c, std::string_view set) { return std::find(set.begin(), set.end(), c) != set.end(); }
}  // namespace

std::string_view TrimLeft(std::string_view text, std::string_view blanks) {
    std::size_t first = 0;
    while (first < text.size() && InSet(text[first], blanks)) ++first;
    return text.substr(first);
}

std::string_view TrimRight(std::string_view text, std::string_view blanks) {
    std::size_t end = text.size();
    // All bytes of run are equal, so byte order does not matter. With "ab" and ten spaces, end
    // goes from 12 to 4 in one step; fewer than eight bytes are then left, and the byte loop below
    // takes it to 2.
    if (blanks.size() == 1) {  // the host's padding: eight bytes at a time
        const std::uint64_t run = 0x0101010101010101ULL * static_cast<unsigned char>(blanks[0]);
        for (std::uint64_t word = 0; end >= sizeof word; end -= sizeof word) {
            // memcpy because the address may not be aligned for a 64-bit read.
            std::memcpy(&word, text.data() + end - sizeof word, sizeof word);
            if (word != run) break;
        }
    }
    while (end > 0 && InSet(text[end - 1], blanks)) --end;
    return text.substr(0, end);
}

std::string_view Trim(std::string_view text, std::string_view blanks) {
    return TrimRight(TrimLeft(text, blanks), blanks);
}

bool IsBlank(std::string_view text, std::string_view blanks) { return TrimLeft(text, blanks).empty(); }

char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToUpper(c);
    return out;
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToLower(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many bytes of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ToLower(x) == ToLower(y); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string Latin1ToUtf8(std::string_view bytes) {
    // Host texts are mostly ASCII: those go over as one copy.
    const auto high =
        std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    std::string out(bytes.begin(), high);
    if (high == bytes.end()) return out;
    out.reserve(bytes.size() + 8);
    // out.size() is still the length of the ASCII start here; the range is taken once, before the
    // loop appends.
    for (const char c : bytes.substr(out.size())) AppendLatin1AsUtf8(out, c);
    return out;
}

void AppendLatin1AsUtf8(std::string& out, char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
        out.push_back(c);
    } else {
        // Two bytes cover all of Latin-1: 0xE9 becomes 0xC3 0xA9.
        out.push_back(static_cast<char>(0xC0 | (b >> 6)));
        out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
}

std::string Utf8ToLatin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
        if (!whole) {
            // Only one byte is skipped, so a valid character right after a broken sequence is
            // still read.
            out.push_back('?');
            ++i;
            continue;
        }
        // The mask drops the length bits: for 0xC3 0xA9 it leaves 3, and the next line makes (3 <<
        // 6) | 0x29 = 0xE9.
        unsigned code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // A character beyond Latin-1 gives a single '?', however many bytes it took.
        out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
        i += length;
    }
    return out;
}

}  // namespace tallowbrindsey::text
