// The state the named operations keep between calls. Read and written only
// under api::PrinterLock(), which SendComando holds for its whole call.
#pragma once

#include <cstdint>
#include <string>

namespace tallowbrindsey::commands {

struct LayerState {
    std::int32_t current_document_type = 0;  // CurrentDocumentType
    std::string extendido;                   // GLO:Extendido
    std::uint8_t printer_com_port = 0;       // PrinterComPort
    std::string report_file_name;            // ReportFileName (at most 511 characters)
};

LayerState& State();

// Back to the state at load; for tests that run several calls in one process.
void ResetLayerState();

}  // namespace tallowbrindsey::commands
