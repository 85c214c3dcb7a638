// The protocol's command text: the command code, the extension word and,
// when the command carries one, the fields of a data record, joined by "|".
#pragma once

#include <string_view>

#include "commands/call.h"
#include "commands/fields.h"

namespace tallowbrindsey::commands {

// Builds the command in call.command_fields (each field whole) and its text
// in call.command_text, with its step lines "1=", "2=" (only with data) and
// "3=".
void BuildCommandText(Call& call, std::string_view code, std::string_view extension, const Source* data);

// Hands the fields in call.command_fields (moved out) to the exchange on
// PrinterComPort, whole, and writes "SERIALIZADO=".
void SendCommandFields(Call& call);

// Builds the command and sends it for one exchange; the answer is in the
// answer list when it returns. A data record holding a packed decimal that
// holds no number is not sent: the answer list is the failure form naming
// the field, and the result false.
bool SendFiscalCommand(Call& call, std::string_view code, std::string_view extension, const Source* data);

}  // namespace tallowbrindsey::commands
