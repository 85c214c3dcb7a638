// The subtotal, discount and other-tax lines of the document in progress.
#include <array>
#include <string>

#include "commands/operations.h"
#include "commands/per_family.h"
#include "platform/trace_internal.h"

namespace tallowbrindsey::commands {

namespace {

using field::Decimal;
using field::Text;
using field::U8;

// Options and data records, fields in the order they are sent.
const Layout kOpcionesSubtotal0B03{{"IMPRIMESUBTOTAL", U8()}, {"EXT2A3", U8()}};
const Layout kOpcionesSubtotal0A03{{"IMPRIMEELSUBTOTAL", U8()}};
const Layout kOpcionesSubtotal{{"IMPRIMESUBTOTAL", U8()}, {"EXT2A3", U8()}};
const Layout kSubtotal0D03{{"SUBTOTALPARCIALBRUTO", Decimal(11, 2)}, {"SUBTOTALPARCIALNETO", Decimal(11, 2)}};
const Layout kOpcionesSubtotal1003{{"IMPRIMESUBTOTAL", Text(40)}, {"EXT2A3", Text(40)}};

const Layout kOpcionesDescuento0B04{{"EXT0A1", Text(40)}};
const Layout kDescuento0B04{{"DESCRIPCION", Text(41)},
                            {"MONTODESCUENTOAJUSTE", Text(41)},
                            {"TASAIVA", Text(41)},
                            {"CODIGOINTERNO", Text(41)},
                            {"CODIGOCONDICIONFRENTEALIVA", Text(41)}};
const Layout kOpcionesDescuento0A04{{"EXT0A1", U8()}};
const Layout& kDescuento0A04 = kDescuento0B04;
const Layout kOpcionesDescuento0D04{{"EXT0A1", U8()}};
const Layout& kDescuento0D04 = kDescuento0B04;
const Layout kOpcionesDescuento1004{{"EXT0A1", Text(40)}};
const Layout kDescuento1004{{"DESCRIPCION", Text(40)},
                            {"MONTODESCUENTOAJUSTEGLOBAL", Decimal(11, 2)},
                            {"TASAIVA", Decimal(5, 2)},
                            {"CODIGOINTERNO", Text(50)},
                            {"CODIGOCONDICIONFRENTEALIVA", Text(40)}};

const Layout kOpcionesTributo0A20{{"AGREGAR", Text(41)}, {"EXT6A9", Text(41)}, {"DEVUELVESUBTOTALPARCIAL", Text(41)}};
const Layout kTributo0A20{{"DESCRIPCION", Text(41)}, {"MONTO", Text(41)}, {"TASADEIVAASOCIADA", Text(41)}};
const Layout& kOpcionesTributo0D20 = kOpcionesTributo0A20;
const Layout& kTributo0D20 = kTributo0A20;
const Layout& kTributo0B20 = kTributo0A20;

// The invoice's discount line, its fields joined by ",".
void TraceDiscount0B04(const OwnRecord& discount) {
    std::string fields;
    const char* separator = "";
    for (const Field& field : discount.GetLayout().Fields()) {
        fields.append(separator).append(discount.Text(field.name));
        separator = ",";
    }
    trace::Step("LOC:0B04=", fields);
}

using F = Family;
using W = Word;

// The generic family has none of these commands, nor has the DNFH family an
// other-tax command.
const std::array<FamilyCommand, 11> kTotals{{
    {"ImprimirSubTotal", F::kFactura, "0B03", W::kBuilt, &kOpcionesSubtotal0B03},
    {"ImprimirSubTotal", F::kTique, "0A03", W::kBuilt, &kOpcionesSubtotal0A03},
    {"ImprimirSubTotal", F::kNotaCredito, "0D03", W::kBuilt, &kOpcionesSubtotal, &kSubtotal0D03},
    {"ImprimirSubTotal", F::kDNFH, "1003", W::kBuilt, &kOpcionesSubtotal1003},

    {"ImprimirDescuento", F::kFactura, "0B04", W::kBuilt, &kOpcionesDescuento0B04, &kDescuento0B04, TraceDiscount0B04},
    {"ImprimirDescuento", F::kTique, "0A04", W::kBuilt, &kOpcionesDescuento0A04, &kDescuento0A04},
    {"ImprimirDescuento", F::kNotaCredito, "0D04", W::kBuilt, &kOpcionesDescuento0D04, &kDescuento0D04},
    {"ImprimirDescuento", F::kDNFH, "1004", W::kBuilt, &kOpcionesDescuento1004, &kDescuento1004},

    {"ImprimirOtrosTributos", F::kFactura, "0B20", W::kFixedBlanking, nullptr, &kTributo0B20},
    {"ImprimirOtrosTributos", F::kTique, "0A20", W::kBuilt, &kOpcionesTributo0A20, &kTributo0A20},
    {"ImprimirOtrosTributos", F::kNotaCredito, "0D20", W::kBuilt, &kOpcionesTributo0D20, &kTributo0D20},
}};

}  // namespace

std::optional<std::string> RunTotals(Call& call, std::string_view name) {
    RunFamilyCommand(call, name, kTotals);
    return std::nullopt;
}

}  // namespace tallowbrindsey::commands
