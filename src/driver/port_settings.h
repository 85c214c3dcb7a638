// The baud rate the exchange hands to the driver: set by the named
// operation "SetPort", read by every exchange; 0 from load.
#pragma once

#include <cstdint>

namespace tallowbrindsey::driver {

std::int32_t PrinterBaudRate();
void SetPrinterBaudRate(std::int32_t baud_rate);

}  // namespace tallowbrindsey::driver
