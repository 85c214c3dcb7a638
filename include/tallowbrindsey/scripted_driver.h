// A driver that answers what was queued and records every call, for hosts'
// tests: install it, queue one answer per exchange, run the exchanges, then
// compare Calls() with the calls expected.
//
//   ScriptedDriver script;              // installed under the driver's ProgID
//   ScriptedAnswer answer;
//   answer.fiscal_status = "255";
//   answer.extra_fields_count = "1";
//   answer.extra_fields = {"12"};
//   script.Queue(answer);
//   Send(1, command);
//   script.Calls();                     // {"release"?, "create ...", ...}
//
// Each exchange creates one driver object, which takes the next queued
// answer (past the end of the queue: the defaults). Records, in order:
//   "create PROGID", "object test 1" or "object test 0", "release"
//                                the control's own operations
//   "SetLog(./,0)", "ProtocolType=1", "ComPort=5", "BaudRate=9600",
//   "OpenPort()", "SendCommandComplete(TEXT)", "GetExtraField(1)",
//   "ClosePort()"                method calls and property sets
//   "LastError", "State", "FiscalStatus", "PrinterStatus", "ReturnCode",
//   "ExtraFieldsCount"           property reads
// The exchange hands its command over as fields (SendCommandFields); the
// call is recorded as "SendCommandComplete(TEXT)" with the fields joined by
// "|", and the fields themselves, whole, in ReceivedFields().
// Thread-safe. Only one ScriptedDriver may be alive at a time; its
// destructor puts back the factory it replaced.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tallowbrindsey/driver.h"
#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

struct ScriptedAnswer {
    std::string last_error = "0";
    std::vector<std::string> states;  // State of successive polls; then "0"
    std::string fiscal_status = "0";
    std::string printer_status = "0";
    std::string return_code = "0";
    std::string extra_fields_count = "0";
    std::vector<std::string> extra_fields;  // GetExtraField(1), (2), ...; then ""
    bool create_fails = false;              // this exchange's creations fail
};

class TALLOWBRINDSEY_API ScriptedDriver {
public:
    explicit ScriptedDriver(std::string prog_id = kFiscalDriverProgId);
    ~ScriptedDriver();
    ScriptedDriver(const ScriptedDriver&) = delete;
    ScriptedDriver& operator=(const ScriptedDriver&) = delete;

    // The answer of the next exchange that has none yet.
    void Queue(ScriptedAnswer answer);
    std::vector<std::string> Calls() const;
    // The fields of each command received, in order (cleared with the calls).
    std::vector<std::vector<std::string>> ReceivedFields() const;
    void ClearCalls();
    // Driver objects created so far.
    std::int32_t Creations() const;

    struct Script;  // shared with the driver objects

private:
    std::string prog_id_;
    std::shared_ptr<Script> script_;
    DriverFactory previous_;
};

}  // namespace tallowbrindsey
