// The operations that the dispatcher runs by name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "commands/call.h"

namespace tallowbrindsey::commands {

// Runs one operation. A result in place of the answer text, or none for
// the answer text of the last exchange.
using Handler = std::optional<std::string> (*)(Call& call, std::string_view name);

// The number (from 1) of the first operation whose name matches; none when
// no name matches.
std::optional<std::size_t> FindOperation(std::string_view name);

std::optional<std::string> SetPort(Call& call, std::string_view name);
// Opening a document and the customer's data.
std::optional<std::string> AbrirDocumento(Call& call, std::string_view name);
std::optional<std::string> CargarDatosCliente(Call& call, std::string_view name);
// Items and text lines.
std::optional<std::string> ImprimirItem(Call& call, std::string_view name);
std::optional<std::string> ImprimirTexto(Call& call, std::string_view name);
std::optional<std::string> ImprimirVariasLineas(Call& call, std::string_view name);
std::optional<std::string> ImprimirUnitario(Call& call, std::string_view name);
// The fixed commands: configuration and information.
std::optional<std::string> RunFixedCommand(Call& call, std::string_view name);
// The subtotal, discount and other-tax lines of the document in progress.
std::optional<std::string> RunTotals(Call& call, std::string_view name);
// Payments, closing, cancelling, the DNFH preferences and the queries on the
// document in progress.
std::optional<std::string> RunClosing(Call& call, std::string_view name);
// The audits and report downloads: a conversation that saves a report file.
std::optional<std::string> RunReportDownload(Call& call, std::string_view name);
// The duplicate: a conversation that saves nothing.
std::optional<std::string> EmitirDuplicado(Call& call, std::string_view name);

}  // namespace tallowbrindsey::commands
