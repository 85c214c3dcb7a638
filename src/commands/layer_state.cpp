/*
 * Holds the single LayerState, built on first use and reset together with the baud rate.
 */
#include "commands/layer_state.h"

#include "driver/port_settings.h"

namespace tallowbrindsey::commands {

LayerState& State() {
    static LayerState state;
    return state;
}

void ResetLayerState() {
    State() = LayerState{};
    driver::SetPrinterBaudRate(0);
}

}  // namespace tallowbrindsey::commands
