// A record of an operation's own: made blank for one call of SendComando,
// filled from the request, discarded when the call returns.
#pragma once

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
    }

    // Assignment as a copy by names makes it: a text keeps its leading
    // characters; a number the field cannot hold exactly is kept whole.
    void Assign(const FieldType& type, std::size_t offset, std::string_view value);

    // The text of a top-level field by name; empty when there is none.
    std::string Text(std::string_view name) const;

private:
    Record record_;
    WholeValues whole_;
};

}  // namespace tallowbrindsey::commands
