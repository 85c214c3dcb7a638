/*
 * Builds record layouts and reads or writes a record's fields by dotted path. The field functions
 * make checked types, LayoutBuilder checks them again and places them at offsets, and Record holds
 * one block of bytes shaped by the finished Layout. Set and Get both use Locate to turn a path
 * into an absolute offset, then leave conversion to the commands functions. A broken limit throws
 * std::invalid_argument while the layout is built; an unknown path gives false or an empty text.
 */
#include "tallowbrindsey/record.h"

#include <stdexcept>

#include "commands/decimal.h"
#include "commands/fields.h"

namespace tallowbrindsey {

namespace {

constexpr std::uint32_t kMaxLength = 1u << 24;
constexpr std::size_t kMaxRecord = std::size_t{1} << 28;
// Walks over nested layouts, such as OwnRecord::FieldWithoutNumber, recurse once per level, so
// this bounds their depth.
constexpr int kMaxNesting = 32;

void Check(bool ok, const char* what) {
    if (!ok) throw std::invalid_argument(what);
}

// The field and the absolute offset of one of its values, by path.
struct Located {
    // Null when the path leads to no value; the offset then means nothing.
    const Field* field = nullptr;
    std::size_t offset = 0;
};

// Each pass takes one name off the path and adds that group's offset: "A.B" with A at 10 and B at
// 4 inside it gives 14. Elements count from 1, so element 3 of an array of Text(10) lies 20 bytes
// past its start. Element 0 is the only one a single value accepts; for an array it gives the
// start, and the callers decide what that means.
Located Locate(const Layout& layout, std::string_view path, std::uint32_t element) {
    const Layout* current = &layout;
    std::size_t base = 0;
    for (;;) {
        const auto dot = path.find('.');
        const Field* field = current->Find(path.substr(0, dot));
        if (!field) return {};
        if (dot == std::string_view::npos) {
            if (field->type.kind == FieldKind::Group) return {};
            if (field->type.IsArray() ? element > field->type.count : element != 0) return {};
            const std::size_t index = element ? element - 1 : 0;
            return {field, base + field->offset + index * field->type.ElementSize()};
        }
        if (field->type.kind != FieldKind::Group) return {};
        base += field->offset;
        current = field->type.group.get();
        path.remove_prefix(dot + 1);
    }
}

}  // namespace

// Bytes of one value, without the array count. A ZText counts its terminator, so ZText(40) takes
// 41 bytes where Text(40) takes 40.
std::size_t FieldType::ElementSize() const {
    switch (kind) {
        case FieldKind::Text: return length;
        case FieldKind::ZText: return std::size_t{length} + 1;
        case FieldKind::U8: return 1;
        case FieldKind::I16: return 2;
        case FieldKind::I32: return 4;
        case FieldKind::Decimal: return commands::PackedSize(digits);
        case FieldKind::Group: return group ? group->Size() : 0;
    }
    return 0;
}

std::size_t FieldType::Size() const { return ElementSize() * (IsArray() ? count : 1); }

namespace field {
namespace {
FieldType Of(FieldKind kind, std::uint32_t length = 0) {
    FieldType type;
    type.kind = kind;
    type.length = length;
    return type;
}
}  // namespace

FieldType Text(std::uint32_t characters) {
    Check(characters >= 1 && characters <= kMaxLength, "a text holds 1 to 16777216 characters");
    return Of(FieldKind::Text, characters);
}
FieldType ZText(std::uint32_t characters) {
    // Zero characters are allowed, since the terminator still gives the field one byte.
    Check(characters <= kMaxLength, "a zero-terminated text holds at most 16777216 characters");
    return Of(FieldKind::ZText, characters);
}
FieldType U8() { return Of(FieldKind::U8); }
FieldType I16() { return Of(FieldKind::I16); }
FieldType I32() { return Of(FieldKind::I32); }
FieldType Decimal(std::uint8_t digits, std::uint8_t places) {
    Check(digits >= 1 && digits <= 31 && places <= digits, "a packed decimal has 1 to 31 digits, places at most those");
    FieldType type = Of(FieldKind::Decimal);
    type.digits = digits;
    type.places = places;
    return type;
}
FieldType Group(Layout layout) {
    FieldType type = Of(FieldKind::Group);
    // Copies of the type share this one nested layout, which is const and so cannot change under
    // them.
    type.group = std::make_shared<const Layout>(std::move(layout));
    return type;
}
FieldType Array(FieldType element, std::uint32_t count) {
    Check(element.kind != FieldKind::Group && !element.IsArray(), "an array holds single values of a plain type");
    Check(count >= 1 && count <= kMaxLength, "an array holds 1 to 16777216 elements");
    element.count = count;
    return element;
}
}  // namespace field

Layout::Layout(std::initializer_list<std::pair<std::string, FieldType>> fields) {
    LayoutBuilder builder;
    for (const auto& [name, type] : fields) builder.Add(name, type);
    *this = builder.Build();
}

// Names need not be unique, as with the thirty LINEADETEXTO fields, and only the first match is
// found. The pointer is good only while this layout lives and is not reassigned.
const Field* Layout::Find(std::string_view name) const {
    for (const Field& field : fields_)
        if (field.name == name) return &field;
    return nullptr;
}

LayoutBuilder& LayoutBuilder::Add(std::string name, FieldType type) { return AddAt(std::move(name), std::move(type), next_); }

namespace {

// A type made by hand meets the limits of the field functions; a group has
// a layout and nests at most kMaxNesting records deep.
void CheckType(const FieldType& type) {
    switch (type.kind) {
        case FieldKind::Text: Check(type.length >= 1 && type.length <= kMaxLength, "a text holds 1 to 16777216 characters"); break;
        case FieldKind::ZText: Check(type.length <= kMaxLength, "a zero-terminated text holds at most 16777216 characters"); break;
        case FieldKind::Decimal:
            Check(type.digits >= 1 && type.digits <= 31 && type.places <= type.digits,
                  "a packed decimal has 1 to 31 digits, places at most those");
            break;
        case FieldKind::Group:
            Check(type.group != nullptr, "a group field has a layout");
            Check(type.group->Depth() < kMaxNesting, "records nest at most 32 deep");
            Check(!type.IsArray(), "an array holds single values of a plain type");
            break;
        default: break;
    }
    // Single values come through here too, so only the upper limit is tested.
    Check(type.count <= kMaxLength, "an array holds 1 to 16777216 elements");
}

}  // namespace

LayoutBuilder& LayoutBuilder::AddAt(std::string name, FieldType type, std::size_t offset) {
    CheckType(type);
    if (type.kind == FieldKind::Group) layout_.depth_ = std::max(layout_.depth_, type.group->Depth() + 1);
    const std::size_t size = type.Size();
    // The size is tested first, so that the unsigned subtraction cannot wrap below zero.
    Check(size <= kMaxRecord && offset <= kMaxRecord - size, "a record ends within 256 MiB");
    // Add continues from the end of the field placed last, not from the record's end. Text(4) at
    // 10 makes both 14; Text(2) then placed at 0 moves next_ back to 2 while size_ stays 14.
    // Fields may therefore overlap.
    next_ = offset + size;
    layout_.size_ = std::max(layout_.size_, next_);
    layout_.fields_.push_back({std::move(name), std::move(type), offset});
    return *this;
}

// The size is read through layout_, so that member must be declared before bytes_.
Record::Record(Layout layout)
    : layout_(std::make_shared<const Layout>(std::move(layout))), bytes_(layout_->Size()) {
    Clear();
}

void Record::Clear() { commands::ClearFields(bytes_, *layout_, 0); }

// Succeeds only when the value is stored exactly, unlike OwnRecord::Assign, which gives up on a
// value only when it is refused. An array needs an element number from 1, since one value cannot
// fill it whole.
bool Record::Set(std::string_view path, std::string_view value, std::uint32_t element) {
    const Located at = Locate(*layout_, path, element);
    if (!at.field || (at.field->type.IsArray() && element == 0)) return false;
    // Tried on a copy first, so a refused value leaves the field as it was.
    const std::size_t size = at.field->type.ElementSize();
    std::vector<std::byte> trial(bytes_.begin() + static_cast<std::ptrdiff_t>(at.offset),
                                 bytes_.begin() + static_cast<std::ptrdiff_t>(at.offset + size));
    if (commands::Assign(trial, at.field->type, 0, value) != commands::Stored::kExact) return false;
    std::copy(trial.begin(), trial.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at.offset));
    return true;
}

std::string Record::Get(std::string_view path, std::uint32_t element) const {
    const Located at = Locate(*layout_, path, element);
    if (!at.field) return {};
    if (at.field->type.IsArray() && element == 0) {
        // The field's own offset is relative to its group and already counted in at.offset, so it
        // is zeroed in a copy to keep FieldText from adding it twice.
        Field whole = *at.field;
        whole.offset = 0;
        return commands::FieldText({View()}, whole, at.offset);
    }
    return commands::ValueText({View()}, at.field->type, at.offset);
}

}  // namespace tallowbrindsey
