// The document families: which command family a document type number
// belongs to.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallowbrindsey::commands {

enum class Family { kFactura, kTique, kNotaCredito, kDNFH, kGenerica };

// The first family whose list holds the number; FamiliaGenerica for every
// other number, 0 included.
Family FamilyOf(std::int32_t document_type);
// The first two hexadecimal digits of the family's command codes.
std::string_view CommandPrefix(Family family);

}  // namespace tallowbrindsey::commands
