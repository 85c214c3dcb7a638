#include "driver/port_settings.h"

#include <atomic>

namespace tallowbrindsey::driver {

namespace {
std::atomic<std::int32_t> g_baud_rate{0};
}

std::int32_t PrinterBaudRate() { return g_baud_rate.load(); }
void SetPrinterBaudRate(std::int32_t baud_rate) { g_baud_rate.store(baud_rate); }

}  // namespace tallowbrindsey::driver
