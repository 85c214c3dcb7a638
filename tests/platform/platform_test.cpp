// The smaller platform layers: trace, command line, command runner, dialogs,
// error manager, event loop and window base.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/command_line.h"
#include "platform/command_runner.h"
#include "platform/dialogs.h"
#include "platform/trace_internal.h"
#include "platform/window.h"
#include "tallowbrindsey/error_manager.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

TEST(Trace, LinesReachTheSinkOnlyWhileSet) {
    trace::Step("lost=", 1);
    auto sink = std::make_shared<CaptureTraceSink>();
    SetTraceSink(sink);
    {
        trace::Procedure procedure("Send");
        trace::Step("Records AddDataField=", 3);
    }
    SetTraceSink(nullptr);
    trace::Step("lost=", 2);
    EXPECT_EQ(sink->Lines(), (std::vector<std::string>{"> Send", "Records AddDataField=3", "< Send"}));
}

TEST(CommandLine, SwitchesIgnoreCaseAndPosition) {
    platform::SetArgumentsForTesting(std::vector<std::string>{"host", "x", "/NetAll", "/netnolog"});
    EXPECT_TRUE(platform::HasSwitch("/netall"));
    EXPECT_TRUE(platform::HasSwitch("/NETNOLOG"));
    EXPECT_FALSE(platform::HasSwitch("/neterrors"));
    EXPECT_FALSE(platform::HasSwitch("/net"));
    platform::SetArgumentsForTesting(std::vector<std::string>{"/netall"});
    EXPECT_FALSE(platform::HasSwitch("/netall")) << "the program name is no switch";
    platform::SetArgumentsForTesting(std::nullopt);
    EXPECT_FALSE(platform::ProcessArguments().empty());
}

TEST(CommandRunner, ExitStatusAndMissingProgram) {
    EXPECT_EQ(platform::RunCommand({"true"}), 0);
    EXPECT_EQ(platform::RunCommand({"sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(platform::RunCommand({"no-such-program-tb"}), -1);
    EXPECT_EQ(platform::RunCommand({}), -1);
    std::vector<std::string> seen;
    platform::SetCommandRunner([&](const std::vector<std::string>& argv) {
        seen = argv;
        return 5;
    });
    EXPECT_EQ(platform::RunCommand({"CMD.EXE", "/C", "x"}), 5);
    platform::SetCommandRunner(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"CMD.EXE", "/C", "x"}));
}

TEST(Dialogs, HeadlessBoxIsTracedAndAnsweredByTheHandler) {
    auto sink = std::make_shared<CaptureTraceSink>();
    SetTraceSink(sink);
    MessageBox box{"Title", {"one", "two"}, MessageIcon::Question,
                   {MessageButton::Yes, MessageButton::No}, MessageButton::No};
    EXPECT_EQ(platform::ShowMessage(box), MessageButton::No);
    SetMessageBoxHandler([](const MessageBox&) { return MessageButton::Yes; });
    EXPECT_EQ(platform::ShowMessage(box), MessageButton::Yes);
    SetMessageBoxHandler(nullptr);
    SetTraceSink(nullptr);
    EXPECT_EQ(sink->Lines(), (std::vector<std::string>{"MessageBox=Title|one|two", "MessageBox=Title|one|two"}));
}

TEST(ErrorManager, NamesAddAndRemove) {
    ErrorManager errors;
    errors.RegisterProcedureName("Send", true);
    errors.RegisterProcedureName("SendSMSSpooler", true);
    errors.RegisterProcedureName("Send", false);
    errors.RegisterProcedureName("Nope", false);
    EXPECT_EQ(errors.ProcedureNames(), std::vector<std::string>{"SendSMSSpooler"});
}

TEST(EventLoop, PostedEventsFdsAndTimers) {
    platform::EventLoop loop;
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    std::vector<std::string> seen;
    loop.WatchFd(sv[0], POLLIN, [&](int fd, short) {
        char c;
        ASSERT_EQ(::read(fd, &c, 1), 1);
        seen.push_back(std::string("fd:") + c);
        loop.UnwatchFd(fd);
        loop.AddTimer(std::chrono::milliseconds(5), [&] {
            seen.push_back("timer");
            loop.Post({platform::EventKind::CloseWindow, 0});
        });
    });
    const int cancelled = loop.AddTimer(std::chrono::milliseconds(1), [&] { seen.push_back("cancelled"); });
    loop.CancelTimer(cancelled);
    std::thread writer([&] { ASSERT_EQ(::write(sv[1], "x", 1), 1); });
    loop.Post({platform::EventKind::User, 7});
    loop.Run([&](const platform::Event& event) {
        seen.push_back("event:" + std::to_string(static_cast<int>(event.kind)) + ":" + std::to_string(event.id));
        return event.kind != platform::EventKind::CloseWindow;
    });
    writer.join();
    ::close(sv[0]);
    ::close(sv[1]);
    EXPECT_EQ(seen, (std::vector<std::string>{"event:4:7", "fd:x", "timer", "event:1:0"}));
}

class ProbeWindow : public platform::WindowBase {
public:
    ProbeWindow() : WindowBase("QuickWindow", "Probe") {}
    std::vector<std::string> log;

protected:
    bool Init() override {
        WindowBase::Init();
        log.push_back("init");
        Post(platform::EventKind::Accepted, 1);
        return true;
    }
    void TakeAccepted(const platform::Event& event) override {
        log.push_back("accepted:" + std::to_string(event.id));
        Post(platform::EventKind::CloseDown);
    }
    bool Kill() override {
        log.push_back("kill");
        return WindowBase::Kill();
    }
};

TEST(WindowBase, InitLoopAndKillInOrder) {
    ProbeWindow window;
    EXPECT_EQ(window.Run(), platform::Response::Cancelled);
    EXPECT_EQ(window.log, (std::vector<std::string>{"init", "accepted:1", "kill"}));
    EXPECT_FALSE(window.Opened());
}

}  // namespace
}  // namespace tallowbrindsey
