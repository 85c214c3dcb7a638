#include "commands/per_family.h"

#include <algorithm>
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

    std::string word;
    switch (row->word) {
        case Word::kBuilt:
        case Word::kBuiltUntraced: {
            OwnRecord options(*row->options);
            CopyGroupByNames(call, options);
            State().extendido = BuildExtension(options, operation);
            if (row->word == Word::kBuilt) trace::Step("GLO:Extendido=", State().extendido);
            word = State().extendido;
            break;
        }
        case Word::kFixed: word = kFixedWord; break;
        case Word::kFixedBlanking:
            State().extendido = std::string(20, ' ');
            trace::Step("GLO:Extendido=", State().extendido);
            word = kFixedWord;
            break;
    }

    if (!row->data) {
        SendFiscalCommand(call, row->code, word, nullptr);
        return;
    }
    OwnRecord data(*row->data);
    CopyGroupByNames(call, data);
    if (row->trace_data) row->trace_data(data);
    const Source source = data.AsSource();
    SendFiscalCommand(call, row->code, word, &source);
}

}  // namespace tallowbrindsey::commands
