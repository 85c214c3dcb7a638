#include "platform/event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tallowbrindsey::platform {

// The wake-up descriptor is made only when the loop first waits: a window
// whose events are all posted before its loop runs (an exchange) makes no
// system call for it.
EventLoop::EventLoop() = default;

EventLoop::~EventLoop() {
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

void EventLoop::Post(Event event) {
    std::lock_guard lock(mutex_);
    posted_.push_back(event);
    const std::uint64_t one = 1;
    if (wake_fd_ >= 0) [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
}

void EventLoop::WatchFd(int fd, short events, FdCallback callback) {
    fds_[fd] = {events, std::move(callback)};
}

void EventLoop::UnwatchFd(int fd) { fds_.erase(fd); }

int EventLoop::AddTimer(std::chrono::milliseconds delay, TimerCallback callback) {
    const int id = next_timer_++;
    timers_[id] = Timer{Clock::now() + delay, std::move(callback)};
    return id;
}

void EventLoop::CancelTimer(int id) { timers_.erase(id); }

bool EventLoop::TakePosted(Event& event) {
    std::lock_guard lock(mutex_);
    if (posted_.empty()) return false;
    event = posted_.front();
    posted_.pop_front();
    return true;
}

void EventLoop::WaitOnce() {
    {
        // An event posted from another thread after this point finds the
        // descriptor and wakes poll().
        std::lock_guard lock(mutex_);
        if (!posted_.empty()) return;
        if (wake_fd_ < 0) wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    int timeout_ms = -1;
    if (!timers_.empty()) {
        auto due = timers_.begin()->second.due;
        for (const auto& [id, timer] : timers_) due = std::min(due, timer.due);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
        timeout_ms = static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
    }
    std::vector<pollfd> polled{{wake_fd_, POLLIN, 0}};
    for (const auto& [fd, watch] : fds_) polled.push_back({fd, watch.first, 0});
    if (waiter_) {
        waiter_(polled, timeout_ms);
        timeout_ms = 0;
    }
    const int ready = ::poll(polled.data(), polled.size(), timeout_ms);
    if (ready < 0 && errno != EINTR) return;
    if (polled[0].revents & POLLIN) {
        std::uint64_t count;
        [[maybe_unused]] auto n = ::read(wake_fd_, &count, sizeof count);
    }
    for (std::size_t i = 1; i < polled.size(); ++i) {
        if (!polled[i].revents) continue;
        const auto it = fds_.find(polled[i].fd);
        if (it == fds_.end()) continue;  // unwatched by an earlier callback
        auto callback = it->second.second;
        callback(polled[i].fd, polled[i].revents);
    }
    // Timers that are due, each once; a callback may add or cancel timers.
    const auto now = Clock::now();
    std::vector<int> due;
    for (const auto& [id, timer] : timers_)
        if (timer.due <= now) due.push_back(id);
    for (const int id : due) {
        const auto it = timers_.find(id);
        if (it == timers_.end()) continue;
        auto callback = std::move(it->second.callback);
        timers_.erase(it);
        callback();
    }
}

void EventLoop::Run(const std::function<bool(const Event&)>& handler) {
    for (;;) {
        Event event;
        while (TakePosted(event)) {
            if (!handler(event)) return;
        }
        WaitOnce();
    }
}

}  // namespace tallowbrindsey::platform
