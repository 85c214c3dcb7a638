// Records of named, typed fields at fixed byte offsets: how a host describes
// the request it hands to SendComando, and how the named operations hold
// their own records.
//
// Byte forms of the field types:
//   text of n characters        n bytes, padded with blanks
//   zero-terminated text of n   n + 1 bytes: the characters, then a zero byte
//   u8                          1 byte, unsigned
//   i16, i32                    2 or 4 bytes, signed, least significant first
//   packed decimal (d, p)       d / 2 + 1 bytes (integer division) holding
//                               2 * (d / 2 + 1) half-bytes, most significant
//                               first: the first half-byte is the sign (0 for
//                               zero and positive values, any other value for
//                               negative ones; the library writes 0xD), the
//                               others the digits, most significant first
//                               (for an even d one leading digit more than d,
//                               which the library writes as 0). The number is
//                               those digits with the last p of them after
//                               the point: 12.50 as (5, 2) is 00 12 50.
//                               A digit half-byte above 9 reads as zero.
//   array of K elements         K elements of the type, one after the other
//   nested record (group)       its own layout's bytes; its offsets count
//                               from the group's start
//
// A text of n characters reads up to its first zero byte (blanks after it),
// as a zero-terminated one does, so no zero byte reaches a command.
// Reads never go past a record's size: the part of a text past the size
// reads as blanks, a zero-terminated text ends at the size when no zero byte
// comes first, and a number or packed decimal that does not lie wholly
// within the size reads as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

class Layout;

enum class FieldKind : std::uint8_t { Text, ZText, U8, I16, I32, Decimal, Group };

struct TALLOWBRINDSEY_API FieldType {
    FieldKind kind = FieldKind::Text;
    std::uint32_t length = 0;   // Text: its characters; ZText: its characters at most
    std::uint8_t digits = 0;    // Decimal: all digits, 1 to 31
    std::uint8_t places = 0;    // Decimal: of them after the point, 0 to digits
    std::uint32_t count = 0;    // 0: one value; K >= 1: an array of K elements
    std::shared_ptr<const Layout> group;  // Group: its fields

    std::size_t ElementSize() const;
    std::size_t Size() const;  // all elements
    bool IsArray() const { return count > 0; }
};

// The field types, as the record tables write them.
namespace field {
TALLOWBRINDSEY_API FieldType Text(std::uint32_t characters);
TALLOWBRINDSEY_API FieldType ZText(std::uint32_t characters);
TALLOWBRINDSEY_API FieldType U8();
TALLOWBRINDSEY_API FieldType I16();
TALLOWBRINDSEY_API FieldType I32();
TALLOWBRINDSEY_API FieldType Decimal(std::uint8_t digits, std::uint8_t places);
TALLOWBRINDSEY_API FieldType Group(Layout layout);
TALLOWBRINDSEY_API FieldType Array(FieldType element, std::uint32_t count);  // not of groups, not nested
}  // namespace field

struct Field {
    std::string name;
    FieldType type;
    std::size_t offset = 0;
};

// An ordered list of fields at byte offsets.
class TALLOWBRINDSEY_API Layout {
public:
    Layout() = default;
    // Fields at consecutive offsets with no gaps, in the order given.
    Layout(std::initializer_list<std::pair<std::string, FieldType>> fields);

    const std::vector<Field>& Fields() const { return fields_; }
    std::size_t Size() const { return size_; }
    // The first field of the name; null when there is none.
    const Field* Find(std::string_view name) const;
    // Records in a chain of nested ones, this one included: 1 without groups.
    int Depth() const { return depth_; }

private:
    friend class LayoutBuilder;
    std::vector<Field> fields_;
    std::size_t size_ = 0;
    int depth_ = 1;
};

// Builds a layout; throws std::invalid_argument for a type out of its
// limits (a text or array of 0 or more than 16777216, digits outside 1 to 31
// or places above digits, an array of groups or of arrays, a group without a
// layout, records nested more than 32 deep, a field ending past 256 MiB),
// also when the type was made by hand.
class TALLOWBRINDSEY_API LayoutBuilder {
public:
    // At the offset where the previous field ended (0 for the first).
    LayoutBuilder& Add(std::string name, FieldType type);
    // At an offset of the caller's choice; fields may overlap.
    LayoutBuilder& AddAt(std::string name, FieldType type, std::size_t offset);
    Layout Build() const { return layout_; }

private:
    Layout layout_;
    std::size_t next_ = 0;
};

// Bytes, their size and their layout. The bytes are the owner's; a view
// reads them only within the size, whatever the layout claims.
struct RecordView {
    const std::byte* data = nullptr;
    std::size_t size = 0;
    const Layout* layout = nullptr;
};

// A record that owns its bytes, made blank: texts all blanks, zero-terminated
// texts empty, numbers zero.
class TALLOWBRINDSEY_API Record {
public:
    explicit Record(Layout layout);

    const Layout& GetLayout() const { return *layout_; }
    std::span<const std::byte> Bytes() const { return bytes_; }
    std::span<std::byte> MutableBytes() { return bytes_; }
    RecordView View() const { return {bytes_.data(), bytes_.size(), layout_.get()}; }
    void Clear();

    // Sets a field from a text: "NAME", or "GROUP.NAME" for a field of a
    // nested record; element from 1 for an array field (0 for a single one).
    // A number field takes the number the text spells (see commands.h). False,
    // and the field unchanged, when there is no such field or the value does
    // not fit it exactly: a text longer than the field, no number, a number
    // out of an integer's range, more places or integer digits than declared.
    bool Set(std::string_view path, std::string_view value, std::uint32_t element = 0);
    // The field's text as a command text carries it; empty for no such field.
    std::string Get(std::string_view path, std::uint32_t element = 0) const;

private:
    std::shared_ptr<const Layout> layout_;
    std::vector<std::byte> bytes_;
};

}  // namespace tallowbrindsey
