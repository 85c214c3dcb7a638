// The reference host: reads host calls, one per line, from a file or from
// standard input and runs them in order in one process, printing each
// call's text result on a line of its own.
//
//   tallowbrindsey [--trace] [--raw] [--driver JSONFILE] [/switch ...] [FILE]
//
// --driver JSONFILE puts a scripted driver in place of the simulated
// printer: one JSON object per exchange, in order, with the text keys
// "LastError", "FiscalStatus", "PrinterStatus", "ReturnCode",
// "ExtraFieldsCount", and the arrays of texts "State" (successive polls) and
// "ExtraFields"; a missing key answers "0" ("ExtraFields": none), and past
// the last object every exchange gets these defaults.
//
// Calls (tools/calls_*.cpp):
//   init [INIFILE]   the initialisation export, with a host error manager
//                    and, when INIFILE is given, a host INI manager on it
//   terminate        the termination export
//   send PORT TEXT   one exchange (Send); prints the answer list as
//                    "1,...|2,...|3,...|4,..."
//   extra N          GetExtraField(N)
//   statusfiscal     StatusFiscal()
//   printerfiscal    PrinterFiscal()
//   kill             Kill()
//   sms APIKEY ALIAS PHONE MESSAGE
//                    the SMS export; the provider's host comes from
//                    section [SMS] of the INI file
//   scc OPERATION [NAME:TYPE=VALUE ...]
//                    the named operation with a request record of those
//                    fields; prints the answer text
//   email FILE       the e-mail export; FILE is a JSON object of the
//                    request's fields (calls_notify_email.cpp)
//   # ...            a comment
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host.h"

namespace tb = tallowbrindsey;

namespace tbhost {

void Host::Print(const std::string& result) const { std::cout << (raw ? result : tb::Clip(result)) << '\n'; }

}  // namespace tbhost

namespace {

using namespace tbhost;

// Splits a line into words as a POSIX shell does, without expansions:
// blanks separate, a word that begins with "#" starts a comment, single
// quotes keep everything, double quotes keep all but
// \" and \\, a backslash outside quotes keeps the next character. None when
// a quote is left open.
std::optional<std::vector<std::string>> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
            continue;
        }
        if (!in_word && c == '#') break;  // a comment runs to the end of the line
        in_word = true;
        if (c == '\'') {
            const auto end = line.find('\'', i + 1);
            if (end == std::string::npos) return std::nullopt;
            word += line.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= line.size()) return std::nullopt;
                if (line[i] == '"') break;
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                word += line[i];
            }
        } else if (c == '\\') {
            if (i + 1 < line.size()) word += line[++i];
        } else {
            word += c;
        }
    }
    if (in_word) words.push_back(std::move(word));
    return words;
}

const CallTable& Calls() {
    static const CallTable calls = [] {
        CallTable table;
        AddApiCalls(table);
        AddDriverCalls(table);
        AddCommandCalls(table);
        AddSmsCalls(table);
        AddEmailCalls(table);
        return table;
    }();
    return calls;
}

int Run(Host& host, std::istream& in) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto words = SplitWords(line);
        std::optional<std::string> error;
        if (!words) {
            error = "unbalanced quote";
        } else if (words->empty() || (*words)[0][0] == '#') {
            continue;
        } else if (const auto call = Calls().find((*words)[0]); call == Calls().end()) {
            error = "unknown call \"" + (*words)[0] + "\"";
        } else {
            error = call->second(host, *words);
        }
        if (error) {
            std::cerr << "tallowbrindsey: line " << number << ": " << *error << '\n';
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Host host;
    std::optional<std::string> file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--trace") {
            tb::SetTraceSink(tb::MakeStderrTraceSink());
        } else if (arg == "--raw") {
            host.raw = true;
        } else if (arg == "--driver" && i + 1 < argc) {
            if (const auto error = LoadScriptedDriver(host, argv[++i])) {
                std::cerr << "tallowbrindsey: " << *error << '\n';
                return 2;
            }
        } else if (!arg.empty() && arg[0] == '/') {
            // A switch of the library's: it reads the command line itself.
        } else if (!file && arg != "-") {
            file = arg;
        } else if (arg != "-") {
            std::cerr << "usage: tallowbrindsey [--trace] [--raw] [--driver JSONFILE] [/switch ...] [FILE]\n";
            return 2;
        }
    }
    if (!file) return Run(host, std::cin);
    std::ifstream in(*file);
    if (!in) {
        std::cerr << "tallowbrindsey: cannot read " << *file << '\n';
        return 2;
    }
    return Run(host, in);
}
