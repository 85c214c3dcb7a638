#include "tallowbrindsey/scripted_driver.h"

#include <optional>

#include "driver/driver_control.h"

namespace tallowbrindsey {

struct ScriptedDriver::Script {
    mutable std::mutex mutex;
    std::deque<ScriptedAnswer> queue;
    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> received;
    std::int32_t creations = 0;
    // The answer of the exchange in progress, which a failed creation of the
    // registration path keeps for the second try.
    std::optional<ScriptedAnswer> pending;

    void Record(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
};

namespace {

class ScriptedObject final : public FiscalDriver {
public:
    ScriptedObject(std::shared_ptr<ScriptedDriver::Script> script, ScriptedAnswer answer)
        : script_(std::move(script)), answer_(std::move(answer)) {}

    void SetLog(const std::string& folder, std::int32_t level) override {
        Record("SetLog(" + folder + "," + std::to_string(level) + ")");
    }
    void SetProtocolType(std::int32_t protocol) override { Record("ProtocolType=" + std::to_string(protocol)); }
    void SetComPort(std::int32_t port) override { Record("ComPort=" + std::to_string(port)); }
    void SetBaudRate(std::int32_t baud_rate) override { Record("BaudRate=" + std::to_string(baud_rate)); }
    void OpenPort() override { Record("OpenPort()"); }
    std::string LastError() override { return Read("LastError", answer_.last_error); }
    void SendCommandComplete(const std::string& command) override {
        Record("SendCommandComplete(" + command + ")");
    }
    void SendCommandFields(const std::vector<std::string>& fields) override {
        {
            std::lock_guard lock(script_->mutex);
            script_->received.push_back(fields);
        }
        FiscalDriver::SendCommandFields(fields);
    }
    std::string State() override {
        const std::string state = polls_ < answer_.states.size() ? answer_.states[polls_] : "0";
        ++polls_;
        return Read("State", state);
    }
    std::string FiscalStatus() override { return Read("FiscalStatus", answer_.fiscal_status); }
    std::string PrinterStatus() override { return Read("PrinterStatus", answer_.printer_status); }
    std::string ReturnCode() override { return Read("ReturnCode", answer_.return_code); }
    std::string ExtraFieldsCount() override { return Read("ExtraFieldsCount", answer_.extra_fields_count); }
    std::string GetExtraField(const std::string& n) override {
        Record("GetExtraField(" + n + ")");
        std::size_t index = 0;
        for (const char c : n) {
            if (c < '0' || c > '9' || index > answer_.extra_fields.size()) return {};
            index = index * 10 + static_cast<std::size_t>(c - '0');
        }
        return index >= 1 && index <= answer_.extra_fields.size() ? answer_.extra_fields[index - 1] : std::string{};
    }
    void ClosePort() override { Record("ClosePort()"); }

private:
    void Record(std::string call) { script_->Record(std::move(call)); }
    std::string Read(const char* property, const std::string& value) {
        Record(property);
        return value;
    }

    std::shared_ptr<ScriptedDriver::Script> script_;
    ScriptedAnswer answer_;
    std::size_t polls_ = 0;
};

}  // namespace

ScriptedDriver::ScriptedDriver(std::string prog_id)
    : prog_id_(std::move(prog_id)), script_(std::make_shared<Script>()) {
    std::weak_ptr<Script> weak = script_;
    previous_ = RegisterDriverFactory(prog_id_, [weak]() -> std::unique_ptr<FiscalDriver> {
        const auto script = weak.lock();
        if (!script) return nullptr;
        ScriptedAnswer answer;
        {
            std::lock_guard lock(script->mutex);
            if (!script->pending) {
                script->pending = script->queue.empty() ? ScriptedAnswer{} : std::move(script->queue.front());
                if (!script->queue.empty()) script->queue.pop_front();
            }
            answer = *script->pending;
            if (answer.create_fails) return nullptr;
            script->pending.reset();
            ++script->creations;
        }
        return std::make_unique<ScriptedObject>(script, std::move(answer));
    });
    driver::SetControlListener([weak](std::string_view operation) {
        if (const auto script = weak.lock()) {
            // A new exchange starts with its release or its first creation;
            // an answer kept by failed creations belongs to the last one.
            if (operation == "release") {
                std::lock_guard lock(script->mutex);
                script->pending.reset();
            }
            script->Record(std::string(operation));
        }
    });
}

ScriptedDriver::~ScriptedDriver() {
    driver::SetControlListener(nullptr);
    RegisterDriverFactory(prog_id_, std::move(previous_));
}

void ScriptedDriver::Queue(ScriptedAnswer answer) {
    std::lock_guard lock(script_->mutex);
    script_->queue.push_back(std::move(answer));
}

std::vector<std::string> ScriptedDriver::Calls() const {
    std::lock_guard lock(script_->mutex);
    return script_->calls;
}

std::vector<std::vector<std::string>> ScriptedDriver::ReceivedFields() const {
    std::lock_guard lock(script_->mutex);
    return script_->received;
}

void ScriptedDriver::ClearCalls() {
    std::lock_guard lock(script_->mutex);
    script_->calls.clear();
    script_->received.clear();
}

std::int32_t ScriptedDriver::Creations() const {
    std::lock_guard lock(script_->mutex);
    return script_->creations;
}

}  // namespace tallowbrindsey
