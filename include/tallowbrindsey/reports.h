// The conversations of SCC that download a report or issue a duplicate:
// AuditoriaFecha, AuditoriaZeta, DescargarReporteFecha, DescargarReportezeta
// and EmitirDuplicado.
//
// Each sends an opening command, follow-up commands while the printer
// answers "S" in extra field 2, and a closing command; SCC returns the
// answer text of the closing command. The four downloads gather extra
// field 1 of every follow-up answer, byte for byte and with the trailing
// blanks the printer sent, into one report and write it to a file in the
// current folder, named by extra field 1 of the opening answer:
// - The name is cut at its first zero byte and to 511 characters, then
//   reduced to a plain file name: blanks around it removed, then everything
//   up to and including the last "\", "/" or ":".
// - No file is written when the plain name is empty, is "." or "..", or
//   holds a control character (bytes 1 to 31 and 127): no printer answer
//   can name a file outside the current folder. The conversation goes on
//   all the same.
// - The file is replaced whole: the report goes to a temporary file in the
//   current folder, which is then renamed over the old one. A file that
//   cannot be written leaves the old one as it was and is not reported.
//
// A printer that answers "S" without end cannot hold the call: a
// conversation sends at most ReportFollowUpLimit() follow-up commands
// because of an "S" (besides the one follow-up that always goes out). When
// the limit is reached the conversation stops asking, saves what has
// arrived and sends its closing command, as after a last chunk.
#pragma once

#include <cstdint>

#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

// Follow-ups sent because of an "S", at most, per conversation.
inline constexpr std::int32_t kDefaultReportFollowUpLimit = 10000;

// Sets the limit for every later conversation; a negative limit reads as 0
// (only the follow-up that always goes out). Thread-safe.
TALLOWBRINDSEY_API void SetReportFollowUpLimit(std::int32_t limit);
TALLOWBRINDSEY_API std::int32_t ReportFollowUpLimit();

}  // namespace tallowbrindsey
