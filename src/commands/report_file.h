// Where a downloaded report goes: a file in the current folder, named by
// the printer's answer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallowbrindsey::commands {

// ReportFileName holds at most this many characters.
inline constexpr std::size_t kReportFileNameMax = 511;

// The printer's name as ReportFileName keeps it: up to its first zero byte,
// at most kReportFileNameMax characters.
std::string ReportFileNameOf(std::string_view answer);

// The name reduced to a plain file name of the current folder: blanks
// around it removed, then everything up to the last "\", "/" or ":". None
// when it is refused: empty, beginning with ".", holding a control
// character, or naming one of the library's own files (without regard to
// case).
std::optional<std::string> PlainFileName(std::string_view name);

// Replaces the file of the plain name in the current folder with the
// report, byte for byte. False when no file was written.
bool SaveReport(std::string_view name, std::string_view report);

}  // namespace tallowbrindsey::commands
