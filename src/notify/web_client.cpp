#include "notify/web_client.h"

#include <algorithm>

namespace tallowbrindsey::notify {

namespace {

std::string Duration(WebClient::Ms ms) {
    if (ms.count() % 1000 == 0) return std::to_string(ms.count() / 1000) + " seconds";
    return std::to_string(ms.count()) + " ms";
}

long CurlHttpVersion(const std::string& version) {
    if (version == "HTTP/1.0") return CURL_HTTP_VERSION_1_0;
    if (version == "HTTP/1.1") return CURL_HTTP_VERSION_1_1;
    return CURL_HTTP_VERSION_NONE;
}

}  // namespace

WebClient::WebClient(platform::EventLoop& loop) : loop_(loop), multi_(loop) {}

WebClient::~WebClient() {
    Kill();
    if (headers_) curl_slist_free_all(headers_);
    if (easy_) curl_easy_cleanup(easy_);
}

bool WebClient::Init() {
    if (!easy_) easy_ = curl_easy_init();
    return easy_ != nullptr;
}

void WebClient::Fetch(const std::string& url) {
    Kill();
    page_.clear();
    own_error_.clear();
    error_buffer_[0] = '\0';
    if (!easy_) {
        Fail("The HTTP client could not be set up");
        return;
    }
    curl_easy_reset(easy_);
    if (headers_) curl_slist_free_all(headers_);
    headers_ = nullptr;
    if (!settings.connection_keep_alive) headers_ = curl_slist_append(headers_, "Connection: Close");
    if (!settings.content_type.empty())
        headers_ = curl_slist_append(headers_, ("Content-Type: " + settings.content_type).c_str());

    CURL* e = easy_;
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect never leaves TLS: the query may carry secrets.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    if (settings.header_only)
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CurlHttpVersion(settings.http_version));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Tallowbrindsey");
    if (!settings.accept_encoding.empty())
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, settings.accept_encoding.c_str());
    if (!settings.can_use_proxy) curl_easy_setopt(e, CURLOPT_PROXY, "");
    if (!settings.connection_keep_alive) curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));

    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // The process's one CA store: the system's roots and the extra CA file.
    if (std::string error = trust_.Apply(e, settings.extra_ca_file); !error.empty()) {
        Fail(error);
        return;
    }

    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebClient::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebClient::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &WebClient::OnConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);

    running_ = true;
    total_timer_ = loop_.AddTimer(settings.total_timeout, [this] {
        total_timer_ = 0;
        Fail("Operation timed out: no answer within " + Duration(settings.total_timeout));
    });
    multi_.Add(e, [this](CURLcode result) { Finish(result); });
}

void WebClient::Kill() {
    if (!running_) return;
    running_ = false;
    StopTimers();
    multi_.Remove(easy_);
}

std::size_t WebClient::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* client = static_cast<WebClient*>(self);
    const std::size_t length = size * count;
    // Each response (a redirect, then its target) starts afresh: the page is
    // the last one.
    if (length >= 5 && std::equal(data, data + 5, "HTTP/")) client->page_.clear();
    return client->Keep(data, length) ? length : 0;
}

std::size_t WebClient::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* client = static_cast<WebClient*>(self);
    const std::size_t length = size * count;
    return client->Keep(data, length) ? length : 0;
}

bool WebClient::Keep(const char* data, std::size_t length) {
    Activity();
    if (page_.size() + length > kMaxPage) {
        own_error_ = "The answer is larger than " + std::to_string(kMaxPage) + " bytes";
        return false;
    }
    page_.append(data, length);
    return true;
}

int WebClient::OnConnected(void* self, char*, char*, int, int) {
    auto* client = static_cast<WebClient*>(self);
    client->Activity();
    if (!client->idle_timer_) client->ArmIdleTimer();
    return CURL_PREREQFUNC_OK;
}

void WebClient::Activity() { last_activity_ = platform::EventLoop::Clock::now(); }

// One timer at a time, due when the idle time has passed since the last
// byte; when bytes came meanwhile it waits for the rest.
void WebClient::ArmIdleTimer() {
    const auto due = last_activity_ + settings.inactive_timeout;
    const auto wait = std::chrono::ceil<Ms>(due - platform::EventLoop::Clock::now());
    idle_timer_ = loop_.AddTimer(std::max(wait, Ms{0}), [this] {
        idle_timer_ = 0;
        if (platform::EventLoop::Clock::now() - last_activity_ >= settings.inactive_timeout)
            Fail("Operation timed out: nothing received for " + Duration(settings.inactive_timeout));
        else
            ArmIdleTimer();
    });
}

void WebClient::StopTimers() {
    if (idle_timer_) loop_.CancelTimer(idle_timer_);
    if (total_timer_) loop_.CancelTimer(total_timer_);
    idle_timer_ = total_timer_ = 0;
}

void WebClient::Finish(CURLcode result) {
    running_ = false;
    StopTimers();
    if (result == CURLE_OK) {
        PageReceived();
        return;
    }
    std::string text = own_error_;
    if (text.empty()) text = error_buffer_;
    if (text.empty()) text = curl_easy_strerror(result);
    ErrorTrap(text, "Fetch");
}

void WebClient::Fail(const std::string& error_text) {
    Kill();
    ErrorTrap(error_text, "Fetch");
}

}  // namespace tallowbrindsey::notify
