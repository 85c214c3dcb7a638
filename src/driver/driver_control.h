// The control that hosts the driver object in the exchange window: create
// from a ProgID, object test, release, and the driver's operations passed on
// to the object it holds (what a control without one answers is in
// tallowbrindsey/driver.h).
//
// Release may come from another thread (Kill) while the exchange calls the
// object: each call holds the control's lock, so the object is let go only
// between two calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tallowbrindsey/driver.h"

namespace tallowbrindsey::driver {

class DriverControl final : public DriverEventSink {
public:
    static constexpr std::int32_t kNumber = 3;  // ?OLE in the exchange window

    DriverControl() = default;
    ~DriverControl() override;
    DriverControl(const DriverControl&) = delete;
    DriverControl& operator=(const DriverControl&) = delete;

    // Lets go of any object and creates one from the factory registered
    // under the ProgID; the control then holds it, or none.
    void Create(const std::string& prog_id);
    bool HasObject();
    void Release();
    // Hooks the object's events, property changes and edit requests.
    void HookEvents();

    void SetLog(const std::string& folder, std::int32_t level);
    void SetProtocolType(std::int32_t protocol);
    void SetComPort(std::int32_t port);
    void SetBaudRate(std::int32_t baud_rate);
    void OpenPort();
    std::string LastError();
    void SendCommandComplete(const std::string& command);
    void SendCommandFields(const std::vector<std::string>& fields);
    std::string State();
    std::string FiscalStatus();
    std::string PrinterStatus();
    std::string ReturnCode();
    std::string ExtraFieldsCount();
    std::string GetExtraField(const std::string& n);
    void ClosePort();

    // Received and ignored.
    void OnEvent(const std::string&) override {}
    void OnPropertyChange(const std::string&) override {}
    void OnPropertyEdit(const std::string&) override {}

private:
    template <typename Call>
    void Apply(Call call);
    template <typename Read>
    std::string ReadText(Read read);

    std::mutex mutex_;
    std::unique_ptr<FiscalDriver> object_;
};

// The registered factory for the ProgID; null when none.
DriverFactory FindDriverFactory(const std::string& prog_id);

// Sees the control's own operations ("create " + ProgID, "object test " +
// 0 or 1, "release"), for a scripted driver's record of calls. Null: none.
using ControlListener = std::function<void(std::string_view operation)>;
void SetControlListener(ControlListener listener);

}  // namespace tallowbrindsey::driver
