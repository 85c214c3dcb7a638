// The conversations of SCC that download a report or issue a duplicate:
// AuditoriaFecha, AuditoriaZeta, DescargarReporteFecha, DescargarReportezeta
// and EmitirDuplicado.
//
// Each sends an opening command, follow-up commands while the printer
// answers "S" in extra field 2, and a closing command; SCC returns the
// answer text of the closing command. The four downloads gather extra
// field 1 of every follow-up answer, byte for byte as the driver gave it
// (with its trailing blanks, and whole also past the answer list's 63999
// characters), into one report and write it to a file in the current
// folder, named by extra field 1 of the opening answer:
// - The name is cut at its first zero byte and to 511 characters, then
//   reduced to a plain file name: blanks around it removed, then everything
//   up to and including the last "\", "/" or ":".
// - The name is refused when the plain name is empty, begins with "." (so
//   also "." and ".."), holds a control character (bytes 1 to 31 and 127),
//   or names one of the library's own files ("Tallowbrindsey.INI",
//   "LogSMS.txt", "Tallowbrindsey.OCX", compared without regard to case):
//   no printer answer can name a file outside the current folder or replace
//   the library's settings.
// - The file is replaced whole: the report goes to a temporary file in the
//   current folder, which is then renamed over the old one, so a file that
//   cannot be written leaves the old one as it was.
//
// Failures are never answered as success; the closing command is sent in
// every case:
// - The opening or a follow-up answer has a return code other than 0, or is
//   the failure form of an exchange without a printer answer (no driver
//   object, Kill, a driver that threw; see driver.h): the conversation asks
//   for nothing more, no file is written (an old one stays as it was), and
//   SCC returns, and the answer list holds, that first failing answer. The
//   same holds for EmitirDuplicado, which then sends no further "08F4".
// - A refused name or a file that could not be written (folder not
//   writable, disk full): the answer is the failure form with position 1
//   "Error: report file not written", then ": " and the file's name when
//   the printer gave one (control characters and "|" shown as "?").
// - A report that reaches ReportByteLimit() bytes while more follows, or
//   whose chunk goes past it: the conversation stops asking, the file keeps
//   the first ReportByteLimit() bytes, and the answer is the failure form
//   with position 1 "Error: report cut at the byte limit: " and the name.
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

// Bytes of one report, at most: far above any real fiscal report.
inline constexpr std::int64_t kDefaultReportByteLimit = std::int64_t{64} * 1024 * 1024;

// Sets the byte limit for every later download; a negative limit reads as
// 0. Thread-safe.
TALLOWBRINDSEY_API void SetReportByteLimit(std::int64_t limit);
TALLOWBRINDSEY_API std::int64_t ReportByteLimit();

}  // namespace tallowbrindsey
