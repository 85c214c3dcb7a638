// What the library keeps of the network kit: its trace function and the
// close of its callback window (which this implementation does not need).
#pragma once

#include <string_view>

namespace tallowbrindsey::platform {

// The network kit's lines go to the library's trace.
void NetDebugTrace(std::string_view line);

// Nothing to close here: traced and otherwise a no-op.
void NetCloseCallBackWindow();

// The switch test for the kit's start-up and closing lines: not "/netnolog"
// and one of "/nettalklog", "/nettalklogerrors", "/neterrors", "/netall".
bool NetLogRequested();

// The implementation platform's name for the kit's version line.
std::string_view PlatformName();

}  // namespace tallowbrindsey::platform
