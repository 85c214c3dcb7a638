// Payments, closing and cancelling the document in progress, the DNFH
// preferences and the two queries on the document.
#include <array>
#include <string>

#include "commands/operations.h"
#include "commands/per_family.h"

namespace tallowbrindsey::commands {

namespace {

using field::Decimal;
using field::Text;
using field::U8;

// Options and data records, fields in the order they are sent.
const Layout kOpcionesPago0B05{{"EXT0A1", U8()}};
const Layout kPago0B05{{"DESCRIPCION01", Text(40)},
                       {"DESCRIPCION02", Text(40)},
                       {"CANTIDADDECUOTAS", U8()},
                       {"DETALLEOTRAFORMADEPAGO", Text(40)},
                       {"DETALLEDELOSCUPONES", Text(40)},
                       {"CODIGODEFORMADEPAGO", U8()},
                       {"MONTODEPAGO", Decimal(11, 2)}};
const Layout kOpcionesPago0A05{{"PAGO", U8()}, {"INCLUYEPAGOENARQUEODEPAGOS", U8()}};
const Layout& kPago0A05 = kPago0B05;
const Layout kOpcionesPago0D05{{"PAGO", U8()}};
const Layout& kPago0D05 = kPago0B05;
const Layout kOpcionesPago1005{{"PAGO", Text(40)}, {"INCLUYEPAGOENARQUEODEPAGOS", Text(40)}};
const Layout kPago1005{{"DESCRIPCION01", Text(40)},
                       {"DESCRIPCION02", Text(40)},
                       {"CANTIDADDECUOTAS", Text(40)},
                       {"DETALLEOTRAFORMADEPAGO", Text(40)},
                       {"DETALLEDELOSCUPONES", Text(40)},
                       {"CODIGODEFORMADEPAGO", Text(40)},
                       {"MONTODEPAGO", Decimal(11, 2)}};

const Layout kOpcionesCierre{{"CORTARPAPEL", U8()},
                             {"DEVUELVERESPUESTAELECTRONICA", U8()},
                             {"IMPRIMESUVUELTOATRIBUTOS", U8()},
                             {"CTACTEENPAGOAUTOMATICO", U8()},
                             {"IMPRIMIRCANTIDADDEUNIDADES", U8()}};
const Layout kCierre0B06{{"NROLINEADECOLADEREEMPLAZO01", U8()}, {"DESCRIPCIONDEREEMPLAZO01", Text(40)},
                         {"NROLINEADECOLADEREEMPLAZO02", U8()}, {"DESCRIPCIONDEREEMPLAZO02", Text(40)},
                         {"NROLINEADECOLADEREEMPLAZO03", U8()}, {"DESCRIPCIONDEREEMPLAZO03", Text(40)}};
const Layout kCierre0A06{{"NROLINEADECOLADEREEMPLAZO01", U8()}, {"DESCRIPCIONDEREEMPLAZO01", Text(40)},
                         {"NROLINEADECOLADEREEMPLAZO02", U8()}, {"DESCRIPCIONDEREEMPLAZO02", Text(40)},
                         {"NROLINEADECOLADEREEMPLAZO03", U8()}, {"DESCRIPCIONDEREEMPLAZO03", Text(40)},
                         {"LINEASRESERVADASPARAFIRMA", U8()}};
const Layout& kCierre0D06 = kCierre0A06;
const Layout& kOpcionesCierre1006 = kOpcionesCierre;
const Layout kCierre1006{{"NROLINEADECOLADEREEMPLAZO01", U8()}, {"DESCRIPCIONDEREEMPLAZO01", Text(40)},
                         {"NROLINEADECOLADEREEMPLAZO02", U8()}, {"DESCRIPCIONDEREEMPLAZO02", Text(40)},
                         {"NROLINEADECOLADEREEMPLAZO03", U8()}, {"DESCRIPCIONDEREEMPLAZO03", Text(40)},
                         {"LINEASPARAFIRMA", U8()}};
const Layout kOpcionesCierre0E06{{"CORTARPAPEL", Text(40)}, {"IMPRIMECOLAS", Text(40)}};
const Layout kCierre0E06{{"NROLINEADECOLADEREEMPLAZO01", Text(40)}, {"DESCRIPCIONDEREEMPLAZO01", Text(40)},
                         {"NROLINEADECOLADEREEMPLAZO02", Text(40)}, {"DESCRIPCIONDEREEMPLAZO02", Text(40)},
                         {"NROLINEADECOLADEREEMPLAZO03", Text(40)}, {"DESCRIPCIONDEREEMPLAZO03", Text(40)}};

// Copied from the request, but no word layout and no data field carries them.
const Layout kPreferencias1008{{"IMPRIMEDETALLEDEPAGOS", Text(40)},
                               {"IMPRIMELINEFEEDANTESDELASCOLAS", Text(40)},
                               {"IMPRIMELINEASDENOMBREFANTASIA", Text(40)},
                               {"IMPRIMELINEASDELOGO", Text(40)},
                               {"IMPRIMELINEFEEDSLUEGOYANTESDELTOTAL", Text(40)},
                               {"IMPRIMEQR", Text(40)}};

using F = Family;
using W = Word;

// A family without a row has no such command: the generic family has no
// payment, cancel or query, and only the DNFH family has preferences.
const std::array<FamilyCommand, 20> kClosing{{
    {"ImprimirPago", F::kFactura, "0B05", W::kBuilt, &kOpcionesPago0B05, &kPago0B05},
    {"ImprimirPago", F::kTique, "0A05", W::kBuilt, &kOpcionesPago0A05, &kPago0A05},
    {"ImprimirPago", F::kNotaCredito, "0D05", W::kBuilt, &kOpcionesPago0D05, &kPago0D05},
    {"ImprimirPago", F::kDNFH, "1005", W::kBuilt, &kOpcionesPago1005, &kPago1005},

    {"CerrarDocumento", F::kFactura, "0B06", W::kBuiltUntraced, &kOpcionesCierre, &kCierre0B06},
    {"CerrarDocumento", F::kTique, "0A06", W::kBuiltUntraced, &kOpcionesCierre, &kCierre0A06},
    {"CerrarDocumento", F::kNotaCredito, "0D06", W::kBuiltUntraced, &kOpcionesCierre, &kCierre0D06},
    {"CerrarDocumento", F::kDNFH, "1006", W::kBuilt, &kOpcionesCierre1006, &kCierre1006},
    {"CerrarDocumento", F::kGenerica, "0E06", W::kBuilt, &kOpcionesCierre0E06, &kCierre0E06},

    {"Cancelar", F::kFactura, "0B07", W::kFixed},
    {"Cancelar", F::kTique, "0A07", W::kFixed},
    {"Cancelar", F::kNotaCredito, "0D07", W::kFixed},
    {"Cancelar", F::kDNFH, "1007", W::kFixed},

    {"DNFHPreferencias", F::kDNFH, "1008", W::kBuilt, &kPreferencias1008},

    {"InformacionUltimaRespuesta", F::kFactura, "0B10", W::kFixed},
    {"InformacionUltimaRespuesta", F::kTique, "0A10", W::kFixed},
    {"InformacionUltimaRespuesta", F::kNotaCredito, "0D10", W::kFixed},

    {"InformacionComprobanteEnCurso", F::kFactura, "0B0A", W::kFixed},
    {"InformacionComprobanteEnCurso", F::kTique, "0A0A", W::kFixed},
    {"InformacionComprobanteEnCurso", F::kNotaCredito, "0D0A", W::kFixed},
}};

}  // namespace

std::optional<std::string> RunClosing(Call& call, std::string_view name) {
    RunFamilyCommand(call, name, kClosing);
    return std::nullopt;
}

}  // namespace tallowbrindsey::commands
