/*
 * Fills a blank record from request values and remembers, by byte offset, those its bytes cannot
 * hold. A number that does not fit goes to whole_, which AsSource hands on beside the bytes; a
 * value that is no number goes to no_number_. An offset is in at most one of the two.
 * RunFamilyCommand and ImprimirItem ask FieldWithoutNumber before sending and, on a hit, call
 * RefuseNoNumber instead.
 */
#include "commands/own_record.h"

#include "driver/answer_list.h"

namespace tallowbrindsey::commands {

namespace {

std::string_view Trimmed(std::string_view value) {
    const auto first = value.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

bool IsScaled(std::string_view name) { return name == "PRECIOUNITARIO" || name == "TASAIVA"; }

}  // namespace

void OwnRecord::Assign(const FieldType& type, std::size_t offset, std::string_view value) {
    // A later assignment to the same offset replaces the earlier one, so its old marks go first.
    whole_.erase(offset);
    no_number_.erase(offset);
    if (commands::Assign(record_.MutableBytes(), type, offset, value) != Stored::kRefused) return;
    ClearValue(record_.MutableBytes(), type, offset);
    const std::string_view trimmed = Trimmed(value);
    if (Decimal::Parse(trimmed))
        whole_[offset] = std::string(trimmed);
    else
        no_number_.insert(offset);
}

void OwnRecord::AssignUnreadable(const FieldType& type, std::size_t offset) {
    whole_.erase(offset);
    ClearValue(record_.MutableBytes(), type, offset);
    no_number_.insert(offset);
}

std::optional<std::string> OwnRecord::FieldWithoutNumber() const { return FieldWithoutNumber(GetLayout(), 0); }

std::optional<std::string> OwnRecord::FieldWithoutNumber(const Layout& layout, std::size_t base) const {
    for (const Field& field : layout.Fields()) {
        const std::size_t offset = base + field.offset;
        if (field.type.kind == FieldKind::Group) {
            // Offsets in a nested layout are relative to their group while the marks are absolute,
            // hence the base passed down.
            if (auto inner = FieldWithoutNumber(*field.type.group, offset)) return inner;
            continue;
        }
        const std::size_t count = field.type.IsArray() ? field.type.count : 1;
        for (std::uint32_t i = 0; i < count; ++i)
            if (no_number_.contains(offset + i * field.type.ElementSize())) return field.name;
        // A text field takes "abc" without a mark, so for these two names the stored text itself
        // is parsed; a blank one passes.
        if ((field.type.kind == FieldKind::Text || field.type.kind == FieldKind::ZText) && IsScaled(field.name)) {
            const std::string text = FieldText(AsSource(), field, base);
            if (!Trimmed(text).empty() && !Decimal::Parse(text)) return field.name;
        }
    }
    return std::nullopt;
}

bool OwnRecord::HoldsNoNumber(std::string_view name) const {
    const Field* field = GetLayout().Find(name);
    return field && no_number_.contains(field->offset);
}

std::string OwnRecord::Text(std::string_view name) const {
    const Field* field = GetLayout().Find(name);
    if (!field || field->type.kind == FieldKind::Group) return {};
    return FieldText(AsSource(), *field, 0);
}

void RefuseNoNumber(std::string_view field) {
    driver::ReplaceWithFailure("Error: " + std::string(field) + " is not a number");
}

}  // namespace tallowbrindsey::commands
