// A record of an operation's own: made blank for one call of SendComando,
// filled from the request, discarded when the call returns.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "commands/fields.h"
#include "tallowbrindsey/record.h"

namespace tallowbrindsey::commands {

class OwnRecord {
public:
    explicit OwnRecord(const Layout& layout) : record_(layout) {}

    const Layout& GetLayout() const { return record_.GetLayout(); }
    std::span<std::byte> Bytes() { return record_.MutableBytes(); }
    Source AsSource() const { return {record_.View(), &whole_}; }
    WholeValues& Whole() { return whole_; }

    void Clear() {
        record_.Clear();
        whole_.clear();
        no_number_.clear();
    }

    // Assignment as a copy by names makes it: a text keeps its leading
    // characters; a number the field cannot hold exactly is kept whole; a
    // text that spells no number leaves a number field cleared and marked.
    void Assign(const FieldType& type, std::size_t offset, std::string_view value);
    // The request's value was a packed decimal that holds no number: the
    // field is cleared and marked.
    void AssignUnreadable(const FieldType& type, std::size_t offset);

    // The first field that holds no number where one belongs: a marked one,
    // or a text field of a value the copy scales (PRECIOUNITARIO, TASAIVA)
    // that is neither blank nor a number. None when every field is sound.
    std::optional<std::string> FieldWithoutNumber() const;
    // Whether the top-level field of the name is marked.
    bool HoldsNoNumber(std::string_view name) const;

    // The text of a top-level field by name; empty when there is none.
    std::string Text(std::string_view name) const;

private:
    std::optional<std::string> FieldWithoutNumber(const Layout& layout, std::size_t base) const;

    Record record_;
    WholeValues whole_;
    std::set<std::size_t> no_number_;  // offsets of the marked values
};

// The failure form for a value that is no number, naming the field; the
// operation then sends nothing.
void RefuseNoNumber(std::string_view field);

}  // namespace tallowbrindsey::commands
