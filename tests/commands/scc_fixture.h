// SendComando against the scripted driver: what it sent and what it traced.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "commands/layer_state.h"
#include "driver/exchange.h"
#include "tallowbrindsey/tallowbrindsey.h"
#include "test_support.h"

namespace tallowbrindsey::testing {

class SccTest : public PrinterTest {
protected:
    // The command texts the driver received, in order.
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        const std::string prefix = "SendCommandComplete(";
        for (const auto& call : script.Calls())
            if (call.rfind(prefix, 0) == 0) sent.push_back(call.substr(prefix.size(), call.size() - prefix.size() - 1));
        return sent;
    }
    void ClearSent() { script.ClearCalls(); }

    bool Traced(const std::string& line) const {
        const auto lines = TraceLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // One exchange through Send, leaving an answer list of the four fixed
    // items and the extra fields given.
    void Exchange(std::vector<std::string> extras = {}) {
        ScriptedAnswer answer;
        answer.extra_fields_count = std::to_string(extras.size());
        answer.extra_fields = std::move(extras);
        script.Queue(answer);
        StringTheory command("0001|0000");
        Send(1, command);
        ClearSent();
    }

    ScriptedDriver script;
};

}  // namespace tallowbrindsey::testing
