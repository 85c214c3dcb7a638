// Send: one protocol exchange in the hidden window "SendCommand", and Kill.
#include "driver/exchange.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "api/call_lock.h"
#include "api/library.h"
#include "driver/driver_control.h"
#include "driver/driver_text.h"
#include "driver/port_settings.h"
#include "platform/command_runner.h"
#include "platform/dialogs.h"
#include "platform/trace_internal.h"
#include "platform/window.h"
#include "tallowbrindsey/printer.h"

namespace tallowbrindsey {

namespace {

constexpr const char* kProcedure = "Send";
// Designed size of the window, which never shrinks below it.
constexpr int kDesignedWidth = 160;
constexpr int kDesignedHeight = 60;
// Buttons of the window.
constexpr int kOkButton = 1;
constexpr int kCancelButton = 2;

const std::vector<std::string> kRegistrationCommand{"CMD.EXE", "/C",
                                                    std::string("RegSvr32 ") + kFiscalDriverFile};

MessageBox RegistrationFailedBox() {
    MessageBox box;
    box.title = "Atención!";
    box.icon = MessageIcon::Warning;
    box.lines = {"No se pudo realizar la Registración correctamente",
                 "1) Verifique que su APP esté habilitado el Manifest!",
                 "2) Verifique que Tallowbrindsey.OCX se encuentre en su carpeta!",
                 "3) Consulte la documentación!"};
    return box;
}

// DatosQ, DriverControl and SendThreadNo: written only under the printer
// lock; the two numbers are also read by Kill and the tests, so atomic.
std::vector<driver::DataField> g_fields;
std::atomic<std::int32_t> g_driver_control{0};
std::atomic<std::int32_t> g_send_thread{0};

std::mutex g_wait_mutex;
BusyWait g_busy_wait;

class ExchangeWindow;

// The exchange window that is open now, for Kill. Its lock is held while
// Kill acts on the window, so the window cannot close under it.
std::mutex g_open_mutex;
std::condition_variable g_released;
ExchangeWindow* g_open = nullptr;

class ExchangeWindow final : public platform::WindowBase {
public:
    ExchangeWindow(std::int32_t port, StringTheory& command, const std::vector<std::string>* fields = nullptr)
        : WindowBase("QuickWindow", "SendCommand"), port_(port), command_(command), fields_(fields) {}

    // From Kill, with g_open_mutex held.
    void KilledFromOutside() {
        control_.Release();
        released_ = true;
        Post(platform::EventKind::CloseWindow);
    }

protected:
    bool Init() override;
    void TakeAccepted(const platform::Event& event) override;
    bool Kill() override;

private:
    void AddDataField();
    std::string OpenPort();
    void SendCommand();
    std::string GetReturnCode();
    std::string GetState();
    std::string GetLastError();
    void PauseWhileBusy(std::chrono::milliseconds pause);

    std::int32_t port_;
    StringTheory& command_;
    const std::vector<std::string>* fields_;  // whole fields in place of the split text
    driver::DriverControl control_;
    ErrorManager* error_manager_ = nullptr;
    bool released_ = false;  // under g_open_mutex
};

bool ExchangeWindow::Init() {
    error_manager_ = api::ErrorMgr();
    RegisterProcedureName(error_manager_, kProcedure, true);
    WindowBase::Init();
    {
        std::lock_guard lock(g_open_mutex);
        g_open = this;
    }
    if (g_driver_control != 0) control_.Release();
    control_.Create(kFiscalDriverProgId);
    g_driver_control = driver::DriverControl::kNumber;
    if (!control_.HasObject()) {
        platform::RunCommand(kRegistrationCommand);
        control_.Create(kFiscalDriverProgId);
        if (!control_.HasObject()) platform::ShowMessage(RegistrationFailedBox());
    }
    control_.HookEvents();
    Hide();
    AddDataField();
    const std::int32_t baud_rate = driver::PrinterBaudRate();
    control_.SetLog("./", 0);
    control_.SetProtocolType(1);
    control_.SetComPort(port_);
    control_.SetBaudRate(baud_rate);
    g_send_thread = driver::CurrentThreadNumber();
    const std::string opened = OpenPort();
    trace::Step("Abrir Puerto=", opened, " BaudRate=", baud_rate);
    SendCommand();
    Post(platform::EventKind::CloseWindow);
    SetMinimumSize(kDesignedWidth, kDesignedHeight);
    RestoreWindowState(api::IniMgr(), kProcedure);
    return true;
}

void ExchangeWindow::TakeAccepted(const platform::Event& event) {
    if (event.id == kOkButton || event.id == kCancelButton) {
        SetResponse(event.id == kOkButton ? platform::Response::Completed : platform::Response::Cancelled);
        Close();
    }
}

bool ExchangeWindow::Kill() {
    {
        std::lock_guard lock(g_open_mutex);
        g_open = nullptr;
    }
    const bool closed = WindowBase::Kill();
    SaveWindowState(api::IniMgr(), kProcedure);
    RegisterProcedureName(error_manager_, kProcedure, false);
    return closed;
}

void ExchangeWindow::AddDataField() {
    trace::Procedure procedure("AddDataField");
    std::vector<driver::DataField> fields;
    trace::Step("AddDataField=", command_.GetValue());
    if (!fields_) command_.Split("|");
    const std::vector<std::string>& lines = fields_ ? *fields_ : command_.Lines();
    trace::Step("Records AddDataField=", lines.size());
    fields.reserve(lines.size());
    std::int32_t id = 0;
    for (const auto& field : lines) {
        fields.push_back({++id, field.substr(0, driver::kMaxDataField)});
        trace::Step("GetLine AddDataField=", field);
    }
    g_fields.swap(fields);
}

std::string ExchangeWindow::OpenPort() {
    trace::Procedure procedure("OpenPort");
    control_.SetBaudRate(driver::PrinterBaudRate());
    control_.OpenPort();
    return control_.LastError();
}

std::string ExchangeWindow::GetReturnCode() {
    trace::Procedure procedure("GetReturnCode");
    return driver::HexForm(control_.ReturnCode());
}

std::string ExchangeWindow::GetState() {
    trace::Procedure procedure("GetState");
    return control_.State();
}

std::string ExchangeWindow::GetLastError() {
    trace::Procedure procedure("GetLastError");
    return control_.LastError();
}

void ExchangeWindow::PauseWhileBusy(std::chrono::milliseconds pause) {
    std::unique_lock lock(g_open_mutex);
    g_released.wait_for(lock, pause, [this] { return released_; });
}

void ExchangeWindow::SendCommand() {
    trace::Procedure procedure("SendCommand");
    std::vector<driver::AnswerRecord> answers;
    answers.push_back({1, Clip(OpenPort())});
    trace::Step("DatosQ=", g_fields.size());
    std::string data;
    std::vector<std::string> sent;
    sent.reserve(g_fields.size());
    for (std::size_t i = 0; i < g_fields.size(); ++i) {
        if (i) data += '|';
        data += g_fields[i].datafield;
        sent.push_back(g_fields[i].datafield);
    }
    trace::Step("sData=", data);
    control_.SendCommandFields(sent);
    if (driver::ReadDriverNumber(GetLastError()) != 0)
        trace::Step("Ultimo Error de comunicación=", control_.LastError());

    const BusyWait wait = GetBusyWait();
    for (std::int32_t pauses = 0; driver::ReadDriverNumber(GetState()) == 2 && pauses < wait.max_pauses; ++pauses) {
        trace::Step("impresora ocupada");
        PauseWhileBusy(wait.pause);
    }

    answers.push_back({2, driver::HexForm(control_.FiscalStatus())});
    answers.push_back({3, driver::HexForm(control_.PrinterStatus())});
    answers.push_back({4, GetReturnCode()});
    trace::Step("Return Code=", answers.back().respuesta);
    const std::int32_t count = std::min(driver::ReadDriverNumber(control_.ExtraFieldsCount()), kMaxExtraFields);
    for (std::int32_t n = 1; n <= count; ++n) {
        const std::string number = std::to_string(n);
        trace::Step("Respuesta=", control_.GetExtraField(number));
        const std::string given = control_.GetExtraField(number);
        std::string kept = Clip(given);
        const std::size_t dropped = given.size() - kept.size();
        answers.push_back({4 + n, std::move(kept), dropped});
    }
    driver::ReplaceAnswerList(std::move(answers));
    control_.ClosePort();
}

}  // namespace

namespace driver {

std::vector<DataField> FieldList() {
    std::lock_guard lock(api::PrinterLock());
    return g_fields;
}

void ResetExchangeForTesting() {
    std::lock_guard lock(api::PrinterLock());
    g_fields.clear();
    g_driver_control = 0;
    g_send_thread = 0;
    ClearAnswerList();
}

std::int32_t DriverControlNumber() { return g_driver_control; }
std::int32_t SendThreadNo() { return g_send_thread; }

std::int32_t CurrentThreadNumber() {
    static std::atomic<std::int32_t> next{1};
    thread_local const std::int32_t number = next++;
    return number;
}

}  // namespace driver

void SetBusyWait(BusyWait wait) {
    wait.pause = std::max(wait.pause, std::chrono::milliseconds{0});
    wait.max_pauses = std::max(wait.max_pauses, 0);
    std::lock_guard lock(g_wait_mutex);
    g_busy_wait = wait;
}

BusyWait GetBusyWait() {
    std::lock_guard lock(g_wait_mutex);
    return g_busy_wait;
}

void Send(std::int32_t port, StringTheory& command) {
    std::lock_guard lock(api::PrinterLock());
    trace::Procedure procedure(kProcedure);
    ExchangeWindow window(port, command);
    window.Run();
}

void driver::SendFields(std::int32_t port, std::vector<std::string> fields) {
    std::lock_guard lock(api::PrinterLock());
    trace::Procedure procedure(kProcedure);
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) text.append(i ? "|" : "").append(fields[i]);
    StringTheory command(text);
    ExchangeWindow window(port, command, &fields);
    window.Run();
}

void Kill() {
    trace::Procedure procedure("Kill");
    std::lock_guard lock(g_open_mutex);
    if (!g_open) return;
    g_open->KilledFromOutside();
    g_released.notify_all();
}

}  // namespace tallowbrindsey
