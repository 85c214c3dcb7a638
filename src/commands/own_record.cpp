#include "commands/own_record.h"

namespace tallowbrindsey::commands {

void OwnRecord::Assign(const FieldType& type, std::size_t offset, std::string_view value) {
    whole_.erase(offset);
    if (commands::Assign(record_.MutableBytes(), type, offset, value) != Stored::kRefused) return;
    ClearValue(record_.MutableBytes(), type, offset);
    const auto first = value.find_first_not_of(' ');
    const auto last = value.find_last_not_of(' ');
    whole_[offset] = std::string(value.substr(first, last - first + 1));
}

std::string OwnRecord::Text(std::string_view name) const {
    const Field* field = GetLayout().Find(name);
    if (!field || field->type.kind == FieldKind::Group) return {};
    return FieldText(AsSource(), *field, 0);
}

}  // namespace tallowbrindsey::commands
