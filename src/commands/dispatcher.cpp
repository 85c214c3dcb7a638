// SendComando: the operation names in their order of comparison, SetPort,
// and the common tail that hands back the answer text.
#include <array>
#include <exception>
#include <mutex>

#include "api/call_lock.h"
#include "commands/answer_text.h"
#include "commands/layer_state.h"
#include "commands/operations.h"
#include "driver/port_settings.h"
#include "platform/trace_internal.h"
#include "tallowbrindsey/commands.h"

namespace tallowbrindsey {

namespace commands {

namespace {

struct Operation {
    std::string_view name;
    Handler handler;  // null: not built yet; sends nothing
};

// In the order of comparison; the first match runs.
constexpr std::array<Operation, 51> kOperations{{
    {"SetPort", SetPort},
    {"AbrirDocumento", nullptr},
    {"CargarDatosCliente", nullptr},
    {"ImprimirItem", nullptr},
    {"ImprimirTexto", nullptr},
    {"ImprimirVariasLineas", nullptr},
    {"ImprimirUnitario", nullptr},
    {"ImprimirSubTotal", nullptr},
    {"ImprimirDescuento", nullptr},
    {"ImprimirOtrosTributos", nullptr},
    {"ImprimirPago", nullptr},
    {"CerrarDocumento", nullptr},
    {"Cancelar", nullptr},
    {"DNFHPreferencias", nullptr},
    {"GetSerializacion", RunFixedCommand},
    {"TiqueTecnico", RunFixedCommand},
    {"CerrarJornadaFiscal", RunFixedCommand},
    {"SetFechaHora", RunFixedCommand},
    {"GetFechaHora", RunFixedCommand},
    {"AbrirCajon", RunFixedCommand},
    {"SetCola", RunFixedCommand},
    {"GetCola", RunFixedCommand},
    {"SetEncabezado", RunFixedCommand},
    {"GetEncabezado", RunFixedCommand},
    {"GetFiscalizacion", RunFixedCommand},
    {"AuditoriaFecha", nullptr},
    {"AuditoriaZeta", nullptr},
    {"SetResponsabilidadIVA", RunFixedCommand},
    {"SetTasaIVAEstandar", RunFixedCommand},
    {"AvancePapel", RunFixedCommand},
    {"CortarPapel", RunFixedCommand},
    {"Informacion", RunFixedCommand},
    {"InformacionContadores", RunFixedCommand},
    {"InformacionTotalVentas", RunFixedCommand},
    {"InformacionJornadaEnCurso", RunFixedCommand},
    {"InformacionImpuestos", RunFixedCommand},
    {"InformacionOtrosTributos", RunFixedCommand},
    {"InformacionUltimaRespuesta", nullptr},
    {"InformacionComprobanteEnCurso", nullptr},
    {"StatusFiscal", RunFixedCommand},
    {"PrinterFiscal", RunFixedCommand},
    {"DescargarReporteFecha", nullptr},
    {"DescargarReportezeta", nullptr},
    {"InformacionMemoria", RunFixedCommand},
    {"ObtenerID", RunFixedCommand},
    {"InformacionEquipo", RunFixedCommand},
    {"InformacionCertificados", RunFixedCommand},
    {"ObtenerEstado", RunFixedCommand},
    {"GetEstablecimiento", RunFixedCommand},
    {"SetEstablecimiento", RunFixedCommand},
    {"EmitirDuplicado", nullptr},
}};

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

std::optional<std::size_t> FindOperation(std::string_view name) {
    name = WithoutTrailingBlanks(name);
    for (std::size_t i = 0; i < kOperations.size(); ++i)
        if (kOperations[i].name == name) return i + 1;
    return std::nullopt;
}

std::optional<std::string> SetPort(Call& call, std::string_view) {
    const RecordView& request = call.request;
    if (!request.data || request.size < 1) return std::nullopt;
    State().printer_com_port = std::to_integer<std::uint8_t>(request.data[0]);
    if (request.size < 5) return std::nullopt;
    std::uint32_t raw = 0;
    for (int i = 0; i < 4; ++i) raw |= std::to_integer<std::uint32_t>(request.data[1 + i]) << (8 * i);
    driver::SetPrinterBaudRate(static_cast<std::int32_t>(raw));
    return std::nullopt;
}

}  // namespace commands

std::string SendComando(std::string_view operation, const RecordView& request) {
    std::lock_guard lock(api::PrinterLock());
    trace::Procedure procedure("SendComando");
    try {
        commands::Call call(operation, request);
        // A request without bytes reads as empty, whatever its layout claims.
        if (!call.request.data) call.request.size = 0;
        std::optional<std::string> result;
        if (const auto number = commands::FindOperation(operation)) {
            const auto& matched = commands::kOperations[*number - 1];
            if (matched.handler) result = matched.handler(call, matched.name);
        }
        if (!result) result = commands::AnswerText(driver::AnswerList());
        return std::move(*result);
    } catch (const std::exception&) {
        // Never across the boundary: the host still gets the last answer.
        try {
            return commands::AnswerText(driver::AnswerList());
        } catch (const std::exception&) {
            return {};
        }
    }
}

}  // namespace tallowbrindsey
