#include "driver/driver_control.h"

#include <map>

#include "tallowbrindsey/simulated_printer.h"

namespace tallowbrindsey {

namespace {

std::mutex g_registry_mutex;

std::map<std::string, DriverFactory>& Registry() {
    static std::map<std::string, DriverFactory> registry{{kFiscalDriverProgId, SimulatedPrinter::Factory()}};
    return registry;
}

std::mutex g_listener_mutex;
driver::ControlListener g_listener;

void Tell(std::string_view operation) {
    driver::ControlListener listener;
    {
        std::lock_guard lock(g_listener_mutex);
        listener = g_listener;
    }
    if (listener) listener(operation);
}

}  // namespace

DriverFactory RegisterDriverFactory(const std::string& prog_id, DriverFactory factory) {
    std::lock_guard lock(g_registry_mutex);
    auto& registry = Registry();
    DriverFactory previous;
    if (const auto it = registry.find(prog_id); it != registry.end()) {
        previous = std::move(it->second);
        registry.erase(it);
    }
    if (factory) registry.emplace(prog_id, std::move(factory));
    return previous;
}

void RestoreDefaultDriver() { RegisterDriverFactory(kFiscalDriverProgId, SimulatedPrinter::Factory()); }

namespace driver {

DriverFactory FindDriverFactory(const std::string& prog_id) {
    std::lock_guard lock(g_registry_mutex);
    const auto& registry = Registry();
    const auto it = registry.find(prog_id);
    return it == registry.end() ? DriverFactory{} : it->second;
}

void SetControlListener(ControlListener listener) {
    std::lock_guard lock(g_listener_mutex);
    g_listener = std::move(listener);
}

DriverControl::~DriverControl() {
    std::lock_guard lock(mutex_);
    if (object_) object_->SetEventSink(nullptr);
}

void DriverControl::Create(const std::string& prog_id) {
    Tell("create " + prog_id);
    const DriverFactory factory = FindDriverFactory(prog_id);
    std::unique_ptr<FiscalDriver> object = factory ? factory() : nullptr;
    std::lock_guard lock(mutex_);
    object_ = std::move(object);
}

bool DriverControl::HasObject() {
    bool held;
    {
        std::lock_guard lock(mutex_);
        held = object_ != nullptr;
    }
    Tell(held ? "object test 1" : "object test 0");
    return held;
}

void DriverControl::Release() {
    Tell("release");
    std::unique_ptr<FiscalDriver> object;
    {
        std::lock_guard lock(mutex_);
        object = std::move(object_);
        if (object) object->SetEventSink(nullptr);
    }
}

void DriverControl::HookEvents() {
    Apply([this](FiscalDriver& d) { d.SetEventSink(this); });
}

template <typename Call>
void DriverControl::Apply(Call call) {
    std::lock_guard lock(mutex_);
    if (object_) call(*object_);
}

template <typename Read>
std::string DriverControl::ReadText(Read read) {
    std::lock_guard lock(mutex_);
    return object_ ? read(*object_) : std::string{};
}

void DriverControl::SetLog(const std::string& folder, std::int32_t level) {
    Apply([&](FiscalDriver& d) { d.SetLog(folder, level); });
}
void DriverControl::SetProtocolType(std::int32_t protocol) {
    Apply([&](FiscalDriver& d) { d.SetProtocolType(protocol); });
}
void DriverControl::SetComPort(std::int32_t port) {
    Apply([&](FiscalDriver& d) { d.SetComPort(port); });
}
void DriverControl::SetBaudRate(std::int32_t baud_rate) {
    Apply([&](FiscalDriver& d) { d.SetBaudRate(baud_rate); });
}
void DriverControl::OpenPort() {
    Apply([](FiscalDriver& d) { d.OpenPort(); });
}
std::string DriverControl::LastError() {
    return ReadText([](FiscalDriver& d) { return d.LastError(); });
}
void DriverControl::SendCommandComplete(const std::string& command) {
    Apply([&](FiscalDriver& d) { d.SendCommandComplete(command); });
}
void DriverControl::SendCommandFields(const std::vector<std::string>& fields) {
    Apply([&](FiscalDriver& d) { d.SendCommandFields(fields); });
}
std::string DriverControl::State() {
    return ReadText([](FiscalDriver& d) { return d.State(); });
}
std::string DriverControl::FiscalStatus() {
    return ReadText([](FiscalDriver& d) { return d.FiscalStatus(); });
}
std::string DriverControl::PrinterStatus() {
    return ReadText([](FiscalDriver& d) { return d.PrinterStatus(); });
}
std::string DriverControl::ReturnCode() {
    return ReadText([](FiscalDriver& d) { return d.ReturnCode(); });
}
std::string DriverControl::ExtraFieldsCount() {
    return ReadText([](FiscalDriver& d) { return d.ExtraFieldsCount(); });
}
std::string DriverControl::GetExtraField(const std::string& n) {
    return ReadText([&](FiscalDriver& d) { return d.GetExtraField(n); });
}
void DriverControl::ClosePort() {
    Apply([](FiscalDriver& d) { d.ClosePort(); });
}

}  // namespace driver
}  // namespace tallowbrindsey
