#include "commands/families.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace tallowbrindsey::commands {

namespace {

struct FamilyRow {
    Family family;
    std::string_view name;
    std::vector<std::int32_t> document_types;
    std::string_view prefix;
};

// Compared in this order; a number in no list is generic.
const std::array<FamilyRow, 5>& Families() {
    static const std::array<FamilyRow, 5> rows{{
        {Family::kFactura, "FamiliaFactura", {81, 82, 111, 115, 116, 117, 118, 120}, "0B"},
        {Family::kTique, "FamiliaTique", {83, 110}, "0A"},
        {Family::kNotaCredito, "FamiliaNotaCredito", {112, 113, 114, 119}, "0D"},
        {Family::kDNFH, "FamiliaDNFH", {91, 901, 902, 903, 907}, "10"},
        {Family::kGenerica, "FamiliaGenerica", {}, "0E"},
    }};
    return rows;
}

}  // namespace

Family FamilyOf(std::int32_t document_type) {
    for (const FamilyRow& row : Families()) {
        if (std::ranges::find(row.document_types, document_type) != row.document_types.end()) return row.family;
    }
    return Family::kGenerica;
}

std::string_view CommandPrefix(Family family) {
    for (const FamilyRow& row : Families())
        if (row.family == family) return row.prefix;
    return "0E";
}

}  // namespace tallowbrindsey::commands
