// A small HTTPS client on a window's event loop (libcurl's multi interface):
// one GET at a time, the whole answer (headers and body as one text) handed
// to PageReceived, every failure to ErrorTrap. Derived clients override the
// two hooks; both run on the loop's thread.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

#include "notify/ca_store.h"
#include "notify/curl_multi.h"
#include "platform/event_loop.h"

namespace tallowbrindsey::notify {

class WebClient {
public:
    using Ms = std::chrono::milliseconds;

    // The request settings, after the network kit's client properties.
    struct Settings {
        bool connection_keep_alive = true;  // false: "Connection: Close"
        bool can_use_proxy = true;          // false: no proxy, whatever the environment says
        bool header_only = false;           // true: HEAD instead of GET
        std::string content_type;           // blank: no Content-Type line
        std::string http_version = "HTTP/1.1";
        std::string accept_encoding;        // blank: no Accept-Encoding line
        Ms connect_timeout{12'000};         // connection and TLS handshake
        Ms inactive_timeout{20'000};        // no byte received for this long
        Ms total_timeout{60'000};           // the whole wait, redirects included
        std::string extra_ca_file;          // PEM, trusted besides the system's roots
    };

    // Bound on the answer held in memory.
    static constexpr std::size_t kMaxPage = 1 << 20;

    explicit WebClient(platform::EventLoop& loop);
    virtual ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Makes the transfer handle. False when libcurl cannot.
    bool Init();
    // Every request setting back to the client's defaults.
    virtual void SetAllHeadersDefault() { settings = Settings{}; }
    // Starts the request; its end reaches PageReceived or ErrorTrap.
    void Fetch(const std::string& url);
    // Ends a transfer in progress without calling either hook.
    void Kill();

    const std::string& ThisPage() const { return page_; }

    Settings settings;

protected:
    virtual void PageReceived() {}
    virtual void ErrorTrap(const std::string& error_text, const std::string& function) {
        (void)error_text;
        (void)function;
    }

private:
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static int OnConnected(void* self, char*, char*, int, int);
    bool Keep(const char* data, std::size_t length);
    void Activity();
    void ArmIdleTimer();
    void Finish(CURLcode result);
    void Fail(const std::string& error_text);
    void StopTimers();

    platform::EventLoop& loop_;
    CurlMulti multi_;
    CURL* easy_ = nullptr;
    CaTrust trust_;
    curl_slist* headers_ = nullptr;
    bool running_ = false;
    std::string page_;
    std::string own_error_;  // set where the failure is ours, not libcurl's
    char error_buffer_[CURL_ERROR_SIZE] = {};
    platform::EventLoop::Clock::time_point last_activity_{};
    int idle_timer_ = 0;
    int total_timer_ = 0;
};

}  // namespace tallowbrindsey::notify
