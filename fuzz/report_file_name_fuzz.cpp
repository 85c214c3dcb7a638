// Any name a printer answers: what ReportFileName keeps, and the plain file
// name made of it, which never leaves the current folder and is never a
// hidden file.
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/report_file.h"

namespace tb = tallowbrindsey;

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const std::string kept = tb::commands::ReportFileNameOf(answer);
    Check(kept.size() <= tb::commands::kReportFileNameMax);
    Check(kept.find('\0') == std::string::npos);
    Check(answer.starts_with(kept));

    const auto plain = tb::commands::PlainFileName(kept);
    if (!plain) return 0;
    Check(!plain->empty() && plain->front() != '.');
    for (const char c : *plain) {
        const auto byte = static_cast<unsigned char>(c);
        Check(c != '/' && c != '\\' && c != ':' && byte >= 0x20 && byte != 0x7F);
    }
    // Only a prefix and the blanks around the name are dropped.
    Check(kept.find(*plain) != std::string::npos);
    return 0;
}
