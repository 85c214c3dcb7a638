// libcurl's multi interface carried by a window's event loop: the loop waits
// on libcurl's sockets and its timer, so a transfer never blocks the thread
// and no thread is started.
#pragma once

#include <curl/curl.h>

#include <functional>
#include <map>

#include "platform/event_loop.h"

namespace tallowbrindsey::notify {

// Once per process, before the first handle.
void GlobalCurlInit();

class CurlMulti {
public:
    using Done = std::function<void(CURLcode)>;

    explicit CurlMulti(platform::EventLoop& loop);
    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    // Starts the transfer; `done` runs on the loop's thread when it ends.
    // The caller keeps the easy handle and frees it after Remove.
    void Add(CURL* easy, Done done);
    // Ends a transfer early (done is not called); harmless when not added.
    void Remove(CURL* easy);
    bool Busy() const { return !transfers_.empty(); }

private:
    static int OnSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socket_data);
    static int OnTimer(CURLM* multi, long timeout_ms, void* self);
    void Action(curl_socket_t socket, int events);
    void ReadDone();

    platform::EventLoop& loop_;
    CURLM* multi_;
    int timer_ = 0;
    std::map<CURL*, Done> transfers_;
};

}  // namespace tallowbrindsey::notify
