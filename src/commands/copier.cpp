#include "commands/copier.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/text.h"
#include "platform/trace_internal.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey::commands {

namespace {

}  // namespace

// The request as the copy reads it, built once per call: its members in
// declaration order (the first field of a name only), each value as the
// value hook gave it, found by name through a hash index.
struct RequestObject {
    struct Scalar {
        bool integer = false;     // an integer field whose value reads as a whole number
        bool unreadable = false;  // a packed decimal that holds no number: JSON null
        std::int64_t number = 0;
        std::string text;         // the bytes of a text value
    };
    struct Member {
        std::string name;  // after the name rule
        enum class Kind : std::uint8_t { kScalar, kArray, kObject } kind = Kind::kScalar;
        Scalar scalar;
        std::vector<Scalar> elements;
        std::unique_ptr<RequestObject> object;
    };

    const Member* Find(std::string_view name) const {
        if (slots.empty()) return nullptr;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = std::hash<std::string_view>{}(name) & mask;; i = (i + 1) & mask) {
            if (slots[i] == 0) return nullptr;
            const Member& member = members[slots[i] - 1];
            if (member.name == name) return &member;
        }
    }

    // The free slot for a new name; null when the name is taken.
    std::uint32_t* FreeSlot(std::string_view name) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = std::hash<std::string_view>{}(name) & mask;; i = (i + 1) & mask) {
            if (slots[i] == 0) return &slots[i];
            if (members[slots[i] - 1].name == name) return nullptr;
        }
    }

    void Reserve(std::size_t fields) {
        std::size_t size = 4;
        while (size < 2 * fields) size *= 2;
        slots.assign(size, 0);
        members.reserve(fields);
    }

    // The request's own bytes, so that a changed request is read again.
    RecordView view;
    // Read with the trace on: the value hook's lines and the JSON text, for
    // every copy of the call to trace again.
    bool traced = false;
    std::vector<std::string> value_lines;
    std::string json_text;
    std::vector<Member> members;
    std::vector<std::uint32_t> slots;  // member position + 1; 0 is free
};

namespace {

// The value hook; its step lines go to lines where given, else to the trace.
std::string Adjust(std::string_view name, std::string value, std::vector<std::string>* lines) {
    const bool on = lines || trace::On();
    const auto step = [&](auto... parts) {
        if (!lines) return trace::Step(parts...);
        std::string& line = lines->emplace_back();
        line.reserve((parts.size() + ...));
        (line.append(parts), ...);
    };
    if (on) step(std::string_view("pName="), name, std::string_view(" pvalue="), text::TrimRight(value));
    int shift = 0;
    if (text::EqualsNoCase(name, "PRECIOUNITARIO")) {
        if (on) step(std::string_view("entro preciounitario"));
        shift = 4;
    } else if (text::EqualsNoCase(name, "TASAIVA")) {
        shift = 2;
    }
    // A blank value stays blank; a text that spells no number is not a
    // price or a rate, and goes on unchanged for the printer to refuse.
    if (shift) {
        if (const auto number = Decimal::Parse(value)) value = number->Shifted(shift).Text();
    }
    if (on) step(std::string_view("After pName="), name, std::string_view(" pvalue="), text::TrimRight(value));
    return value;
}

using Scalar = RequestObject::Scalar;
using Member = RequestObject::Member;

// The name rule into a buffer kept for the next name.
std::string_view CopyNameInto(std::string_view name, std::string& buffer) {
    name = text::TrimRight(name);
    const auto colon = name.find(':');
    if (colon == std::string_view::npos || colon >= 5) return name;
    buffer.assign(name.substr(colon + 1));
    for (char& c : buffer)
        if (c == ':') c = '_';
    return buffer;
}

// One value as the request holds it: a zero-terminated text with its own
// trailing blanks, integers as numbers, packed decimals as their exact text.
// The value hook sees the name as the JSON text writes it.
Scalar ReadValue(const Source& source, const std::string& name, const FieldType& type, std::size_t offset,
                 std::vector<std::string>* lines) {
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
    value = lines || trace::On() ? Adjust(text::Latin1ToUtf8(name), std::move(value), lines) : Adjust(name, std::move(value), nullptr);
    Scalar scalar;
    if (!IsReadable(source, type, offset)) {
        scalar.unreadable = true;
        return scalar;
    }
    if (type.kind == FieldKind::U8 || type.kind == FieldKind::I16 || type.kind == FieldKind::I32) {
        if (const auto number = Decimal::Parse(value)) {
            if (const auto whole = number->ToInt64()) {
                scalar.integer = true;
                scalar.number = *whole;
                return scalar;
            }
        }
    }
    scalar.text = std::move(value);
    return scalar;
}

std::unique_ptr<RequestObject> ReadObject(const Source& source, const Layout& layout, std::size_t base,
                                          std::vector<std::string>* lines) {
    auto object = std::make_unique<RequestObject>();
    object->Reserve(layout.Fields().size());
    std::string buffer;
    for (const Field& field : layout.Fields()) {
        const std::string_view name = CopyNameInto(field.name, buffer);
        std::uint32_t* slot = object->FreeSlot(name);
        if (!slot) continue;  // the first field of a name counts
        Member& member = object->members.emplace_back();
        *slot = static_cast<std::uint32_t>(object->members.size());
        member.name = name;
        const std::size_t offset = base + field.offset;
        if (field.type.kind == FieldKind::Group) {
            member.kind = Member::Kind::kObject;
            member.object = ReadObject(source, *field.type.group, offset, lines);
        } else if (field.type.IsArray()) {
            member.kind = Member::Kind::kArray;
            member.elements.reserve(field.type.count);
            for (std::uint32_t i = 0; i < field.type.count; ++i)
                member.elements.push_back(
                    ReadValue(source, member.name, field.type, offset + i * field.type.ElementSize(), lines));
        } else {
            member.scalar = ReadValue(source, member.name, field.type, offset, lines);
        }
    }
    return object;
}

void AssignScalar(OwnRecord& destination, const FieldType& type, std::size_t offset, const Scalar& value) {
    if (value.unreadable) destination.AssignUnreadable(type, offset);
    else if (value.integer) destination.Assign(type, offset, std::to_string(value.number));
    else destination.Assign(type, offset, value.text);
}

void Fill(const RequestObject& object, const Layout& layout, std::size_t base, OwnRecord& destination) {
    std::string buffer;
    for (const Field& field : layout.Fields()) {
        const Member* member = object.Find(CopyNameInto(field.name, buffer));
        if (!member) continue;
        const std::size_t offset = base + field.offset;
        if (field.type.kind == FieldKind::Group) {
            if (member->kind == Member::Kind::kObject) Fill(*member->object, *field.type.group, offset, destination);
        } else if (field.type.IsArray()) {
            if (member->kind != Member::Kind::kArray) continue;
            const std::size_t n = std::min<std::size_t>(member->elements.size(), field.type.count);
            for (std::size_t i = 0; i < n; ++i)
                AssignScalar(destination, field.type, offset + i * field.type.ElementSize(), member->elements[i]);
        } else if (member->kind == Member::Kind::kScalar) {
            AssignScalar(destination, field.type, offset, member->scalar);
        }
    }
}

// A JSON string of a Latin-1 text: quotes, backslashes and control
// characters escaped, bytes from 0x80 written as UTF-8, the rest as it stands.
void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto plain = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return c != '"' && c != '\\' && b >= 0x20 && b < 0x80;
    };
    out.push_back('"');
    for (auto at = text.begin(); at != text.end(); ++at) {
        // A run of plain characters goes over in one piece.
        const auto run_end = std::find_if_not(at, text.end(), plain);
        out.append(at, run_end);
        if (run_end == text.end()) break;
        at = run_end;
        const char c = *at;
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\f': out.append("\\f"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out.append("\\u00").push_back(kHex[(c >> 4) & 0xF]);
                    out.push_back(kHex[c & 0xF]);
                } else {  // from 0x80
                    text::AppendLatin1AsUtf8(out, c);
                }
        }
    }
    out.push_back('"');
}

void AppendJsonValue(std::string& out, const Scalar& value) {
    if (value.unreadable) out.append("null");
    else if (value.integer) out.append(std::to_string(value.number));
    else AppendJsonString(out, value.text);
}

// The request as one JSON text, compact, members in declaration order.
void AppendJsonObject(std::string& out, const RequestObject& object) {
    out.push_back('{');
    bool first = true;
    for (const Member& member : object.members) {
        if (!first) out.push_back(',');
        first = false;
        AppendJsonString(out, member.name);
        out.push_back(':');
        switch (member.kind) {
            case Member::Kind::kScalar: AppendJsonValue(out, member.scalar); break;
            case Member::Kind::kObject: AppendJsonObject(out, *member.object); break;
            case Member::Kind::kArray: {
                out.push_back('[');
                for (std::size_t i = 0; i < member.elements.size(); ++i) {
                    if (i) out.push_back(',');
                    AppendJsonValue(out, member.elements[i]);
                }
                out.push_back(']');
                break;
            }
        }
    }
    out.push_back('}');
}

bool SameView(const RecordView& a, const RecordView& b) {
    return a.data == b.data && a.size == b.size && a.layout == b.layout;
}

}  // namespace

std::string CopyName(std::string_view name) {
    std::string buffer;
    return std::string(CopyNameInto(name, buffer));
}

std::string AdjustValue(std::string_view name, std::string value) { return Adjust(name, std::move(value), nullptr); }

void CopyGroupByNames(Call& call, OwnRecord& destination) {
    destination.Clear();
    if (!call.request.layout) return;
    const bool on = trace::On();
    const auto& kept = call.request_object;
    if (!kept || !SameView(kept->view, call.request) || (on && !kept->traced)) {
        // With the trace on, the value hook's lines and the JSON text are
        // kept for the next copies of the call to trace them again.
        std::vector<std::string> lines;
        std::shared_ptr<RequestObject> object =
            ReadObject(Source{call.request}, *call.request.layout, 0, on ? &lines : nullptr);
        object->view = call.request;
        object->traced = on;
        object->value_lines = std::move(lines);
        if (on) AppendJsonObject(object->json_text, *object);
        call.request_object = std::move(object);
    }
    const RequestObject& object = *call.request_object;
    if (on) {
        trace::Lines(object.value_lines);
        call.json_text = object.json_text;
        trace::Step("SavejSon=", call.json_text);
    }
    Fill(object, destination.GetLayout(), 0, destination);
    // Read back, the JSON text is the one written.
    if (on) trace::Step("jSon=", call.json_text);
}

}  // namespace tallowbrindsey::commands
