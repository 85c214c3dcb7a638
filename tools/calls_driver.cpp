// send PORT TEXT, extra N, statusfiscal, printerfiscal, kill; and the
// scripted driver of --driver FILE.
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>

#include "host.h"

namespace tb = tallowbrindsey;

namespace tbhost {

namespace {

std::optional<std::int32_t> ReadInt(const std::string& word) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The answer list as one text: "position,text" items joined by "|"; a text
// holding a comma goes between double quotes. Empty below two items.
std::string AnswerText() {
    const auto answers = tb::LastAnswerList();
    if (answers.size() < 2) return {};
    std::string text;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (i) text += '|';
        const std::string item = tb::Clip(answers[i]);
        text += std::to_string(i + 1) + "," + (item.find(',') == std::string::npos ? item : '"' + item + '"');
    }
    return text;
}

using Answer = tb::ScriptedAnswer;

std::optional<std::string> Text(const nlohmann::json& value, const std::string& key, std::string& out) {
    if (!value.is_string()) return "\"" + key + "\" must be a text";
    out = value.get<std::string>();
    return std::nullopt;
}

std::optional<std::string> Texts(const nlohmann::json& value, const std::string& key, std::vector<std::string>& out) {
    if (!value.is_array()) return "\"" + key + "\" must be an array of texts";
    for (const auto& item : value) {
        if (!item.is_string()) return "\"" + key + "\" must be an array of texts";
        out.push_back(item.get<std::string>());
    }
    return std::nullopt;
}

std::optional<std::string> Flag(const nlohmann::json& value, const std::string& key, bool& out) {
    if (!value.is_boolean()) return "\"" + key + "\" must be true or false";
    out = value.get<bool>();
    return std::nullopt;
}

std::optional<std::string> ReadAnswer(const nlohmann::json& object, Answer& answer) {
    if (!object.is_object()) return "each exchange must be a JSON object";
    for (const auto& [key, value] : object.items()) {
        std::optional<std::string> error;
        if (key == "LastError") error = Text(value, key, answer.last_error);
        else if (key == "State") error = Texts(value, key, answer.states);
        else if (key == "FiscalStatus") error = Text(value, key, answer.fiscal_status);
        else if (key == "PrinterStatus") error = Text(value, key, answer.printer_status);
        else if (key == "ReturnCode") error = Text(value, key, answer.return_code);
        else if (key == "ExtraFieldsCount") error = Text(value, key, answer.extra_fields_count);
        else if (key == "ExtraFields") error = Texts(value, key, answer.extra_fields);
        // true: no driver object can be created for this exchange.
        else if (key == "CreateFails") error = Flag(value, key, answer.create_fails);
        else error = "unknown key \"" + key + "\"";
        if (error) return error;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> LoadScriptedDriver(Host& host, const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    host.scripted_driver = std::make_unique<tb::ScriptedDriver>();
    for (int exchange = 1;; ++exchange) {
        in >> std::ws;
        if (in.peek() == std::char_traits<char>::eof()) return std::nullopt;
        Answer answer;
        try {
            nlohmann::json object;
            in >> object;
            if (auto error = ReadAnswer(object, answer)) return path + ": exchange " + std::to_string(exchange) + ": " + *error;
        } catch (const nlohmann::json::exception& e) {
            return path + ": exchange " + std::to_string(exchange) + ": " + e.what();
        }
        host.scripted_driver->Queue(std::move(answer));
    }
}

void AddDriverCalls(CallTable& calls) {
    calls["send"] = [](Host& host, const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 3) return "send takes a port and a command text";
        const auto port = ReadInt(args[1]);
        if (!port) return "send: the port must be a whole number";
        tb::StringTheory command(args[2]);
        tb::Send(*port, command);
        host.Print(AnswerText());
        return std::nullopt;
    };
    calls["extra"] = [](Host& host, const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 2) return "extra takes one number";
        const auto n = ReadInt(args[1]);
        if (!n) return "extra: the number must be a whole number";
        host.Print(tb::GetExtraField(*n));
        return std::nullopt;
    };
    calls["statusfiscal"] = [](Host& host, const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 1) return "statusfiscal takes no argument";
        host.Print(tb::StatusFiscal());
        return std::nullopt;
    };
    calls["printerfiscal"] = [](Host& host, const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 1) return "printerfiscal takes no argument";
        host.Print(tb::PrinterFiscal());
        return std::nullopt;
    };
    calls["kill"] = [](Host&, const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 1) return "kill takes no argument";
        tb::Kill();
        return std::nullopt;
    };
}

}  // namespace tbhost
