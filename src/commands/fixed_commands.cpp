// The operations that send one fixed command, whatever document is in
// progress: configuration, information, the daily closings, the
// establishment lines, and the two status readers.
#include <array>
#include <cstring>
#include <vector>

#include "commands/command_text.h"
#include "commands/copier.h"
#include "commands/layer_state.h"
#include "commands/operations.h"
#include "commands/own_record.h"
#include "driver/exchange.h"
#include "platform/trace_internal.h"
#include "tallowbrindsey/printer.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey::commands {

namespace {

// What an operation does with the request.
enum class Uses {
    kNothing,        // the code and the word alone
    kCallersRecord,  // the request's own fields, in its order and types
    kNamedRecord,    // the request copied by names into the row's record, then its fields
    kOwnSteps,       // a small function of its own (below)
};

struct FixedCommand;
using Steps = std::optional<std::string> (*)(Call&, const FixedCommand&);

struct FixedCommand {
    std::string_view name;
    std::string_view code;
    std::string_view extension;
    Uses uses;
    const Layout* record = nullptr;  // kNamedRecord
    Steps steps = nullptr;           // kOwnSteps
};

const Layout kResponsabilidadIVA{
    {"RESPONSABILIDADANTEELIVA", field::Text(1)},
    {"TIPODETIQUEFACTURAA", field::Text(40)},
};

const Layout kTasaIVAEstandar{
    {"TASADEIVAESTANDAR", field::Text(40)},
};

const Layout kEstablecimiento{
    {"LINEA", field::ZText(50)},
    {"TEXTO", field::ZText(50)},
};

std::optional<std::string> CerrarJornadaFiscal(Call&, const FixedCommand&);
std::optional<std::string> GetEstablecimiento(Call&, const FixedCommand&);
std::optional<std::string> SetEstablecimiento(Call&, const FixedCommand&);
std::optional<std::string> StatusFiscalText(Call&, const FixedCommand&) { return StatusFiscal(); }
std::optional<std::string> PrinterFiscalText(Call&, const FixedCommand&) { return PrinterFiscal(); }

const std::array<FixedCommand, 30> kFixedCommands{{
    {"GetSerializacion", "0402", "0001", Uses::kNothing},
    {"TiqueTecnico", "0210", "0000", Uses::kCallersRecord},
    {"CerrarJornadaFiscal", "", "", Uses::kOwnSteps, nullptr, CerrarJornadaFiscal},
    {"SetFechaHora", "0501", "0000", Uses::kCallersRecord},
    {"GetFechaHora", "0502", "0000", Uses::kNothing},
    {"AbrirCajon", "0707", "0000", Uses::kNothing},
    {"SetCola", "050A", "0000", Uses::kCallersRecord},
    {"GetCola", "050B", "0000", Uses::kCallersRecord},
    {"SetEncabezado", "0508", "0000", Uses::kCallersRecord},
    {"GetEncabezado", "0509", "0000", Uses::kCallersRecord},
    {"GetFiscalizacion", "0507", "0001", Uses::kNothing},
    {"SetResponsabilidadIVA", "0504", "0000", Uses::kNamedRecord, &kResponsabilidadIVA},
    {"SetTasaIVAEstandar", "0505", "0000", Uses::kNamedRecord, &kTasaIVAEstandar},
    {"AvancePapel", "0701", "0000", Uses::kCallersRecord},
    {"CortarPapel", "0702", "0000", Uses::kNothing},
    {"Informacion", "0830", "0000", Uses::kCallersRecord},
    {"InformacionContadores", "0830", "0000", Uses::kCallersRecord},
    {"InformacionTotalVentas", "0803", "0000", Uses::kCallersRecord},
    {"InformacionJornadaEnCurso", "080A", "0100", Uses::kCallersRecord},
    {"InformacionImpuestos", "080B", "0100", Uses::kCallersRecord},
    {"InformacionOtrosTributos", "080C", "0000", Uses::kCallersRecord},
    {"StatusFiscal", "", "", Uses::kOwnSteps, nullptr, StatusFiscalText},
    {"PrinterFiscal", "", "", Uses::kOwnSteps, nullptr, PrinterFiscalText},
    {"InformacionMemoria", "0915", "0000", Uses::kNothing},
    {"ObtenerID", "0005", "0000", Uses::kNothing},
    {"InformacionEquipo", "020A", "0000", Uses::kNothing},
    {"InformacionCertificados", "0240", "0000", Uses::kNothing},
    {"ObtenerEstado", "0001", "0000", Uses::kNothing},
    {"GetEstablecimiento", "050F", "", Uses::kOwnSteps, nullptr, GetEstablecimiento},
    {"SetEstablecimiento", "050E", "", Uses::kOwnSteps, nullptr, SetEstablecimiento},
}};

// The daily closings, by the text of the request.
struct Closing {
    std::string_view request;
    std::string_view code;
    std::string_view extension;
};
constexpr std::array<Closing, 2> kClosings{{
    {"CierreX", "0802", "0001"},
    {"CierreZ", "0801", "0C00"},
}};

std::optional<std::string> CerrarJornadaFiscal(Call& call, const FixedCommand&) {
    // The request's bytes up to the first zero byte, never past its size.
    const auto* bytes = reinterpret_cast<const char*>(call.request.data);
    const std::size_t size = call.request.size;
    const auto* zero = size ? static_cast<const char*>(std::memchr(bytes, 0, size)) : nullptr;
    const std::string text = Clip(std::string_view(bytes, zero ? static_cast<std::size_t>(zero - bytes) : size));
    for (const Closing& closing : kClosings) {
        if (text == closing.request) {
            SendFiscalCommand(call, closing.code, closing.extension, nullptr);
            break;
        }
    }
    return std::nullopt;
}

// LINEA as four digits; none when it is no whole number from 0 to 9999.
std::optional<std::string> LineDigits(const std::string& linea) {
    const auto blank = linea.find_first_not_of(' ') == std::string::npos;
    const auto number = blank ? Decimal{} : Decimal::Parse(linea);
    const auto whole = number ? number->ToInt64() : std::nullopt;
    if (!whole || *whole < 0 || *whole > 9999) return std::nullopt;
    std::string digits = std::to_string(*whole);
    digits.insert(0, 4 - digits.size(), '0');
    return digits;
}

// The establishment record's field as it holds it, nothing removed.
std::string RawZText(const OwnRecord& record, std::string_view name) {
    const Field* field = record.GetLayout().Find(name);
    const auto source = record.AsSource();
    const auto* begin = reinterpret_cast<const char*>(source.view.data + field->offset);
    return std::string(begin, strnlen(begin, field->type.length));
}

// The fields whole, so a "|" in the text stays in it.
void SendEstablishment(Call& call, std::vector<std::string> fields) {
    call.command_text.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) call.command_text.append(i ? "|" : "").append(fields[i]);
    driver::SendFields(State().printer_com_port, std::move(fields));
}

std::optional<std::string> GetEstablecimiento(Call& call, const FixedCommand& row) {
    OwnRecord establecimiento(kEstablecimiento);
    CopyGroupByNames(call, establecimiento);
    const std::string linea = RawZText(establecimiento, "LINEA");
    const auto digits = LineDigits(linea);
    if (!digits) return std::nullopt;
    trace::Step("GELinea=", linea);
    SendEstablishment(call, {std::string(row.code), *digits});
    return std::nullopt;
}

std::optional<std::string> SetEstablecimiento(Call& call, const FixedCommand& row) {
    OwnRecord establecimiento(kEstablecimiento);
    CopyGroupByNames(call, establecimiento);
    const auto digits = LineDigits(RawZText(establecimiento, "LINEA"));
    if (!digits) return std::nullopt;
    SendEstablishment(call, {std::string(row.code), *digits, RawZText(establecimiento, "TEXTO")});
    return std::nullopt;
}

}  // namespace

std::optional<std::string> RunFixedCommand(Call& call, std::string_view name) {
    for (const FixedCommand& row : kFixedCommands) {
        if (row.name != name) continue;
        switch (row.uses) {
            case Uses::kNothing: SendFiscalCommand(call, row.code, row.extension, nullptr); break;
            case Uses::kCallersRecord: {
                const Source request{call.request};
                SendFiscalCommand(call, row.code, row.extension, &request);
                break;
            }
            case Uses::kNamedRecord: {
                OwnRecord record(*row.record);
                CopyGroupByNames(call, record);
                const Source data = record.AsSource();
                SendFiscalCommand(call, row.code, row.extension, &data);
                break;
            }
            case Uses::kOwnSteps: return row.steps(call, row);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tallowbrindsey::commands
