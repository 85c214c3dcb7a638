// The fiscal driver as the exchange (Send) sees it, the registry of driver
// factories by ProgID, and the exchange's busy-wait settings.
//
// Each call of Send builds a hidden window whose control number 3 hosts one
// driver object, created from the ProgID "EpsonFiscalDriver.EpsonFiscalDriver"
// through the registry below. From load the built-in simulated fiscal printer
// (simulated_printer.h) is registered under that ProgID; a host may register
// a factory of its own (for example a ScriptedDriver, scripted_driver.h).
//
// How the exchange reads the driver's texts:
// - A driver text read as a number (LastError, State, FiscalStatus,
//   PrinterStatus, ReturnCode, ExtraFieldsCount): blanks around it are
//   ignored; an optional sign, decimal digits and an optional fraction
//   ("." and digits, dropped) make the number. Any other text, the empty
//   text, and a number outside the 32-bit signed range read as 0.
// - A control that holds no driver object (creation failed even after the
//   registration command, or Kill released it): setting a property or calling
//   a method does nothing; every property read and GetExtraField give the
//   empty text. So the exchange still completes with position 1 empty (an
//   empty LastError), positions 2 to 4 "0" and no extra fields.
// - At most kMaxExtraFields extra fields are read from one answer; a larger
//   ExtraFieldsCount is taken as that many.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

inline constexpr const char* kFiscalDriverProgId = "EpsonFiscalDriver.EpsonFiscalDriver";
inline constexpr const char* kFiscalDriverFile = "Tallowbrindsey.OCX";
inline constexpr std::int32_t kMaxExtraFields = 1000;

// Where a driver object reports its events, property changes and
// property-edit requests. The exchange window receives them and ignores them.
class TALLOWBRINDSEY_API DriverEventSink {
public:
    virtual ~DriverEventSink() = default;
    virtual void OnEvent(const std::string& name) = 0;
    virtual void OnPropertyChange(const std::string& property) = 0;
    virtual void OnPropertyEdit(const std::string& property) = 0;
};

// The driver object: the methods and properties of the printer maker's
// driver that the exchange uses. Property setters are Set...; property reads
// give texts. Calls come from the thread of the exchange, one at a time.
class TALLOWBRINDSEY_API FiscalDriver {
public:
    virtual ~FiscalDriver() = default;

    virtual void SetLog(const std::string& folder, std::int32_t level) = 0;
    virtual void SetProtocolType(std::int32_t protocol) = 0;
    virtual void SetComPort(std::int32_t port) = 0;
    virtual void SetBaudRate(std::int32_t baud_rate) = 0;
    virtual void OpenPort() = 0;
    virtual std::string LastError() = 0;
    // The command text, fields joined by "|", as one text.
    virtual void SendCommandComplete(const std::string& command) = 0;
    // The command as its fields, each whole: a "|" inside a field stays in
    // it. What the exchange calls; a driver that knows only the text gets
    // the fields joined by "|" (the same text for a host's own Send).
    virtual void SendCommandFields(const std::vector<std::string>& fields) {
        std::string command;
        for (std::size_t i = 0; i < fields.size(); ++i) command.append(i ? "|" : "").append(fields[i]);
        SendCommandComplete(command);
    }
    // "2" while the printer is busy.
    virtual std::string State() = 0;
    virtual std::string FiscalStatus() = 0;
    virtual std::string PrinterStatus() = 0;
    virtual std::string ReturnCode() = 0;
    // A number; its fraction is dropped.
    virtual std::string ExtraFieldsCount() = 0;
    // Extra field n, from 1; n comes as the text of its decimal digits.
    virtual std::string GetExtraField(const std::string& n) = 0;
    virtual void ClosePort() = 0;

    // The control hands over its sink when it hooks the object's events;
    // null when the object is let go.
    virtual void SetEventSink(DriverEventSink* /*sink*/) {}
};

// Makes a new driver object; null when it cannot be made.
using DriverFactory = std::function<std::unique_ptr<FiscalDriver>()>;

// Registers the factory under the ProgID (a null factory removes the entry)
// and returns the one it replaces. Thread-safe; applies from the next
// creation of a driver object.
TALLOWBRINDSEY_API DriverFactory RegisterDriverFactory(const std::string& prog_id, DriverFactory factory);

// The default entry again: the simulated printer under kFiscalDriverProgId.
TALLOWBRINDSEY_API void RestoreDefaultDriver();

// The texts of the answer list of the last exchange, position 1 first, as
// the readers (printer.h) give them; empty before the first exchange.
TALLOWBRINDSEY_API std::vector<std::string> LastAnswerList();

// The busy wait of an exchange: after sending, while the driver's State
// reads 2, the exchange pauses and polls again, at most max_pauses times;
// then it reads the answer as when the printer is no longer busy. A release
// by Kill ends the wait at once. Defaults: 100 ms, 600 pauses (one minute).
struct BusyWait {
    std::chrono::milliseconds pause{100};
    std::int32_t max_pauses = 600;
};

// Thread-safe; applies from the next exchange. Negative values count as 0.
TALLOWBRINDSEY_API void SetBusyWait(BusyWait wait);
TALLOWBRINDSEY_API BusyWait GetBusyWait();

}  // namespace tallowbrindsey
