// SendComando: the operation names in their order of comparison, SetPort,
// and the common tail that hands back the answer text.
#include <array>
#include <mutex>

#include "api/call_lock.h"
#include "commands/answer_text.h"
#include "commands/layer_state.h"
#include "commands/operations.h"
#include "driver/port_settings.h"
#include "platform/text.h"
#include "platform/trace_internal.h"
#include "tallowbrindsey/commands.h"

namespace tallowbrindsey {

namespace commands {

namespace {

struct Operation {
    std::string_view name;
    Handler handler;
};

// In the order of comparison; the first match runs.
constexpr std::array<Operation, 51> kOperations{{
    {"SetPort", SetPort},
    {"AbrirDocumento", AbrirDocumento},
    {"CargarDatosCliente", CargarDatosCliente},
    {"ImprimirItem", ImprimirItem},
    {"ImprimirTexto", ImprimirTexto},
    {"ImprimirVariasLineas", ImprimirVariasLineas},
    {"ImprimirUnitario", ImprimirUnitario},
    {"ImprimirSubTotal", RunTotals},
    {"ImprimirDescuento", RunTotals},
    {"ImprimirOtrosTributos", RunTotals},
    {"ImprimirPago", RunClosing},
    {"CerrarDocumento", RunClosing},
    {"Cancelar", RunClosing},
    {"DNFHPreferencias", RunClosing},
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
    {"AuditoriaFecha", RunReportDownload},
    {"AuditoriaZeta", RunReportDownload},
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
    {"InformacionUltimaRespuesta", RunClosing},
    {"InformacionComprobanteEnCurso", RunClosing},
    {"StatusFiscal", RunFixedCommand},
    {"PrinterFiscal", RunFixedCommand},
    {"DescargarReporteFecha", RunReportDownload},
    {"DescargarReportezeta", RunReportDownload},
    {"InformacionMemoria", RunFixedCommand},
    {"ObtenerID", RunFixedCommand},
    {"InformacionEquipo", RunFixedCommand},
    {"InformacionCertificados", RunFixedCommand},
    {"ObtenerEstado", RunFixedCommand},
    {"GetEstablecimiento", RunFixedCommand},
    {"SetEstablecimiento", RunFixedCommand},
    {"EmitirDuplicado", EmitirDuplicado},
}};

}  // namespace

std::optional<std::size_t> FindOperation(std::string_view name) {
    name = text::TrimRight(name);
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
    try {
        std::lock_guard lock(api::PrinterLock());
        try {
            trace::Procedure procedure("SendComando");
            commands::Call call(operation, request);
            // A request without bytes reads as empty, whatever its layout claims.
            if (!call.request.data) call.request.size = 0;
            std::optional<std::string> result;
            if (const auto number = commands::FindOperation(operation)) {
                const auto& matched = commands::kOperations[*number - 1];
                result = matched.handler(call, matched.name);
            }
            if (!result) result = commands::AnswerText(driver::AnswerList());
            return std::move(*result);
        } catch (...) {
            // Never across the boundary, and never the previous answer: the
            // call failed.
            driver::StoreFailure(driver::kExchangeFailed);
            return commands::AnswerText(driver::AnswerList());
        }
    } catch (...) {
        return {};
    }
}

}  // namespace tallowbrindsey
