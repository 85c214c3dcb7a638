#include "commands/copier.h"

#include <nlohmann/json.hpp>

#include "platform/trace_internal.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey::commands {

namespace {

using Json = nlohmann::ordered_json;

bool EqualsUpper(std::string_view name, std::string_view upper) {
    if (name.size() != upper.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
    }
    return true;
}

// Texts are bytes of the host's 8-bit code page; the JSON text carries each
// byte as the character of that number, so every byte comes back unchanged.
std::string ToJsonText(std::string bytes) {
    std::size_t high = 0;
    for (const char c : bytes) high += static_cast<unsigned char>(c) >= 0x80;
    if (!high) return bytes;
    std::string text;
    text.reserve(bytes.size() + high);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text.push_back(c);
        } else {
            text.push_back(static_cast<char>(0xC0 | (b >> 6)));
            text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return text;
}

std::string FromJsonText(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0xC0 && b <= 0xC3 && i + 1 < text.size()) {
            bytes.push_back(static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F)));
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

// One value as the request holds it: texts as strings (a zero-terminated
// text with its own trailing blanks), integers as numbers, packed decimals
// as strings of their exact decimal text, so no reader rounds them.
Json WriteValue(const Source& source, const std::string& name, const FieldType& type, std::size_t offset) {
    std::string value;
    if (type.kind == FieldKind::ZText) {
        // Up to the zero byte, the capacity or the size, its own blanks kept.
        if (offset < source.view.size) {
            const std::size_t end = std::min<std::size_t>(source.view.size - offset, type.length);
            value.assign(reinterpret_cast<const char*>(source.view.data + offset), end);
            value.resize(std::min(value.find('\0'), value.size()));
        }
    } else {
        value = ValueText(source, type, offset);
    }
    value = AdjustValue(name, std::move(value));
    if (!IsReadable(source, type, offset)) return nullptr;  // a packed decimal that holds no number
    if (type.kind == FieldKind::U8 || type.kind == FieldKind::I16 || type.kind == FieldKind::I32) {
        if (const auto number = Decimal::Parse(value); number && number->ToInt64()) return *number->ToInt64();
    }
    return ToJsonText(std::move(value));
}

Json WriteObject(const Source& source, const Layout& layout, std::size_t base) {
    Json object = Json::object();
    for (const Field& field : layout.Fields()) {
        const std::string name = ToJsonText(CopyName(field.name));
        if (object.contains(name)) continue;  // the first field of a name counts
        const std::size_t offset = base + field.offset;
        if (field.type.kind == FieldKind::Group) {
            object[name] = WriteObject(source, *field.type.group, offset);
        } else if (field.type.IsArray()) {
            Json array = Json::array();
            for (std::uint32_t i = 0; i < field.type.count; ++i)
                array.push_back(WriteValue(source, name, field.type, offset + i * field.type.ElementSize()));
            object[name] = std::move(array);
        } else {
            object[name] = WriteValue(source, name, field.type, offset);
        }
    }
    return object;
}

std::string ScalarText(const Json& value) {
    if (value.is_string()) return FromJsonText(value.get_ref<const std::string&>());
    if (value.is_number_integer()) return value.dump();
    return {};
}

void ReadObject(const Json& object, const Layout& layout, std::size_t base, OwnRecord& destination) {
    for (const Field& field : layout.Fields()) {
        const auto member = object.find(ToJsonText(CopyName(field.name)));
        if (member == object.end()) continue;
        const std::size_t offset = base + field.offset;
        if (field.type.kind == FieldKind::Group) {
            if (member->is_object()) ReadObject(*member, *field.type.group, offset, destination);
        } else if (field.type.IsArray()) {
            if (!member->is_array()) continue;
            const std::size_t n = std::min<std::size_t>(member->size(), field.type.count);
            for (std::size_t i = 0; i < n; ++i) {
                const Json& element = (*member)[i];
                if (element.is_string() || element.is_number_integer())
                    destination.Assign(field.type, offset + i * field.type.ElementSize(), ScalarText(element));
                else if (element.is_null())
                    destination.AssignUnreadable(field.type, offset + i * field.type.ElementSize());
            }
        } else if (member->is_string() || member->is_number_integer()) {
            destination.Assign(field.type, offset, ScalarText(*member));
        } else if (member->is_null()) {
            destination.AssignUnreadable(field.type, offset);
        }
    }
}

}  // namespace

std::string CopyName(std::string_view name) {
    std::string result(Clip(name));
    const auto colon = result.find(':');
    if (colon == std::string::npos || colon >= 5) return result;
    result.erase(0, colon + 1);
    for (char& c : result)
        if (c == ':') c = '_';
    return result;
}

std::string AdjustValue(std::string_view name, std::string value) {
    const bool on = trace::On();
    if (on) trace::Step("pName=", name, " pvalue=", Clip(value));
    int shift = 0;
    if (EqualsUpper(name, "PRECIOUNITARIO")) {
        trace::Step("entro preciounitario");
        shift = 4;
    } else if (EqualsUpper(name, "TASAIVA")) {
        shift = 2;
    }
    // A blank value stays blank; a text that spells no number is not a
    // price or a rate, and goes on unchanged for the printer to refuse.
    if (shift) {
        if (const auto number = Decimal::Parse(value)) value = number->Shifted(shift).Text();
    }
    if (on) trace::Step("After pName=", name, " pvalue=", Clip(value));
    return value;
}

void CopyGroupByNames(Call& call, OwnRecord& destination) {
    destination.Clear();
    if (!call.request.layout) return;
    const Source source{call.request};
    call.json_text = WriteObject(source, *call.request.layout, 0).dump();
    trace::Step("SavejSon=", call.json_text);
    const Json parsed = Json::parse(call.json_text, nullptr, false);
    if (parsed.is_object()) ReadObject(parsed, destination.GetLayout(), 0, destination);
    call.json_text = parsed.dump();
    trace::Step("jSon=", call.json_text);
}

}  // namespace tallowbrindsey::commands
