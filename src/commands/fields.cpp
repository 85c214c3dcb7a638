#include "commands/fields.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/text.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey::commands {

namespace {

bool Within(const RecordView& view, std::size_t offset, std::size_t size) {
    return offset <= view.size && size <= view.size - offset;
}

std::int64_t ReadInt(const RecordView& view, const FieldType& type, std::size_t offset) {
    const std::size_t size = type.ElementSize();
    if (!Within(view, offset, size)) return 0;
    std::uint32_t raw = 0;
    for (std::size_t i = 0; i < size; ++i)
        raw |= static_cast<std::uint32_t>(std::to_integer<unsigned>(view.data[offset + i])) << (8 * i);
    switch (type.kind) {
        case FieldKind::U8: return static_cast<std::uint8_t>(raw);
        case FieldKind::I16: return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
        default: return static_cast<std::int32_t>(raw);
    }
}

// The characters of a text value, blank padding included. A text ends at
// its first zero byte (blanks after it), so no zero byte reaches a command.
std::string RawText(const RecordView& view, const FieldType& type, std::size_t offset) {
    if (type.kind == FieldKind::Text) {
        std::string text(type.length, ' ');
        if (offset < view.size) {
            const std::size_t n = std::min<std::size_t>(type.length, view.size - offset);
            const auto* begin = reinterpret_cast<const char*>(view.data + offset);
            const auto* zero = static_cast<const char*>(std::memchr(begin, 0, n));
            std::memcpy(text.data(), begin, zero ? static_cast<std::size_t>(zero - begin) : n);
        }
        return text;
    }
    // Zero-terminated: up to the zero byte, the capacity or the size.
    std::string text;
    if (offset >= view.size) return text;
    const std::size_t end = std::min<std::size_t>(view.size - offset, type.length);
    const auto* begin = reinterpret_cast<const char*>(view.data + offset);
    const auto* zero = static_cast<const char*>(std::memchr(begin, 0, end));
    return std::string(begin, zero ? static_cast<std::size_t>(zero - begin) : end);
}

// The bytes of a text value up to its zero byte, without the padding that
// a clip drops anyway.
std::string_view ClippedBytes(const RecordView& view, const FieldType& type, std::size_t offset) {
    if (offset >= view.size) return {};
    const std::size_t n = std::min<std::size_t>(type.length, view.size - offset);
    const auto* begin = reinterpret_cast<const char*>(view.data + offset);
    const auto* zero = static_cast<const char*>(std::memchr(begin, 0, n));
    return {begin, zero ? static_cast<std::size_t>(zero - begin) : n};
}

const std::string* KeptWhole(const Source& source, std::size_t offset) {
    if (!source.whole) return nullptr;
    const auto it = source.whole->find(offset);
    return it == source.whole->end() ? nullptr : &it->second;
}

using text::IsBlank;

bool IsNumber(FieldKind kind) { return kind != FieldKind::Text && kind != FieldKind::ZText && kind != FieldKind::Group; }

void WriteInt(std::span<std::byte> bytes, std::size_t offset, std::size_t size, std::int64_t value) {
    const auto raw = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < size; ++i) bytes[offset + i] = std::byte(static_cast<unsigned char>(raw >> (8 * i)));
}

}  // namespace

std::string ValueText(const Source& source, const FieldType& type, std::size_t offset) {
    if (IsNumber(type.kind)) {
        if (const auto* whole = KeptWhole(source, offset)) return *whole;
    }
    switch (type.kind) {
        case FieldKind::Text:
        case FieldKind::ZText: return Clip(ClippedBytes(source.view, type, offset));
        case FieldKind::U8:
        case FieldKind::I16:
        case FieldKind::I32: return std::to_string(ReadInt(source.view, type, offset));
        case FieldKind::Decimal: return ValueNumber(source, type, offset).Text(type.places);
        case FieldKind::Group: break;
    }
    return {};
}

Decimal ValueNumber(const Source& source, const FieldType& type, std::size_t offset) {
    if (const auto* whole = KeptWhole(source, offset); whole && IsNumber(type.kind))
        return Decimal::Parse(*whole).value_or(Decimal{});
    switch (type.kind) {
        case FieldKind::Text:
        case FieldKind::ZText: return Decimal::Parse(RawText(source.view, type, offset)).value_or(Decimal{});
        case FieldKind::U8:
        case FieldKind::I16:
        case FieldKind::I32: return Decimal::FromInt(ReadInt(source.view, type, offset));
        case FieldKind::Decimal: {
            const std::size_t size = type.ElementSize();
            if (!Within(source.view, offset, size)) return {};
            return Decimal::FromPacked({source.view.data + offset, size}, type.places).value_or(Decimal{});
        }
        case FieldKind::Group: break;
    }
    return {};
}

bool IsReadable(const Source& source, const FieldType& type, std::size_t offset) {
    if (type.kind != FieldKind::Decimal) return true;
    const std::size_t size = type.ElementSize();
    return Within(source.view, offset, size) && Decimal::FromPacked({source.view.data + offset, size}, type.places);
}

std::optional<std::string> UnreadableField(const Source& source, const Layout& layout, std::size_t base) {
    for (const Field& field : layout.Fields()) {
        const std::size_t offset = base + field.offset;
        if (field.type.kind == FieldKind::Group) {
            if (auto inner = UnreadableField(source, *field.type.group, offset)) return inner;
            continue;
        }
        const std::size_t count = field.type.IsArray() ? field.type.count : 1;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!IsReadable(source, field.type, offset + i * field.type.ElementSize())) return field.name;
    }
    return std::nullopt;
}

std::string FieldText(const Source& source, const Field& field, std::size_t base) {
    const std::size_t offset = base + field.offset;
    if (!field.type.IsArray()) return ValueText(source, field.type, offset);
    std::string text;
    const std::size_t step = field.type.ElementSize();
    for (std::uint32_t i = 0; i < field.type.count; ++i) {
        const std::size_t at = offset + i * step;
        switch (field.type.kind) {
            case FieldKind::Text: text += RawText(source.view, field.type, at); break;
            case FieldKind::ZText: {
                std::string element = RawText(source.view, field.type, at);
                element.resize(field.type.length, ' ');
                text += element;
                break;
            }
            default: text += ValueText(source, field.type, at); break;
        }
    }
    return Clip(text);
}

namespace {

}  // namespace

void AppendRecordFields(const Source& source, const Layout& layout, std::size_t base, std::vector<std::string>& out) {
    for (const Field& field : layout.Fields()) {
        if (field.type.kind == FieldKind::Group) {
            AppendRecordFields(source, *field.type.group, base + field.offset, out);
            continue;
        }
        out.push_back(FieldText(source, field, base));
    }
}

void AppendRecordText(const Source& source, const Layout& layout, std::size_t base, std::string& out) {
    std::vector<std::string> fields;
    AppendRecordFields(source, layout, base, fields);
    for (std::size_t i = 0; i < fields.size(); ++i) out.append(i ? "|" : "").append(fields[i]);
}

Stored Assign(std::span<std::byte> bytes, const FieldType& type, std::size_t offset, std::string_view value) {
    switch (type.kind) {
        case FieldKind::Text: {
            const std::size_t n = std::min<std::size_t>(value.size(), type.length);
            if (n) std::memcpy(bytes.data() + offset, value.data(), n);
            std::memset(bytes.data() + offset + n, ' ', type.length - n);
            return n < value.size() ? Stored::kCut : Stored::kExact;
        }
        case FieldKind::ZText: {
            // The text ends at its own zero byte, if it holds one.
            value = value.substr(0, value.find('\0'));
            const std::size_t n = std::min<std::size_t>(value.size(), type.length);
            if (n) std::memcpy(bytes.data() + offset, value.data(), n);
            std::memset(bytes.data() + offset + n, 0, type.length + 1 - n);
            return n < value.size() ? Stored::kCut : Stored::kExact;
        }
        case FieldKind::U8:
        case FieldKind::I16:
        case FieldKind::I32: {
            // A blank value is zero, as a cleared field.
            const auto number = IsBlank(value) ? Decimal{} : Decimal::Parse(value);
            const auto whole = number ? number->ToInt64() : std::nullopt;
            if (!whole) return Stored::kRefused;
            const std::int64_t low = type.kind == FieldKind::U8 ? 0
                                     : type.kind == FieldKind::I16 ? std::numeric_limits<std::int16_t>::min()
                                                                   : std::numeric_limits<std::int32_t>::min();
            const std::int64_t high = type.kind == FieldKind::U8 ? 255
                                      : type.kind == FieldKind::I16 ? std::numeric_limits<std::int16_t>::max()
                                                                    : std::numeric_limits<std::int32_t>::max();
            if (*whole < low || *whole > high) return Stored::kRefused;
            WriteInt(bytes, offset, type.ElementSize(), *whole);
            return Stored::kExact;
        }
        case FieldKind::Decimal: {
            const auto number = IsBlank(value) ? Decimal{} : Decimal::Parse(value);
            if (!number) return Stored::kRefused;
            return number->ToPacked(bytes.subspan(offset, type.ElementSize()), type.digits, type.places) ? Stored::kExact
                                                                                                       : Stored::kRefused;
        }
        case FieldKind::Group: break;
    }
    return Stored::kRefused;
}

void ClearValue(std::span<std::byte> bytes, const FieldType& type, std::size_t offset) {
    const std::size_t size = type.ElementSize();
    std::memset(bytes.data() + offset, type.kind == FieldKind::Text ? ' ' : 0, size);
}

void ClearFields(std::span<std::byte> bytes, const Layout& layout, std::size_t base) {
    for (const Field& field : layout.Fields()) {
        if (field.type.kind == FieldKind::Group) {
            ClearFields(bytes, *field.type.group, base + field.offset);
            continue;
        }
        const std::size_t count = field.type.IsArray() ? field.type.count : 1;
        for (std::uint32_t i = 0; i < count; ++i) ClearValue(bytes, field.type, base + field.offset + i * field.type.ElementSize());
    }
}

}  // namespace tallowbrindsey::commands
