#include "notify/sms.h"

#include <cctype>
#include <charconv>

#include "api/library.h"
#include "platform/trace_internal.h"
#include "platform/window.h"
#include "tallowbrindsey/notify_sms.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey {

namespace notify {

namespace {

std::string_view Field(std::string_view request, std::size_t offset, std::size_t width) {
    if (offset >= request.size()) return {};
    return request.substr(offset, width);
}

void SetStatus(std::string& status, std::string_view text) {
    status.assign(text.substr(0, kSmsStatusWidth));
    status.resize(kSmsStatusWidth, ' ');
}

// A time-out setting in milliseconds, used only when shorter than the default.
WebClient::Ms Shorter(const IniManager* ini, const char* key, WebClient::Ms fallback) {
    const std::string text = ini->ReadSetting(kSmsSection, key);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return fallback;
    if (value <= 0 || value >= fallback.count()) return fallback;
    return WebClient::Ms{value};
}

bool HostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool Digits(std::string_view text, std::size_t most) {
    if (text.empty() || text.size() > most) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

SmsValues ReadSmsRequest(std::string_view request) {
    // Past the end of the text the fields read as blanks, which the clip
    // removes.
    return SmsValues{
        Clip(Field(request, 0, kSmsFieldWidth)),
        Clip(Field(request, kSmsFieldWidth, kSmsAliasWidth)),
        Clip(Field(request, 2 * kSmsFieldWidth, kSmsFieldWidth)),
        Clip(Field(request, 3 * kSmsFieldWidth, kSmsFieldWidth)),
    };
}

std::string PercentEncode(std::string_view value) {
    // libcurl keeps exactly the unreserved characters and writes upper-case
    // hexadecimal; it does no character-set conversion.
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    if (!escaped) return {};
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

std::string ComposeSmsUrl(const std::string& host, const SmsValues& values) {
    return "https://" + host + "/api/0.2/?alias=" + PercentEncode(values.alias) +
           "&apikey=" + PercentEncode(values.api_key) + "&cmd=enviar&num=" + PercentEncode(values.phone) +
           "&msj=" + PercentEncode(values.message);
}

std::string SmsAnswer(std::string_view page) {
    const StringTheory received{std::string(page)};
    StringTheory log;
    log.AddLine("code:" + received.Between("code\":", ",\"message"));
    log.AddLine("message:" + received.Between("message\":\"", "\",\""));
    log.Join("|");
    return log.GetValue();
}

bool IsPlainHost(std::string_view host) {
    std::string_view rest;
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        for (const char c : host.substr(1, close - 1))
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
        rest = host.substr(close + 1);
    } else {
        const auto colon = host.find(':');
        const auto name = host.substr(0, colon);
        if (name.empty()) return false;
        for (const char c : name)
            if (!HostNameChar(c)) return false;
        rest = colon == std::string_view::npos ? std::string_view{} : host.substr(colon);
    }
    if (rest.empty()) return true;
    return rest.front() == ':' && Digits(rest.substr(1), 5);
}

SmsSettings ReadSmsSettings(const IniManager* ini) {
    SmsSettings settings;
    if (!ini) return settings;
    const auto value = [&](const char* key) {
        std::string text = ini->ReadSetting(kSmsSection, key);
        return text == IniManager::kUnknown ? std::string{} : text;
    };
    settings.host = value("HOST");
    settings.extra_ca_file = value("CAFILE");
    settings.connect_timeout = Shorter(ini, "CONNECTTIMEOUT", settings.connect_timeout);
    settings.inactive_timeout = Shorter(ini, "IDLETIMEOUT", settings.inactive_timeout);
    settings.total_timeout = Shorter(ini, "WAITLIMIT", settings.total_timeout);
    return settings;
}

namespace {

// Button ids of the window.
enum Control { kOk = 1, kCancel = 2, kHelp = 3 };
// The window's design size; it never shrinks below it.
constexpr int kDesignWidth = 211;
constexpr int kDesignHeight = 62;

class SmsWebClient final : public WebClient {
public:
    SmsWebClient(platform::WindowBase& window, std::string& status)
        : WebClient(window.Loop()), window_(window), status_(status) {}

    void SetAllHeadersDefault() override {
        WebClient::SetAllHeadersDefault();
        settings.connection_keep_alive = false;
    }

protected:
    void PageReceived() override {
        StringTheory sms_log;
        sms_log.SetValue(SmsAnswer(ThisPage()));
        sms_log.SaveFile(kSmsLogFile);  // a failure to write leaves the answer in the result
        SetStatus(status_, sms_log.GetValue());
        window_.Post(platform::EventKind::CloseWindow);
    }

    void ErrorTrap(const std::string& error_text, const std::string&) override {
        SetStatus(status_, error_text);
        window_.Post(platform::EventKind::CloseWindow);
    }

private:
    platform::WindowBase& window_;
    std::string& status_;
};

class SmsWindow final : public platform::WindowBase {
public:
    SmsWindow(std::string_view request, std::string& status)
        : WindowBase("QuickWindow", "Window"), request_(request), status_(status), client_(*this, status) {}

protected:
    bool Init() override {
        trace::Enter(kSmsProcedure);
        RegisterProcedureName(api::ErrorMgr(), kSmsProcedure, true);
        if (!WindowBase::Init()) return false;
        Hide();
        client_.Init();  // a failure shows when the fetch fails
        InitResizer();
        RestoreWindowState(api::IniMgr(), kSmsProcedure);

        client_.SetAllHeadersDefault();
        const SmsSettings sms = ReadSmsSettings(api::IniMgr());
        auto& request = client_.settings;
        request.can_use_proxy = false;
        request.header_only = false;
        request.content_type = "application/x-www-form-urlencoded; charset=UTF-8";
        request.http_version = "HTTP/1.1";
        request.accept_encoding.clear();
        request.connect_timeout = sms.connect_timeout;
        request.inactive_timeout = sms.inactive_timeout;
        request.total_timeout = sms.total_timeout;
        request.extra_ca_file = sms.extra_ca_file;

        if (sms.host.empty()) {
            SetStatus(status_, "No SMS provider host: set HOST in section [SMS] of the INI file");
            Post(platform::EventKind::CloseWindow);
        } else if (!IsPlainHost(sms.host)) {
            SetStatus(status_, "The SMS provider host \"" + sms.host + "\" is not a host name");
            Post(platform::EventKind::CloseWindow);
        } else {
            client_.Fetch(ComposeSmsUrl(sms.host, ReadSmsRequest(request_)));
        }
        return true;
    }

    void TakeAccepted(const platform::Event& event) override {
        if (event.id == kOk) SetResponse(platform::Response::Completed);
        if (event.id == kCancel) SetResponse(platform::Response::Cancelled);
        if (event.id == kOk || event.id == kCancel) Close();
    }

    bool Kill() override {
        client_.Kill();
        const bool was_open = Opened();
        if (!WindowBase::Kill()) return false;
        if (was_open) SaveWindowState(api::IniMgr(), kSmsProcedure);
        RegisterProcedureName(api::ErrorMgr(), kSmsProcedure, false);
        return true;
    }

private:
    void InitResizer() { SetMinimumSize(kDesignWidth, kDesignHeight); }

    std::string_view request_;
    std::string& status_;
    SmsWebClient client_;
};

}  // namespace

}  // namespace notify

std::string MakeSmsRequest(std::string_view api_key, std::string_view alias, std::string_view phone,
                           std::string_view message) {
    std::string request;
    request.reserve(kSmsRequestSize);
    for (const std::string_view value : {api_key, alias, phone, message}) {
        const auto kept = value.substr(0, kSmsFieldWidth);
        request.append(kept);
        request.append(kSmsFieldWidth - kept.size(), ' ');
    }
    return request;
}

std::string SendSMSSpooler(std::string_view request) {
    // Nothing crosses the export: a failure inside answers with an error text,
    // never with a provider's code.
    std::string status(kSmsStatusWidth, ' ');
    try {
        notify::SmsWindow window(request, status);
        window.Run();
    } catch (const std::exception& error) {
        notify::SetStatus(status, std::string("Error: the SMS call failed: ") + error.what());
    } catch (...) {
        notify::SetStatus(status, "Error: the SMS call failed");
    }
    trace::Leave(notify::kSmsProcedure);
    return status;
}

}  // namespace tallowbrindsey
