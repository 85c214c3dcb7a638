// The extension word: four hexadecimal digits whose bits switch a command's
// options, built from an options record by the layout of the operation and
// the document family.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/own_record.h"

namespace tallowbrindsey::commands {

// 0 to 9 give "0" to "9", 10 to 14 "A" to "E", 15 to 255 "F".
char NibbleToHexDigit(std::uint8_t value);

// The word of the operation for the family of CurrentDocumentType, followed
// by 16 blanks; 20 blanks when the operation or the family has no layout.
// For AbrirDocumento, the record's TIPODOCUMENTO becomes CurrentDocumentType
// first. The fields are read from `fields` when given (the family's own
// options record), else from `options`.
std::string BuildExtension(const OwnRecord& options, std::string_view operation, const OwnRecord* fields = nullptr);

}  // namespace tallowbrindsey::commands
