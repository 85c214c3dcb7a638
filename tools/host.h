// The reference host's calls. Each room of the library adds its calls from
// a file of its own (calls_*.cpp) through one Add...Calls function.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tallowbrindsey/tallowbrindsey.h"

namespace tbhost {

struct Host {
    bool raw = false;         // print results with their trailing blanks
    bool transcript = false;  // print each call beside its answer
    std::string call;         // the line being run, for the transcript
    bool answered = false;    // the line being run has printed its answer
    std::unique_ptr<tallowbrindsey::ErrorManager> error_manager;
    std::unique_ptr<tallowbrindsey::IniManager> ini_manager;
    std::unique_ptr<tallowbrindsey::ScriptedDriver> scripted_driver;  // --driver FILE

    // Prints one call's text result on a line of its own.
    void Print(const std::string& result);
};

// A call gets its words (the call's name first) and answers an error text
// when the line cannot be run (none when it ran).
using Call = std::function<std::optional<std::string>(Host&, const std::vector<std::string>&)>;
using CallTable = std::map<std::string, Call>;

void AddApiCalls(CallTable& calls);      // init, terminate
void AddDriverCalls(CallTable& calls);   // send, extra, statusfiscal, printerfiscal, kill
void AddCommandCalls(CallTable& calls);  // scc
void AddSmsCalls(CallTable& calls);      // sms
void AddEmailCalls(CallTable& calls);    // email

// --driver FILE: a scripted driver answers in place of the simulated
// printer. The error text when FILE cannot be read.
std::optional<std::string> LoadScriptedDriver(Host& host, const std::string& path);

}  // namespace tbhost
