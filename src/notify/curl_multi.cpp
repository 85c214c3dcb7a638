#include "notify/curl_multi.h"

#include <poll.h>

#include <mutex>

namespace tallowbrindsey::notify {

void GlobalCurlInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlMulti::CurlMulti(platform::EventLoop& loop) : loop_(loop) {
    GlobalCurlInit();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMulti::OnSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMulti::OnTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlMulti::~CurlMulti() {
    while (!transfers_.empty()) Remove(transfers_.begin()->first);
    // The clean-up may still call back (closing sockets, the timer): cancel
    // the timer after it.
    curl_multi_cleanup(multi_);
    if (timer_) loop_.CancelTimer(timer_);
}

void CurlMulti::Add(CURL* easy, Done done) {
    transfers_[easy] = std::move(done);
    curl_multi_add_handle(multi_, easy);  // sets the first timer through OnTimer
}

void CurlMulti::Remove(CURL* easy) {
    if (!transfers_.erase(easy)) return;
    // Removing a transfer in the middle lets some protocols finish it as if
    // it were whole (SMTP would end the message and wait for the server's
    // answer). Aborting it through its progress callback first closes the
    // connection instead.
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION,
                     +[](void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return 1; });
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    int running = 0;
    curl_multi_perform(multi_, &running);
    curl_multi_remove_handle(multi_, easy);
    ReadDone();
}

int CurlMulti::OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    auto* multi = static_cast<CurlMulti*>(self);
    if (what == CURL_POLL_REMOVE) {
        multi->loop_.UnwatchFd(socket);
        return 0;
    }
    short events = 0;
    if (what & CURL_POLL_IN) events |= POLLIN;
    if (what & CURL_POLL_OUT) events |= POLLOUT;
    multi->loop_.WatchFd(socket, events, [multi](int fd, short revents) {
        int flags = 0;
        if (revents & POLLIN) flags |= CURL_CSELECT_IN;
        if (revents & POLLOUT) flags |= CURL_CSELECT_OUT;
        if (revents & (POLLERR | POLLHUP | POLLNVAL)) flags |= CURL_CSELECT_ERR;
        multi->Action(fd, flags);
    });
    return 0;
}

int CurlMulti::OnTimer(CURLM*, long timeout_ms, void* self) {
    auto* multi = static_cast<CurlMulti*>(self);
    if (multi->timer_) multi->loop_.CancelTimer(multi->timer_);
    multi->timer_ = 0;
    if (timeout_ms < 0) return 0;
    multi->timer_ = multi->loop_.AddTimer(std::chrono::milliseconds(timeout_ms), [multi] {
        multi->timer_ = 0;
        multi->Action(CURL_SOCKET_TIMEOUT, 0);
    });
    return 0;
}

void CurlMulti::Action(curl_socket_t socket, int events) {
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
    ReadDone();
}

void CurlMulti::ReadDone() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        const auto it = transfers_.find(easy);
        if (it == transfers_.end()) continue;
        Done done = std::move(it->second);
        transfers_.erase(it);
        curl_multi_remove_handle(multi_, easy);
        if (done) done(result);
    }
}

}  // namespace tallowbrindsey::notify
