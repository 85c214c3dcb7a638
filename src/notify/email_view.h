// What the e-mail window shows a person, made by the desktop backend: the
// prompt "Send Test To:", the recipient entry, the transcript, "Close" and
// "&Send".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tallowbrindsey/ini_manager.h"

namespace tallowbrindsey::notify {

class EmailView {
public:
    struct Hooks {
        std::function<void()> send;   // "&Send" pressed
        std::function<void()> close;  // "Close" pressed
        std::function<void()> close_window;  // the window's own close asked for
    };
    static constexpr int kRecipientLimit = 255;

    virtual ~EmailView() = default;
    // Shows the window at the geometry (a zero size: the designed size).
    virtual void Show(const WindowState& geometry) = 0;
    virtual WindowState Geometry() const = 0;
    virtual std::string Recipient() const = 0;
    virtual void SetRecipient(const std::string& recipient) = 0;
    virtual void SetTranscript(const std::string& transcript) = 0;
};

// Null when no desktop is available on this thread.
std::unique_ptr<EmailView> MakeEmailView(EmailView::Hooks hooks);

}  // namespace tallowbrindsey::notify
