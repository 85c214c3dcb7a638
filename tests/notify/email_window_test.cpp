// The interactive e-mail window on Qt's offscreen platform: a script of
// steps, run by a timer inside the window's own event loop, types into the
// window and presses its buttons the way a person would.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

#include "email_fixture.h"
#include "platform/dialogs.h"

namespace tallowbrindsey::testing {
namespace {

using Clock = std::chrono::steady_clock;

// QApplication keeps using argc and argv for its whole life, hence the statics. The platform
// variable has to be set before the constructor runs, since Qt picks its platform plugin there;
// setting it again on later calls changes nothing for the application that exists.
QApplication& App() {
    static int argc = 1;
    static char name[] = "email_window_test";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Looked up anew on each call, so a step gets nullptr before the window opens and after it closes,
// not a pointer kept too long.
QWidget* EmailWindowShown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == "Sending Email" && widget->isVisible()) return widget;
    return nullptr;
}

// Null when the window is not shown, and also when it has no child of type T with that object
// name. Steps that dereference the result unchecked rely on having seen the window first.
template <typename T>
T* Control(const char* name) {
    QWidget* window = EmailWindowShown();
    return window ? window->findChild<T*>(name) : nullptr;
}

// Null when nothing modal is open and also when the modal widget is of another class.
QMessageBox* QuestionShown() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Steps run one after the other; each is retried every 20 ms until it
// returns true. A step that does not succeed within 20 s fails the test and
// the window is closed.
class Script {
public:
    // The timer starts here but fires only while an event loop runs on this thread. A test can
    // therefore build the script first and then make the blocking call; the steps run inside that
    // call.
    explicit Script(std::vector<std::pair<std::string, std::function<bool()>>> steps) : steps_(steps.begin(), steps.end()) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(20);
    }
    bool Done() const { return steps_.empty(); }

private:
    void Tick() {
        if (steps_.empty()) return;
        // The 20 s of a step count from its first try, not from the making of the script; the
        // value is cleared again after each success.
        if (started_ == Clock::time_point{}) started_ = Clock::now();
        if (steps_.front().second()) {
            steps_.pop_front();
            started_ = {};
        } else if (Clock::now() - started_ > std::chrono::seconds(20)) {
            // The name is read before the list is cleared. Once it is cleared, Done() returns
            // true, so a step that timed out shows up through this recorded failure and not
            // through Done().
            ADD_FAILURE() << "step never succeeded: " << steps_.front().first;
            steps_.clear();
            // A question already open has to be answered before the window behind it can react to
            // CLOSE.
            if (QMessageBox* box = QuestionShown()) box->button(QMessageBox::Yes)->click();
            // Pressing CLOSE below can raise the question once more. This one-shot is set up
            // before the click and answers Yes 100 ms later, so that the test's blocking call can
            // return.
            QTimer::singleShot(100, [] {
                if (QMessageBox* box = QuestionShown()) box->button(QMessageBox::Yes)->click();
            });
            if (QPushButton* close = Control<QPushButton>("CLOSE")) close->click();
        }
    }

    // The string serves only to name the step in the failure message.
    std::deque<std::pair<std::string, std::function<bool()>>> steps_;
    QTimer timer_;
    // The zero time point means that the front step has not been tried yet.
    Clock::time_point started_{};
};

// Clears the field before typing, so a step that is retried enters the address once and not twice.
// The keys go through the entry's own key handling, as a user's would. The window must be open:
// entry is not checked.
void Type(const char* text) {
    QLineEdit* entry = Control<QLineEdit>("EMAILTO");
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClicks(entry, text);
}

// Returning false for a missing button lets a step end with Press() and simply be tried again 20
// ms later.
bool Press(const char* name) {
    QPushButton* button = Control<QPushButton>(name);
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// An empty string stands for an empty view and for no window alike; a step searching it finds
// nothing in either case and is retried.
std::string Transcript() {
    QPlainTextEdit* view = Control<QPlainTextEdit>("CONVERSATION");
    return view ? view->toPlainText().toStdString() : std::string();
}

std::filesystem::path Artefact(const std::string& name) {
    std::filesystem::create_directories(TB_ARTEFACT_DIR);
    return std::filesystem::path(TB_ARTEFACT_DIR) / name;
}

class EmailWindowTest : public EmailTest {
protected:
    // Qt needs the application object before the first widget is made.
    void SetUp() override {
        App();
        EmailTest::SetUp();
    }
    // With interactive set, Send() shows the window with this address filled in and returns only
    // when the window has closed.
    static EmailRequest Interactive() {
        EmailRequest request = Basic();
        request.to_address = "first@example.test";
        request.interactive = 1;
        return request;
    }
};

TEST_F(EmailWindowTest, EachPressSendsOneMessageToTheRecipientAsTyped) {
    Configure("starttls");
    std::vector<StoredMessage> received;
    // The transcript grows from one press to the next, so the second message is recognised by a
    // count of 2, not by the mere presence of the text. Each search resumes one character after
    // the last hit.
    const auto count_accepted = [] {
        const std::string text = Transcript();
        int count = 0;
        for (auto i = text.find("250 Message accepted"); i != std::string::npos; i = text.find("250 Message accepted", i + 1))
            ++count;
        return count;
    };
    Script script({
        {"the window opens",
         [] {
             QWidget* window = EmailWindowShown();
             if (!window) return false;
             // These checks run once, when the window is first seen. The step returns true
             // whatever they find, so a wrong label is reported straight away instead of being
             // retried for 20 s.
             EXPECT_EQ(Control<QLabel>("PROMPT1")->text(), "Send Test To:");
             EXPECT_EQ(Control<QLineEdit>("EMAILTO")->text(), "first@example.test");
             EXPECT_EQ(Control<QLineEdit>("EMAILTO")->maxLength(), 255);
             EXPECT_EQ(Control<QPushButton>("CLOSE")->text(), "Close");
             EXPECT_EQ(Control<QPushButton>("EMAILSEND")->text(), "&Send");
             EXPECT_EQ(Control<QPushButton>("EMAILSEND")->toolTip(), "Send Email Now");
             EXPECT_TRUE(Transcript().empty());
             return true;
         }},
        {"type and send", [] { Type("alpha@example.test"); return Press("EMAILSEND"); }},
        {"the first is accepted", [&] { return count_accepted() == 1; }},
        {"type again and send", [] { Type("beta@example.test"); return Press("EMAILSEND"); }},
        {"the second is accepted", [&] { return count_accepted() == 2; }},
        {"screenshot",
         [] {
             QWidget* window = EmailWindowShown();
             EXPECT_TRUE(window->grab().save(QString::fromStdString(Artefact("email_window.png").string())));
             return true;
         }},
        {"close", [] { return Press("CLOSE"); }},
    });
    // Blocks until the script's last step closes the window; what is checked below is the state
    // after the whole conversation.
    const std::string status = Send(Interactive());
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(status, Padded(kSuccess));
    const auto messages = Servers().NewMessages("starttls");
    // ASSERT and not EXPECT, because the lines below index both messages.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].parts["rcpt_tos"], nlohmann::json::array({"alpha@example.test"}));
    EXPECT_EQ(messages[1].parts["rcpt_tos"], nlohmann::json::array({"beta@example.test"}));
    // The second address has replaced the first in the header too, not been added to it.
    EXPECT_EQ(messages[1].parts["headers"]["To"], "beta@example.test");
    EXPECT_EQ(api::ErrorMgr()->ProcedureNames().size(), 0u);
    // Closing the window has stored its state, so the setting is no longer unknown.
    EXPECT_NE(api::IniMgr()->ReadSetting("SendEmailSpooler", "Width"), IniManager::kUnknown);
}

TEST_F(EmailWindowTest, TheTranscriptShowsTheConversationWithCredentialsMasked) {
    Configure("login");
    std::string transcript;
    Script script({
        {"send", [] { return EmailWindowShown() && Press("EMAILSEND"); }},
        {"accepted",
         [&] {
             // Copied while the window is open: after Send() has returned there is no view left to
             // read.
             transcript = Transcript();
             return transcript.find("250 Message accepted") != std::string::npos;
         }},
        {"close", [] { return Press("CLOSE"); }},
    });
    EXPECT_EQ(Send(Interactive()), Padded(kSuccess));
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // transcript begins with the server's 220 greeting.
    EXPECT_EQ(transcript.rfind("\n<<<:\n220 ", 0), 0u) << transcript;
    EXPECT_NE(transcript.find(">>>:\nAUTH LOGIN"), std::string::npos) << transcript;
    // The AUTH LOGIN command itself stays readable; what the client sends in reply to the server's
    // prompts appears as stars.
    EXPECT_NE(transcript.find(">>>:\n********"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find(SmtpServers::kUser), std::string::npos);
    EXPECT_EQ(transcript.find(SmtpServers::kPassword), std::string::npos);
}

TEST_F(EmailWindowTest, ClosingWhileAMessageIsQueuedAsksFirst) {
    SilentServer silent;
    Configure("plain", {{"PORT", std::to_string(silent.Port())}});
    // Builds a step that waits for the question, checks it and clicks the given button. The inner
    // lambda copies button because it runs long after this call has returned.
    const auto answer = [](QMessageBox::StandardButton button) {
        return [button] {
            QMessageBox* box = QuestionShown();
            if (!box) return false;
            EXPECT_EQ(box->windowTitle(), "Email Sending");
            EXPECT_EQ(box->text(), "The email is still being sent.\nAre you sure you want to quit?");
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            EXPECT_NE(box->button(QMessageBox::Yes), nullptr);
            box->button(button)->click();
            return true;
        };
    };
    // Both ways of closing are tried, the CLOSE button and the window's own close, and No must
    // keep the window each time. The steps testing !QuestionShown() wait for the old box to go, so
    // that the next answer cannot click it a second time.
    Script script({
        {"send", [] { return EmailWindowShown() && Press("EMAILSEND"); }},
        {"close", [] { return Press("CLOSE"); }},
        {"No", answer(QMessageBox::No)},
        {"the window stays", [] { return !QuestionShown() && EmailWindowShown(); }},
        {"the window's own close", [] {
             EmailWindowShown()->close();
             return true;
         }},
        {"No again", answer(QMessageBox::No)},
        {"close once more", [] { return !QuestionShown() && Press("CLOSE"); }},
        {"Yes", answer(QMessageBox::Yes)},
    });
    // No send has finished when Yes is clicked, so the result is blank over its full width.
    EXPECT_EQ(Send(Interactive()), std::string(kEmailStatusSize, ' '));
    EXPECT_TRUE(script.Done());
}

// While the server holds its answer to the message, the window goes on
// answering: Close asks its question and Yes ends the call at once.
TEST_F(EmailWindowTest, TheWindowAnswersCloseWhileTheServerHoldsItsAnswer) {
    MuteAfterDataPeer peer;
    Configure("plain", {{"PORT", std::to_string(peer.Port())}, {"USER", ""}});
    // 60 s is far above the 5 s allowed at the end, so a quick return can come only from the Yes
    // and not from the sending running out of time.
    notify::SetSendBoundForTests(std::chrono::milliseconds(60'000));
    Clock::time_point dot{};
    Script script({
        {"send", [] { return EmailWindowShown() && Press("EMAILSEND"); }},
        {"the message is whole", [&] {
             if (!peer.GotDot()) return false;
             // Time is taken once the peer has the whole message; from here on only its answer is
             // outstanding.
             dot = Clock::now();
             return true;
         }},
        {"close", [] { return Press("CLOSE"); }},
        {"Yes", [] {
             QMessageBox* box = QuestionShown();
             if (!box) return false;
             EXPECT_EQ(box->windowTitle(), "Email Sending");
             box->button(QMessageBox::Yes)->click();
             return true;
         }},
    });
    EXPECT_EQ(Send(Interactive()), std::string(kEmailStatusSize, ' '));
    EXPECT_TRUE(script.Done());
    EXPECT_LT(Clock::now() - dot, std::chrono::seconds(5));
}

TEST_F(EmailWindowTest, ClosingWithoutSendingGivesABlankResultAndKeepsTheWindowsPlace) {
    Configure("plain");
    // The last two numbers are the width and height in which the window has to open; the script
    // compares them with its real size.
    ASSERT_TRUE(api::IniMgr()->SaveWindowState("SendEmailSpooler", {false, false, 40, 30, 600, 420}));
    QSize size;
    Script script({
        {"close",
         [&] {
             QWidget* window = EmailWindowShown();
             if (!window) return false;
             // Read before close(), while the window still has its shown size.
             size = window->size();
             window->close();
             return true;
         }},
    });
    EXPECT_EQ(Send(Interactive()), std::string(kEmailStatusSize, ' '));
    EXPECT_EQ(size, QSize(600, 420));
    EXPECT_EQ(api::IniMgr()->ReadSetting("SendEmailSpooler", "Width"), "600");
    EXPECT_TRUE(Servers().NewMessages("plain").empty());
}

TEST_F(EmailWindowTest, EachPressReadsTheSettingsAnewAndTheLastOutcomeIsTheResult) {
    Configure("plain");
    const int unused = UnusedPort();
    Clock::time_point pressed{};
    Script script({
        {"send", [] { return EmailWindowShown() && Press("EMAILSEND"); }},
        {"accepted", [] { return Transcript().find("250 Message accepted") != std::string::npos; }},
        {"a wrong port, and send again",
         [&] {
             // Changed while the window stays open: the second press must read the port again and
             // fail, although the first one succeeded.
             EXPECT_TRUE(api::IniMgr()->WriteSetting("EMAIL", "PORT", std::to_string(unused)));
             // The next step looks for no text and just lets 500 ms pass from this moment, enough
             // for a refused local connection to be reported.
             pressed = Clock::now();
             return Press("EMAILSEND");
         }},
        {"the failure has come back", [&] { return Clock::now() - pressed > std::chrono::milliseconds(500); }},
        {"the window stays; close", [] { return EmailWindowShown() && Press("CLOSE"); }},
    });
    const std::string status = Send(Interactive());
    EXPECT_TRUE(script.Done());
    // The status starts with the failure of the second press; the success before it is not what
    // the caller gets.
    EXPECT_EQ(status.rfind(std::string(kFailed) + "Failed to connect", 0), 0u) << status;
    EXPECT_EQ(Servers().NewMessages("plain").size(), 1u);
}

TEST_F(EmailWindowTest, TheLibrarysOtherMessageBoxesShowOnTheDesktop) {
    Script script({
        {"answer",
         [] {
             QMessageBox* box = QuestionShown();
             if (!box) return false;
             EXPECT_EQ(box->windowTitle(), "Driver");
             EXPECT_EQ(box->text(), "first line\nsecond line");
             EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
             box->button(QMessageBox::Ok)->click();
             return true;
         }},
    });
    // Cancel is the default and the script clicks Ok, so an Ok result shows that the click was
    // passed back and not the default.
    MessageBox box{"Driver", {"first line", "second line"}, MessageIcon::Error,
                   {MessageButton::Ok, MessageButton::Cancel}, MessageButton::Cancel};
    EXPECT_EQ(platform::ShowMessage(box), MessageButton::Ok);
    EXPECT_TRUE(script.Done());

    // A handler set by the host answers in place of the desktop.
    SetMessageBoxHandler([](const MessageBox&) { return MessageButton::Cancel; });
    // The script has no steps left to answer a desktop box; Cancel, unlike the Ok before, can come
    // only from the handler.
    EXPECT_EQ(platform::ShowMessage(box), MessageButton::Cancel);
    EXPECT_EQ(QuestionShown(), nullptr);
    // Taken out again so that it does not answer the boxes of later tests.
    SetMessageBoxHandler(nullptr);
}

// The shared library as a host loads it: the backend installed during its
// loading still shows the window's question.
TEST_F(EmailWindowTest, TheLoadedLibrarysQuestionReachesTheDesktop) {
    SilentServer silent;
    Configure("plain", {{"PORT", std::to_string(silent.Port())}});
    api::ShutDown();  // the probe's library reads the INI file from here on
    const std::string command =
        std::string("env QT_QPA_PLATFORM=offscreen ") + TB_DESKTOP_PROBE + " > out.txt 2> err.txt";
    // The probe's error output goes to a file and is shown only when its exit code is not 0.
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile("err.txt");
    EXPECT_EQ(ReadFile("out.txt"),
              "box: Email Sending|The email is still being sent.\nAre you sure you want to quit?\n");
    // Gives this process its library back before the fixture takes the test down.
    api::StartUp();
}

}  // namespace
}  // namespace tallowbrindsey::testing
