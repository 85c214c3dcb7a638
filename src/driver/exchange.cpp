// Send: one protocol exchange in the hidden window "SendCommand", and Kill.
#include "driver/exchange.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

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

// What an exchange window registers is undone by these entries'
// destructors, so also when the exchange ends by an exception.
class OpenWindowEntry {
public:
    explicit OpenWindowEntry(ExchangeWindow* window) : window_(window) {
        std::lock_guard lock(g_open_mutex);
        g_open = window_;
    }
    ~OpenWindowEntry() {
        std::lock_guard lock(g_open_mutex);
        if (g_open == window_) g_open = nullptr;
    }
    OpenWindowEntry(const OpenWindowEntry&) = delete;
    OpenWindowEntry& operator=(const OpenWindowEntry&) = delete;

private:
    ExchangeWindow* window_;
};

class ProcedureNameEntry {
public:
    ProcedureNameEntry(ErrorManager* manager, std::string name) : manager_(manager), name_(std::move(name)) {
        platform::WindowBase::RegisterProcedureName(manager_, name_, true);
    }
    ~ProcedureNameEntry() {
        try {
            platform::WindowBase::RegisterProcedureName(manager_, name_, false);
        } catch (...) {
            // A host's manager that throws keeps the name; nothing to undo.
        }
    }
    ProcedureNameEntry(const ProcedureNameEntry&) = delete;
    ProcedureNameEntry& operator=(const ProcedureNameEntry&) = delete;

private:
    ErrorManager* manager_;
    std::string name_;
};

class ExchangeWindow final : public platform::WindowBase {
public:
    ExchangeWindow(std::int32_t port, StringTheory& command, const std::vector<std::string>* fields = nullptr)
        : WindowBase("QuickWindow", "SendCommand"), port_(port), command_(command), fields_(fields) {}
    ~ExchangeWindow() override;

    // From Kill, with g_open_mutex held: no object is held or created from
    // now on, and a busy wait ends.
    void KilledFromOutside() {
        control_.Close();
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

    // The window's bookkeeping (its saved state) never fails the exchange.
    template <typename Step>
    static void Bookkeeping(Step step);

    std::int32_t port_;
    StringTheory& command_;
    const std::vector<std::string>* fields_;  // whole fields in place of the split text
    std::optional<ProcedureNameEntry> procedure_name_;
    driver::DriverControl control_;
    // After the control: Kill can no longer reach the window when the
    // control goes.
    std::optional<OpenWindowEntry> open_entry_;
    bool has_object_ = false;  // the object test's last result
    bool port_to_close_ = false;  // opened and not yet closed
};

// An exchange that a throw cut short still closes the port, once.
ExchangeWindow::~ExchangeWindow() {
    if (!port_to_close_) return;
    port_to_close_ = false;
    try {
        control_.ClosePort();
    } catch (...) {
    }
}

template <typename Step>
void ExchangeWindow::Bookkeeping(Step step) {
    try {
        step();
    } catch (...) {
        // A host manager that throws: the state is not kept this time.
    }
}

bool ExchangeWindow::Init() {
    procedure_name_.emplace(api::ErrorMgr(), kProcedure);
    WindowBase::Init();
    open_entry_.emplace(this);
    if (g_driver_control != 0) control_.Release();
    control_.Create(kFiscalDriverProgId);
    g_driver_control = driver::DriverControl::kNumber;
    has_object_ = control_.HasObject();
    // A Kill before the object existed is no missing registration.
    if (!has_object_ && !control_.Closed()) {
        platform::RunCommand(kRegistrationCommand);
        control_.Create(kFiscalDriverProgId);
        has_object_ = control_.HasObject();
        if (!has_object_ && !control_.Closed()) platform::ShowMessage(RegistrationFailedBox());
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
    Bookkeeping([this] { RestoreWindowState(api::IniMgr(), kProcedure); });
    return true;
}

void ExchangeWindow::TakeAccepted(const platform::Event& event) {
    if (event.id == kOkButton || event.id == kCancelButton) {
        SetResponse(event.id == kOkButton ? platform::Response::Completed : platform::Response::Cancelled);
        Close();
    }
}

bool ExchangeWindow::Kill() {
    open_entry_.reset();
    const bool closed = WindowBase::Kill();
    Bookkeeping([this] { SaveWindowState(api::IniMgr(), kProcedure); });
    procedure_name_.reset();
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
    port_to_close_ = true;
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
    g_released.wait_for(lock, pause, [this] { return control_.Closed(); });
}

void ExchangeWindow::SendCommand() {
    trace::Procedure procedure("SendCommand");
    std::vector<driver::AnswerRecord> answers;
    answers.push_back({1, Clip(OpenPort())});
    trace::Step("DatosQ=", g_fields.size());
    std::vector<std::string> sent;
    sent.reserve(g_fields.size());
    for (const auto& field : g_fields) sent.push_back(field.datafield);
    if (trace::On()) {
        std::string data;
        for (std::size_t i = 0; i < sent.size(); ++i) data.append(i ? "|" : "").append(sent[i]);
        trace::Step("sData=", data);
    }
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
        std::string rest = given.substr(kept.size());
        answers.push_back({4 + n, std::move(kept), std::move(rest)});
    }
    {
        // Under Kill's lock: a Kill comes either before the answer stands or
        // after it.
        std::lock_guard lock(g_open_mutex);
        if (control_.Closed())
            answers = driver::FailureAnswer(driver::kCancelledByKill);
        else if (!has_object_)
            answers = driver::FailureAnswer(driver::kNoDriverObject);
        driver::ReplaceAnswerList(std::move(answers));
    }
    port_to_close_ = false;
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

namespace {

// One exchange under the printer lock; nothing it throws leaves here. An
// exchange that throws leaves the failure form; the window's objects have
// undone their registrations on the way out.
template <typename Exchange>
void RunExchange(Exchange exchange) {
    try {
        std::lock_guard lock(api::PrinterLock());
        try {
            trace::Procedure procedure(kProcedure);
            exchange();
        } catch (...) {
            driver::StoreFailure(driver::kExchangeFailed);
        }
    } catch (...) {
        // The lock could not be taken: nothing was sent, nothing changed.
    }
}

}  // namespace

void Send(std::int32_t port, StringTheory& command) {
    RunExchange([&] {
        ExchangeWindow window(port, command);
        window.Run();
    });
}

void driver::SendFields(std::int32_t port, std::vector<std::string> fields) {
    RunExchange([&] {
        std::string text;
        for (std::size_t i = 0; i < fields.size(); ++i) text.append(i ? "|" : "").append(fields[i]);
        StringTheory command(text);
        ExchangeWindow window(port, command, &fields);
        window.Run();
    });
}

void Kill() {
    try {
        trace::Procedure procedure("Kill");
        std::lock_guard lock(g_open_mutex);
        if (!g_open) return;
        g_open->KilledFromOutside();
        g_released.notify_all();
    } catch (...) {
        // Never across the export.
    }
}

}  // namespace tallowbrindsey
