// Reading and writing single fields of a record: the text of each type,
// numbers, and assignment between types.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/decimal.h"
#include "tallowbrindsey/record.h"

namespace tallowbrindsey::commands {

// Numbers that a record of the library's own keeps whole because its field
// cannot hold them exactly, by the offset of their field (or element).
using WholeValues = std::map<std::size_t, std::string>;

// What a field is read from: a record's bytes within its size and, for the
// library's own records, the values they keep whole.
struct Source {
    RecordView view;
    const WholeValues* whole = nullptr;
};

// The text of one value of a scalar type at an absolute offset.
std::string ValueText(const Source& source, const FieldType& type, std::size_t offset);
// The number one value holds; a text reads as the number it spells, and as
// zero when it spells none.
Decimal ValueNumber(const Source& source, const FieldType& type, std::size_t offset);

// The text of a whole field that is not a group: an array gives its
// elements one after the other (texts to their full width), trailing
// blanks removed.
std::string FieldText(const Source& source, const Field& field, std::size_t base);

// A record's fields in declaration order, one text each, nested records
// flattened into their fields: appended to out.
void AppendRecordFields(const Source& source, const Layout& layout, std::size_t base, std::vector<std::string>& out);

// The same fields joined by "|": appended to out.
void AppendRecordText(const Source& source, const Layout& layout, std::size_t base, std::string& out);

// False for a packed decimal whose bytes hold no number: a digit half-byte
// above 9, or the field not wholly within the record's size.
bool IsReadable(const Source& source, const FieldType& type, std::size_t offset);
// The name of the first field (or element) of a layout that is not readable.
std::optional<std::string> UnreadableField(const Source& source, const Layout& layout, std::size_t base);

enum class Stored {
    kExact,    // the field holds the value
    kCut,      // a text kept only its leading characters, as assignment does
    kRefused,  // a number field cannot hold the value exactly: nothing written
};

// Assigns a text to one value of a scalar type inside bytes (the field lies
// wholly within them).
Stored Assign(std::span<std::byte> bytes, const FieldType& type, std::size_t offset, std::string_view value);

// Clears one value of a scalar type: blanks, an empty text, zero.
void ClearValue(std::span<std::byte> bytes, const FieldType& type, std::size_t offset);
// Clears every field of a layout at base.
void ClearFields(std::span<std::byte> bytes, const Layout& layout, std::size_t base);

}  // namespace tallowbrindsey::commands
