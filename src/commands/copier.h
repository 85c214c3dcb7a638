// Copying the request into a record of the operation's own by field names,
// through a JSON text.
#pragma once

#include <string>
#include <string_view>

#include "commands/call.h"
#include "commands/own_record.h"

namespace tallowbrindsey::commands {

// A field name as the copy compares it: trailing blanks dropped; when a ":"
// stands within the first five characters, everything up to the first ":"
// goes and every further ":" becomes "_".
std::string CopyName(std::string_view name);

// The value hook of the JSON writer: the unit price times 10000 and the VAT
// rate times 100, exactly; every other value unchanged.
std::string AdjustValue(std::string_view name, std::string value);

// Clears the destination and fills it from the call's request.
void CopyGroupByNames(Call& call, OwnRecord& destination);

}  // namespace tallowbrindsey::commands
