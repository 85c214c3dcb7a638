#include "commands/command_text.h"

#include "commands/layer_state.h"
#include "platform/trace_internal.h"
#include "tallowbrindsey/printer.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey::commands {

namespace {
std::string_view ClipView(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}
}  // namespace

void BuildCommandText(Call& call, std::string_view code, std::string_view extension, const Source* data) {
    std::string& text = call.command_text;
    text.clear();
    text.append(ClipView(code)).append("|").append(ClipView(extension));
    if (data) text.push_back('|');
    trace::Step("1=", text);
    if (data) {
        call.record_text.clear();
        if (data->view.layout) AppendRecordText(*data, *data->view.layout, 0, call.record_text);
        trace::Step("2=", call.record_text);
        text += call.record_text;
    }
    trace::Step("3=", text);
}

void SendFiscalCommand(Call& call, std::string_view code, std::string_view extension, const Source* data) {
    BuildCommandText(call, code, extension, data);
    StringTheory command(call.command_text);
    Send(State().printer_com_port, command);
    trace::Step("SERIALIZADO=", call.command_text);
}

}  // namespace tallowbrindsey::commands
