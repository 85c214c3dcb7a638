// The protocol's command text: the command code, the extension word and,
// when the command carries one, the fields of a data record, joined by "|".
#pragma once

#include <string_view>

#include "commands/call.h"
#include "commands/fields.h"

namespace tallowbrindsey::commands {

// Builds the command text in call.command_text, with its step lines "1=",
// "2=" (only with data) and "3=".
void BuildCommandText(Call& call, std::string_view code, std::string_view extension, const Source* data);

// Builds the command text and hands it to Send on PrinterComPort for one
// exchange; the answer is in the answer list when it returns.
void SendFiscalCommand(Call& call, std::string_view code, std::string_view extension, const Source* data);

}  // namespace tallowbrindsey::commands
