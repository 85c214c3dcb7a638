// Any bytes as a command text and as the driver's answer (lines: command,
// LastError, FiscalStatus, PrinterStatus, ReturnCode, ExtraFieldsCount,
// extra fields...): the exchange always completes with positions 1 to 4,
// hexadecimal items in upper case, every text within its limit; the
// simulated printer answers the same command without fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/answer_list.h"
#include "tallowbrindsey/tallowbrindsey.h"

namespace tb = tallowbrindsey;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tb::ScriptedDriver* script = [] {
        tb::SetBusyWait({std::chrono::milliseconds{0}, 3});
        return new tb::ScriptedDriver;
    }();
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    lines.push_back(std::move(line));
    lines.resize(std::max<std::size_t>(lines.size(), 6));

    tb::ScriptedAnswer answer;
    answer.last_error = lines[1];
    answer.fiscal_status = lines[2];
    answer.printer_status = lines[3];
    answer.return_code = lines[4];
    answer.extra_fields_count = lines[5];
    answer.states = {lines[2]};
    answer.extra_fields.assign(lines.begin() + 6, lines.end());
    script->ClearCalls();
    script->Queue(answer);
    tb::StringTheory command(lines[0]);
    tb::Send(1, command);

    const auto list = tb::driver::AnswerList();
    if (!list || list->size() < 4 || list->size() > 4 + static_cast<std::size_t>(tb::kMaxExtraFields)) std::abort();
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& record = (*list)[i];
        if (record.id != static_cast<std::int32_t>(i + 1) || record.respuesta.size() > 63999) std::abort();
        if (i >= 1 && i <= 3)
            for (const char c : record.respuesta)
                if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) std::abort();
    }
    tb::SimulatedPrinter::Execute(lines[0]);
    return 0;
}
