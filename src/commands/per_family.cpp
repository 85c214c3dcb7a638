/*
 * Finds the command for an operation and the current document's family, prepares its extension
 * word and optional data record, and sends it. GLO:Extendido changes only after the data check, so
 * a refused value leaves it as it was and nothing goes to the printer.
 */
#include "commands/per_family.h"

#include <algorithm>
#include <optional>
#include <string>

#include "commands/command_text.h"
#include "commands/copier.h"
#include "commands/extension.h"
#include "commands/layer_state.h"
#include "platform/trace_internal.h"

namespace tallowbrindsey::commands {

namespace {

constexpr std::string_view kFixedWord = "0000";

}  // namespace

void RunFamilyCommand(Call& call, std::string_view operation, std::span<const FamilyCommand> table) {
    const Family family = FamilyOf(State().current_document_type);
    const auto row = std::ranges::find_if(
        table, [&](const FamilyCommand& candidate) { return candidate.operation == operation && candidate.family == family; });
    if (row == table.end()) return;

    // The word is stored only once the data record is known to be sound.
    std::string word;
    // Empty means GLO:Extendido keeps its value, as with kFixed; when set, it may differ from the
    // word sent.
    std::optional<std::string> stored;
    switch (row->word) {
        case Word::kBuilt:
        case Word::kBuiltUntraced: {
            OwnRecord options(*row->options);
            CopyGroupByNames(call, options);
            stored = BuildExtension(options, operation);
            // This step comes before the data check, so it is traced even when the command is then
            // refused.
            if (row->word == Word::kBuilt) trace::Step("GLO:Extendido=", *stored);
            word = *stored;
            break;
        }
        case Word::kFixed: word = kFixedWord; break;
        case Word::kFixedBlanking:
            // Twenty blanks go to the state while "0000" goes to the printer.
            stored = std::string(20, ' ');
            trace::Step("GLO:Extendido=", *stored);
            word = kFixedWord;
            break;
    }

    if (!row->data) {
        if (stored) State().extendido = *stored;
        SendFiscalCommand(call, row->code, word, nullptr);
        return;
    }
    OwnRecord data(*row->data);
    CopyGroupByNames(call, data);
    if (const auto field = data.FieldWithoutNumber()) {
        RefuseNoNumber(*field);
        return;
    }
    if (stored) State().extendido = *stored;
    if (row->trace_data) row->trace_data(data);
    const Source source = data.AsSource();
    SendFiscalCommand(call, row->code, word, &source);
}

}  // namespace tallowbrindsey::commands
