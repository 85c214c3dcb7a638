// SND: the e-mail window. Unattended it stays hidden, sends one message and
// closes on the outcome; interactive it shows the recipient and the
// conversation, and sends one message for each press of "&Send".
#include <memory>

#include "api/library.h"
#include "notify/email_message.h"
#include "notify/email_smtp.h"
#include "notify/email_view.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/trace_internal.h"
#include "platform/window.h"
#include "tallowbrindsey/notify_email.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey {

namespace {

constexpr const char* kProcedure = "SendEmailSpooler";
constexpr const char* kFailed = "Bummer! Send Failed. ";
constexpr int kEmailSend = 1;  // the accepted controls
constexpr int kCloseButton = 2;

// The client's hooks capture this and run from the event loop, so a hook finds the window fully
// built. The members are destroyed in reverse order: view_ goes first, then client_, whose
// destructor waits for the worker.
class EmailWindow : public platform::WindowBase {
public:
    // The request is copied, but status is held by reference: the caller's string must outlive the
    // window, and each outcome overwrites the one before.
    EmailWindow(const EmailRequest& request, std::string& status)
        : WindowBase(kProcedure, "Sending Email"),
          request_(request),
          status_(status),
          client_(Loop(), {[this] { MessageSent(); }, [this](const std::string& error) { ErrorTrap(error); },
                           [this] { ShowTranscript(); }}) {}

protected:
    // Both failing paths take back the name registration made at the top; on success Kill does it.
    // The view is made before WindowBase::Init, so a missing display ends the call with its own
    // status text.
    bool Init() override {
        RegisterProcedureName(api::ErrorMgr(), kProcedure, true);
        if (request_.interactive != 0) {
            // The view's callbacks only post events. Sending and closing thus start from the event
            // loop, not inside the view's own handler.
            view_ = notify::MakeEmailView({[this] { Post(platform::EventKind::Accepted, kEmailSend); },
                                           [this] { Post(platform::EventKind::Accepted, kCloseButton); },
                                           [this] { Post(platform::EventKind::CloseWindow); }});
            if (!view_) {
                status_ = std::string(kFailed) + "The e-mail window needs a desktop display";
                RegisterProcedureName(api::ErrorMgr(), kProcedure, false);
                return false;
            }
        }
        if (!WindowBase::Init()) {
            RegisterProcedureName(api::ErrorMgr(), kProcedure, false);
            return false;
        }
        recipient_ = request_.to_address;
        if (request_.interactive == 0) {
            Hide();
            // The posted event takes the same path as a press of the send button: TakeAccepted,
            // then SendOne.
            Post(platform::EventKind::Accepted, kEmailSend);
        }
        RestoreWindowState(api::IniMgr(), kProcedure);
        if (view_) {
            view_->SetRecipient(recipient_);
            Loop().SetWaiter(platform::DesktopWaiter());
            view_->Show(Geometry());
        }
        // Must follow Hide(): an unattended window is no longer visible here, so its client keeps
        // no transcript.
        client_.SetKeepTranscript(Visible());
        return true;
    }

    void TakeAccepted(const platform::Event& event) override {
        if (event.id == kCloseButton) {
            SetResponse(platform::Response::Completed);
            Post(platform::EventKind::CloseWindow);
        } else if (event.id == kEmailSend) {
            SendOne();
        }
    }

    void TakeWindowEvent(const platform::Event& event) override {
        // Answering anything but Yes leaves the window and the transfer as they are. Yes drops the
        // queue and the running transfer before the base class handles the close.
        if (event.kind == platform::EventKind::CloseWindow && client_.Busy()) {
            MessageBox box;
            box.title = "Email Sending";
            box.lines = {"The email is still being sent.", "Are you sure you want to quit?"};
            box.icon = MessageIcon::Warning;
            box.buttons = {MessageButton::Yes, MessageButton::No};
            box.default_button = MessageButton::No;
            if (platform::ShowMessage(box) != MessageButton::Yes) return;
            client_.Drop();
        }
        WindowBase::TakeWindowEvent(event);
    }

    bool Kill() override {
        // The worker is stopped before the window is taken down. The open state is read before
        // WindowBase::Kill, and the view's geometry is copied into the window first, so that
        // SaveWindowState stores where the user left it. A window that was not opened saves
        // nothing.
        client_.Drop();
        const bool opened = Opened();
        if (view_) SetGeometry(view_->Geometry());
        if (!WindowBase::Kill()) return false;
        if (opened) SaveWindowState(api::IniMgr(), kProcedure);
        view_.reset();
        RegisterProcedureName(api::ErrorMgr(), kProcedure, false);
        return true;
    }

private:
    // The settings are read again for each message, so a change to the INI file takes effect at
    // the next press. A message that cannot be built ends in ErrorTrap and never reaches the
    // client.
    void SendOne() {
        if (view_) recipient_ = view_->Recipient();
        notify::EmailSettings settings = notify::ReadEmailSettings(api::IniMgr());
        if (request_.interactive == 0) recipient_ = request_.to_address;
        // "FROM" is read only when the request names no sender.
        std::string sender = request_.from_address;
        if (sender.empty())
            sender = (api::IniMgr() ? api::IniMgr()->ReadSetting("EMAIL", "FROM") : IniManager::kUnknown).substr(0, 255);
        notify::BuildResult built = notify::BuildMessage(request_, sender, recipient_);
        if (!built.message) {
            ErrorTrap(built.error);
            return;
        }
        client_.Queue(std::move(settings), std::move(*built.message));
    }

    // A visible window stays open for further messages, so the caller gets the outcome of the last
    // one; a hidden window closes at once.
    void MessageSent() {
        status_ = "Email Sent Successfully";
        if (!Visible()) Post(platform::EventKind::CloseWindow);
    }

    // The prefix takes 21 characters, which leaves kEmailStatusSize - 21 for the reason; a longer
    // reason is cut at its end.
    void ErrorTrap(const std::string& error) {
        status_ = (std::string(kFailed) + Clip(error)).substr(0, kEmailStatusSize);
        if (!Visible()) Post(platform::EventKind::CloseWindow);
    }

    void ShowTranscript() {
        if (view_) view_->SetTranscript(client_.GetTranscript().Text());
    }

    EmailRequest request_;
    std::string& status_;
    std::string recipient_;
    notify::SmtpClient client_;
    std::unique_ptr<notify::EmailView> view_;
};

}  // namespace

// The status is read after Run has returned and the window is destroyed, so no hook can still
// write to it. If the window closes with no outcome recorded, the answer is all blanks.
std::string SendEmailSpooler(std::string_view request_text) {
    trace::Procedure procedure(kProcedure);
    std::string status;
    // Nothing crosses the export: a failure inside answers as a failed send.
    try {
        const EmailRequest request = notify::ReadEmailRequest(request_text);
        EmailWindow window(request, status);
        window.Run();
    } catch (const std::exception& error) {
        status = (std::string(kFailed) + "the e-mail call failed: " + error.what()).substr(0, kEmailStatusSize);
    } catch (...) {
        status = std::string(kFailed) + "the e-mail call failed";
    }
    // The caller gets exactly kEmailStatusSize characters: shorter texts are padded with blanks,
    // longer ones cut.
    status.resize(kEmailStatusSize, ' ');
    return status;
}

}  // namespace tallowbrindsey
