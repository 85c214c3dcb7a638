// The printer exchange and the readers of its answer list.
#pragma once

#include <cstdint>
#include <string>

#include "tallowbrindsey/export.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey {

// Export SEND@Fl12STRINGTHEORY: one protocol exchange with the printer on
// the serial port. The command's text is cut at "|" into the fields sent;
// afterwards the object holds those fields as its lines. The printer's
// answer is left in the answer list.
TALLOWBRINDSEY_API void Send(std::int32_t port, StringTheory& command);

// Export GETEXTRAFIELD@Fl: answer position n + 4 (0 the return code, -1 the
// printer status, -2 the fiscal status, -3 the driver's last error).
TALLOWBRINDSEY_API std::string GetExtraField(std::int32_t n);
// Export STATUSFISCAL@F: answer position 2.
TALLOWBRINDSEY_API std::string StatusFiscal();
// Export PRINTERFISCAL@F: answer position 3.
TALLOWBRINDSEY_API std::string PrinterFiscal();

// Export KILL@F: when an exchange window is open, releases its driver object
// and posts the window its close event; otherwise changes nothing. May be
// called from any thread.
TALLOWBRINDSEY_API void Kill();

}  // namespace tallowbrindsey
