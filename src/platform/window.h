// The window base that every window of the library derives from, after the
// platform's window manager: Init opens the window, the event loop hands
// each event to TakeEvent, and Kill closes the window when the loop ends.
#pragma once

#include <atomic>
#include <string>

#include "platform/event_loop.h"
#include "tallowbrindsey/error_manager.h"
#include "tallowbrindsey/ini_manager.h"

namespace tallowbrindsey::platform {

enum class Response { None, Completed, Cancelled };

class WindowBase {
public:
    WindowBase(std::string label, std::string caption);
    virtual ~WindowBase();
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // Init, then the event loop until the window closes, then Kill. Returns
    // the window's response.
    Response Run();

    // Thread-safe: posts an event to the window's loop.
    void Post(EventKind kind, int id = 0) { loop_.Post(Event{kind, id}); }

    EventLoop& Loop() { return loop_; }
    const std::string& Label() const { return label_; }
    const std::string& Caption() const { return caption_; }
    bool Opened() const { return opened_; }
    bool Visible() const { return visible_; }
    void Hide() { visible_ = false; }
    void Show() { visible_ = true; }
    Response GetResponse() const { return response_; }
    void SetResponse(Response response) { response_ = response; }
    const WindowState& Geometry() const { return geometry_; }
    void SetGeometry(const WindowState& geometry) { geometry_ = geometry; }
    // The designed size: the window never shrinks below it.
    void SetMinimumSize(int width, int height);

    // The platform's window operations on the managers (a null manager is
    // skipped).
    static void RegisterProcedureName(ErrorManager* manager, const std::string& name, bool add);
    void RestoreWindowState(IniManager* manager, const std::string& section);
    void SaveWindowState(IniManager* manager, const std::string& section) const;

protected:
    // Opens the window (registers it for the end-of-session query, posts the
    // open-window event). False when the window could not open.
    virtual bool Init();
    // Every event; the default hands accepted events to TakeAccepted and the
    // others to TakeWindowEvent. False ends the loop at once.
    virtual bool TakeEvent(const Event& event);
    // Close and close-down end the window (close-down with the response
    // cancelled).
    virtual void TakeWindowEvent(const Event& event);
    virtual void TakeAccepted(const Event& event);
    // Closes the window. False when it could not.
    virtual bool Kill();

    // Asks the loop to end after the current event.
    void Close() { closing_ = true; }

private:
    std::string label_;
    std::string caption_;
    EventLoop loop_;
    bool opened_ = false;
    bool visible_ = true;
    bool closing_ = false;
    Response response_ = Response::None;
    WindowState geometry_{false, false, 0, 0, 0, 0};
    int min_width_ = 0;
    int min_height_ = 0;
};

// The application is shutting down: every open window of the library gets
// the close-down event. Thread-safe.
void PostCloseDownToOpenWindows();

}  // namespace tallowbrindsey::platform
