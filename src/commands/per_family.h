// The operations on the document in progress: each picks its command by the
// family of CurrentDocumentType from a table with one row per family that
// has one; a family without a row sends nothing.
#pragma once

#include <span>
#include <string_view>

#include "commands/call.h"
#include "commands/families.h"
#include "commands/own_record.h"

namespace tallowbrindsey::commands {

// Where a command's extension word comes from.
enum class Word {
    kBuilt,          // the request copied into the options record, the word built and
                     // stored in GLO:Extendido, and the "GLO:Extendido=" line
    kBuiltUntraced,  // the same, without the "GLO:Extendido=" line
    kFixed,          // "0000": the request is not read and GLO:Extendido keeps its value
    kFixedBlanking,  // "0000" sent, while GLO:Extendido is made blank (and traced)
};

struct FamilyCommand {
    std::string_view operation;
    Family family;
    std::string_view code;
    Word word;
    const Layout* options = nullptr;  // kBuilt, kBuiltUntraced
    const Layout* data = nullptr;     // null: the command carries no data record
    void (*trace_data)(const OwnRecord& data) = nullptr;  // a step line of the filled data record
};

// Runs the table's row for the operation and the family in progress. Without
// one nothing is copied, built, stored, traced or sent.
void RunFamilyCommand(Call& call, std::string_view operation, std::span<const FamilyCommand> table);

}  // namespace tallowbrindsey::commands
