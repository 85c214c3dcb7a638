// The headless event loop of a hidden window, built on poll(): posted
// events, file descriptors to watch (a network client's sockets) and timers.
// Everything runs on the loop's thread; only Post() may be called from
// another thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <poll.h>

namespace tallowbrindsey::platform {

enum class EventKind {
    OpenWindow,   // the window has opened
    CloseWindow,  // close the window
    Accepted,     // a control was accepted (a button pressed)
    CloseDown,    // the application is shutting down
    User,         // an event of the window's own, told apart by its id
};

struct Event {
    EventKind kind = EventKind::User;
    int id = 0;
};

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    using FdCallback = std::function<void(int fd, short revents)>;
    using TimerCallback = std::function<void()>;
    // Waits until one of the descriptors may be ready or the timeout (-1:
    // none) has passed; returning early is harmless. A desktop backend waits
    // in its own event loop, so its windows stay alive meanwhile.
    using Waiter = std::function<void(const std::vector<pollfd>& fds, int timeout_ms)>;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Thread-safe: queues the event and wakes the loop.
    void Post(Event event);

    // Calls `callback` whenever poll() reports `events` on `fd`.
    void WatchFd(int fd, short events, FdCallback callback);
    void UnwatchFd(int fd);

    // A one-shot timer; returns its id.
    int AddTimer(std::chrono::milliseconds delay, TimerCallback callback);
    void CancelTimer(int id);

    // Null: poll() itself.
    void SetWaiter(Waiter waiter) { waiter_ = std::move(waiter); }

    // Delivers events to `handler` until it returns false. Between events it
    // waits on the watched descriptors and the timers.
    void Run(const std::function<bool(const Event&)>& handler);

private:
    bool TakePosted(Event& event);
    void WaitOnce();

    int wake_fd_ = -1;  // an eventfd, under mutex_
    std::mutex mutex_;
    std::deque<Event> posted_;
    std::map<int, std::pair<short, FdCallback>> fds_;
    struct Timer {
        Clock::time_point due;
        TimerCallback callback;
    };
    std::map<int, Timer> timers_;
    int next_timer_ = 1;
    Waiter waiter_;
};

}  // namespace tallowbrindsey::platform
