#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowbrindsey::platform {

// Replaces the file with `content`: written to a temporary file in the same
// folder, flushed, then renamed over the old one. On any failure the old
// file stays as it was and false is returned.
bool WriteFileAtomically(const std::string& path, std::string_view content);

// The whole file, or none when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace tallowbrindsey::platform
