#include "commands/command_text.h"

#include <utility>

#include "commands/layer_state.h"
#include "commands/own_record.h"
#include "driver/exchange.h"
#include "platform/text.h"
#include "platform/trace_internal.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey::commands {

namespace {
std::string_view ClipView(std::string_view text) { return text::TrimRight(text); }

std::string Joined(const std::vector<std::string>& fields, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < fields.size(); ++i) text.append(i > from ? "|" : "").append(fields[i]);
    return text;
}
}  // namespace

void BuildCommandText(Call& call, std::string_view code, std::string_view extension, const Source* data) {
    std::vector<std::string>& fields = call.command_fields;
    fields.assign({std::string(ClipView(code)), std::string(ClipView(extension))});
    std::string& text = call.command_text;
    text.assign(fields[0]).append("|").append(fields[1]);
    if (data) text.push_back('|');
    trace::Step("1=", text);
    if (data) {
        if (data->view.layout) AppendRecordFields(*data, *data->view.layout, 0, fields);
        // A record without fields still gives the empty position after the "|".
        if (fields.size() == 2) fields.emplace_back();
        call.record_text = Joined(fields, 2);
        trace::Step("2=", call.record_text);
        text += call.record_text;
    }
    trace::Step("3=", text);
}

void SendCommandFields(Call& call) {
    driver::SendFields(State().printer_com_port, std::move(call.command_fields));
    trace::Step("SERIALIZADO=", call.command_text);
}

bool SendFiscalCommand(Call& call, std::string_view code, std::string_view extension, const Source* data) {
    if (data && data->view.layout) {
        if (const auto field = UnreadableField(*data, *data->view.layout, 0)) {
            RefuseNoNumber(*field);
            return false;
        }
    }
    BuildCommandText(call, code, extension, data);
    SendCommandFields(call);
    return true;
}

}  // namespace tallowbrindsey::commands
