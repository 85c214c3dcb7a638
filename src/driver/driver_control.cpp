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

namespace {
// Runs its action when the scope ends, also by an exception.
template <typename Action>
struct Finally {
    Action action;
    ~Finally() { action(); }
};
template <typename Action>
Finally(Action) -> Finally<Action>;
}  // namespace

DriverControl::~DriverControl() {
    // The object itself goes with the control; it only stops reporting here.
    auto object = Take();
}

void DriverControl::Create(const std::string& prog_id) {
    Tell("create " + prog_id);
    if (closed_) return;
    const DriverFactory factory = FindDriverFactory(prog_id);
    std::unique_ptr<FiscalDriver> object = factory ? factory() : nullptr;
    std::unique_ptr<FiscalDriver> previous = Take();
    std::lock_guard lock(mutex_);
    // A Kill during the creation: the new object is let go at once.
    if (!closed_) object_.swap(object);
}

bool DriverControl::HasObject() {
    bool held;
    {
        std::lock_guard lock(mutex_);
        held = object_ != nullptr && !closed_;
    }
    Tell(held ? "object test 1" : "object test 0");
    return held;
}

void DriverControl::Release() {
    Tell("release");
    auto object = Take();
}

void DriverControl::Close() {
    closed_ = true;
    Tell("release");
    // Inside a call on this thread, or while a call runs on another: no
    // waiting on the driver here; the call's end lets the object go.
    if (calling_.load() == std::this_thread::get_id()) return;
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    std::unique_ptr<FiscalDriver> object = TakeLocked();
    lock.unlock();
}

std::unique_ptr<FiscalDriver> DriverControl::Take() {
    std::lock_guard lock(mutex_);
    return TakeLocked();
}

std::unique_ptr<FiscalDriver> DriverControl::TakeLocked() {
    std::unique_ptr<FiscalDriver> object = std::move(object_);
    if (object) {
        try {
            object->SetEventSink(nullptr);
        } catch (...) {
            // Let go all the same.
        }
    }
    return object;
}

void DriverControl::HookEvents() {
    Apply([this](FiscalDriver& d) { d.SetEventSink(this); });
}

template <typename Result, typename Call>
Result DriverControl::OnObject(Call call) {
    std::unique_ptr<FiscalDriver> released;  // destroyed after the lock is let go
    std::lock_guard lock(mutex_);
    if (closed_) released = TakeLocked();
    if (!object_) return Result();
    calling_ = std::this_thread::get_id();
    const Finally done{[&] {
        calling_ = std::thread::id{};
        if (closed_) released = TakeLocked();
    }};
    return call(*object_);
}

template <typename Call>
void DriverControl::Apply(Call call) {
    OnObject<void>(call);
}

template <typename Read>
std::string DriverControl::ReadText(Read read) {
    return OnObject<std::string>(read);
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
