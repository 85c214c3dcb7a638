// The reference host: reads host calls, one per line, from a file or from
// standard input and runs them in order in one process, printing each
// call's text result on a line of its own.
//
//   tallowbrindsey [OPTION]... [/SWITCH]... [--] [FILE]
//
// Options (getopt_long): --help, --trace, --transcript, --raw,
// --driver FILE; see Usage() below. Arguments that begin with "/" before
// "--" are the library's switches (it reads the command line itself);
// after "--" any argument, an absolute path too, is the script.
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
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void Host::Print(const std::string& result) {
    const std::string text = raw ? result : tb::Clip(result);
    if (!transcript) {
        std::cout << text << '\n';
        return;
    }
    // The call, then its answer; an empty answer shows as "".
    std::cout << (answered ? std::string(call.size(), ' ') : call) << " -> " << (text.empty() ? "\"\"" : text)
              << '\n';
    answered = true;
}

}  // namespace tbhost

namespace {

using namespace tbhost;

// Splits a line into words as a POSIX shell does, without expansions:
// blanks separate, a word that begins with "#" starts a comment, single
// quotes keep everything, double quotes keep all but
// \" and \\, a backslash outside quotes keeps the next character. None when
// a quote is left open. `call_end` gets where the words end (a comment or
// the end of the line).
std::optional<std::vector<std::string>> SplitWords(const std::string& line, std::size_t& call_end) {
    call_end = line.size();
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
        if (!in_word && c == '#') {  // a comment runs to the end of the line
            call_end = i;
            break;
        }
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
        std::size_t call_end = 0;
        const auto words = SplitWords(line, call_end);
        std::optional<std::string> error;
        if (!words) {
            error = "unbalanced quote";
        } else if (words->empty() || (*words)[0][0] == '#') {
            continue;
        } else if (const auto call = Calls().find((*words)[0]); call == Calls().end()) {
            error = "unknown call \"" + (*words)[0] + "\"";
        } else {
            const auto call_start = line.find_first_not_of(" \t");
            host.call = tb::Clip(line.substr(call_start, call_end - call_start));
            host.answered = false;
            error = call->second(host, *words);
            if (!error && host.transcript && !host.answered) std::cout << host.call << " -> (no answer)\n";
        }
        if (error) {
            std::cerr << "tallowbrindsey: line " << number << ": " << *error << '\n';
            return 2;
        }
    }
    return 0;
}

constexpr const char* kSynopsis = "usage: tallowbrindsey [OPTION]... [/SWITCH]... [--] [FILE]\n";

void Usage(std::FILE* out) {
    std::fputs(kSynopsis, out);
    std::fputs(
        "Runs host calls of the library, one per line, from FILE (standard input\n"
        "when FILE is missing or \"-\"), and prints each call's result.\n"
        "\n"
        "  -h, --help          print this help and exit\n"
        "      --trace         write the library's trace to standard error, from\n"
        "                      the lines it writes while it loads\n"
        "      --transcript    print each call beside its answer: CALL -> ANSWER\n"
        "      --raw           keep the trailing blanks of results\n"
        "      --driver FILE   a scripted driver answers in place of the simulated\n"
        "                      printer: one JSON object per exchange in FILE\n"
        "\n"
        "Arguments that begin with \"/\" are the library's switches (/neterrors,\n"
        "/netall, ...); after \"--\" FILE may be any path, an absolute one too.\n"
        "Exit status: 0 when every call ran, 2 on a usage error or a line that\n"
        "cannot be run.\n",
        out);
}

int UsageError() {
    std::fputs(kSynopsis, stderr);
    std::fputs("Try 'tallowbrindsey --help' for more.\n", stderr);
    return 2;
}

// The library reads TALLOWBRINDSEY_TRACE when it loads, before main: to
// catch those lines the host starts itself again with the variable set.
void TraceFromLoading(char** original_argv) {
    const char* current = std::getenv("TALLOWBRINDSEY_TRACE");
    if (current && (std::strcmp(current, "stderr") == 0 || std::strcmp(current, "1") == 0)) return;
    ::setenv("TALLOWBRINDSEY_TRACE", "stderr", 1);
    ::execv("/proc/self/exe", original_argv);
    // No second start: trace from here on.
    tb::SetTraceSink(tb::MakeStderrTraceSink());
}

}  // namespace

int main(int argc, char** argv) {
    // getopt_long may reorder argv; a second start needs it as given.
    std::vector<char*> original_argv(argv, argv + argc + 1);
    enum : int { kTrace = 256, kTranscript, kRaw, kDriver };
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"trace", no_argument, nullptr, kTrace},
        {"transcript", no_argument, nullptr, kTranscript},
        {"raw", no_argument, nullptr, kRaw},
        {"driver", required_argument, nullptr, kDriver},
        {nullptr, 0, nullptr, 0},
    };
    Host host;
    bool trace = false;
    std::optional<std::string> driver;
    std::optional<std::string> file;
    auto take_file = [&](const char* arg) {
        if (file) return false;
        file = arg;
        return true;
    };
    // "-" first: arguments come back in order, so "/switch" and FILE are seen
    // where they stand and getopt stops at "--".
    for (int c; (c = ::getopt_long(argc, argv, "-h", kOptions, nullptr)) != -1;) {
        switch (c) {
            case 'h':
                Usage(stdout);
                return 0;
            case kTrace: trace = true; break;
            case kTranscript: host.transcript = true; break;
            case kRaw: host.raw = true; break;
            case kDriver: driver = optarg; break;
            case 1:
                if (optarg[0] == '/') break;  // a switch of the library's
                if (!take_file(optarg)) return UsageError();
                break;
            default: return UsageError();  // getopt_long has said what is wrong
        }
    }
    for (int i = optind; i < argc; ++i)
        if (!take_file(argv[i])) return UsageError();
    if (trace) TraceFromLoading(original_argv.data());
    if (driver) {
        if (const auto error = LoadScriptedDriver(host, *driver)) {
            std::cerr << "tallowbrindsey: " << *error << '\n';
            return 2;
        }
    }
    if (!file || *file == "-") return Run(host, std::cin);
    std::ifstream in(*file);
    if (!in) {
        std::cerr << "tallowbrindsey: cannot read " << *file << '\n';
        return 2;
    }
    return Run(host, in);
}
