// Exchanges without a printer answer (no driver object, Kill at any moment,
// a driver that throws) through Send and through the named operations: the
// failure form, never an answer a host reads as accepted, and nothing left
// behind for a later Kill or exchange.
#include <gmock/gmock.h>

#include <algorithm>
#include <future>
#include <new>
#include <thread>

#include "api/library.h"
#include "commands/layer_state.h"
#include "driver/exchange.h"
#include "platform/command_runner.h"
#include "platform/end_session.h"
#include "tallowbrindsey/tallowbrindsey.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FailuresTest : public testing::PrinterTest {
protected:
    std::size_t Count(const std::string& line) const {
        const auto lines = TraceLines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    ScriptedDriver script;
};

// How the failing exchange is reached.
enum class Through { kSend, kPayment, kClosing };

struct Case {
    const char* what;
    ScriptedAnswer answer;
    const char* error;
    bool factory_throws = false;  // out of memory while the object is created
};

const Case kCases[] = {
    {"no driver object", {.create_fails = true}, driver::kNoDriverObject},
    {"Kill before the object exists", {.kill_at = {"create"}}, driver::kCancelledByKill},
    {"Kill twice", {.kill_at = {"create", "create"}}, driver::kCancelledByKill},
    {"Kill while sending", {.kill_at = {"SendCommandComplete"}}, driver::kCancelledByKill},
    {"Kill during the busy wait", {.states = {"2", "2", "2"}, .kill_at = {"State"}}, driver::kCancelledByKill},
    {"Kill while the answer is read",
     {.extra_fields_count = "2", .extra_fields = {"a", "b"}, .kill_at = {"GetExtraField"}},
     driver::kCancelledByKill},
    {"OpenPort throws", {.throw_at = "OpenPort"}, driver::kExchangeFailed},
    {"SendCommandComplete throws", {.throw_at = "SendCommandComplete"}, driver::kExchangeFailed},
    {"GetExtraField throws", {.extra_fields_count = "1", .throw_at = "GetExtraField"}, driver::kExchangeFailed},
    {"bad_alloc while created", {}, driver::kExchangeFailed, true},
};

TEST_F(FailuresTest, NoPrinterAnswerGivesTheFailureFormAndLeavesNothingBehind) {
    // A wait that did not end at once would hold the test.
    SetBusyWait({std::chrono::hours{1}, 600});
    for (const auto& c : kCases) {
        for (const Through through : {Through::kSend, Through::kPayment, Through::kClosing}) {
            SCOPED_TRACE(std::string(c.what) + " through " + std::to_string(static_cast<int>(through)));
            script.Queue({.fiscal_status = "600", .return_code = "0"});  // a good answer before the failure
            StringTheory good("0001");
            Send(1, good);
            ASSERT_EQ(GetExtraField(0), "0");

            DriverFactory previous;
            if (c.factory_throws)
                previous = RegisterDriverFactory(kFiscalDriverProgId, []() -> std::unique_ptr<FiscalDriver> {
                    throw std::bad_alloc();
                });
            else
                script.Queue(c.answer);
            ClearTrace();
            std::string answer_text;
            commands::State().current_document_type = 83;
            if (through == Through::kSend) {
                StringTheory command("0A05|0000");
                Send(1, command);
            } else {
                answer_text = SendComando(through == Through::kPayment ? "ImprimirPago" : "CerrarDocumento",
                                          Record(Layout{}));
            }
            if (c.factory_throws) RegisterDriverFactory(kFiscalDriverProgId, previous);

            EXPECT_THAT(LastAnswerList(), ElementsAre(c.error, "", "", ""));
            if (through != Through::kSend) {
                EXPECT_EQ(answer_text, std::string("1,") + c.error + "|2,|3,|4,");
            }
            EXPECT_EQ(GetExtraField(0), "") << "no return code";
            EXPECT_EQ(StatusFiscal(), "");
            EXPECT_EQ(PrinterFiscal(), "");
            EXPECT_EQ(GetExtraField(-3), c.error);
            EXPECT_LE(Count("impresora ocupada"), 1u) << "the wait does not go on after a Kill";
            if (c.answer.throw_at == "SendCommandComplete" || c.answer.throw_at == "GetExtraField") {
                EXPECT_EQ(script.Calls().back(), "ClosePort()") << "the port is closed all the same";
            }

            // What the window registered went with it.
            EXPECT_THAT(api::ErrorMgr()->ProcedureNames(), IsEmpty());
            EXPECT_EQ(platform::WindowsRegisteredForEndSession(), 0);
            const auto calls = script.Calls().size();
            Kill();
            EXPECT_EQ(script.Calls().size(), calls) << "Kill finds no window";
            EXPECT_EQ(GetExtraField(-3), c.error) << "and changes no answer";
            script.Queue({.fiscal_status = "255"});
            StringTheory next("0001");
            Send(1, next);
            EXPECT_THAT(LastAnswerList(), ElementsAre("0", "FF", "0", "0")) << "the next exchange is whole";
        }
    }
}

TEST_F(FailuresTest, NothingReachesTheDriverAfterAKill) {
    script.Queue({.states = {"2", "2"}, .extra_fields_count = "1", .kill_at = {"State"}});
    StringTheory command("0001");
    Send(1, command);
    const auto calls = script.Calls();
    const auto release = std::find(calls.begin(), calls.end(), "release");
    ASSERT_NE(release, calls.end());
    EXPECT_EQ(std::count(release, calls.end(), "State"), 0);
    EXPECT_EQ(std::count(release, calls.end(), "ClosePort()"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "object test 1"), 1) << "no second creation";
}

TEST_F(FailuresTest, KillBeforeCreationAsksForNoRegistration) {
    int commands = 0;
    platform::SetCommandRunner([&](const std::vector<std::string>&) { return ++commands, 0; });
    bool boxed = false;
    SetMessageBoxHandler([&](const MessageBox&) {
        boxed = true;
        return MessageButton::Ok;
    });
    script.Queue({.kill_at = {"create"}});
    StringTheory command("0001");
    Send(1, command);
    EXPECT_EQ(commands, 0);
    EXPECT_FALSE(boxed);
    const auto calls = script.Calls();
    EXPECT_THAT(calls, ::testing::Contains("object test 0")) << "the object made during the Kill was let go";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "create EpsonFiscalDriver.EpsonFiscalDriver"), 1);
    EXPECT_EQ(GetExtraField(-3), driver::kCancelledByKill);
}

// Kill from another thread while the object is being created: the object
// is let go as soon as it exists, and nothing reaches it.
TEST_F(FailuresTest, KillFromAnotherThreadWhileTheObjectIsCreated) {
    std::promise<void> creating;
    std::promise<void> killed;
    auto killed_future = killed.get_future().share();
    const auto previous = RegisterDriverFactory(kFiscalDriverProgId, [&]() -> std::unique_ptr<FiscalDriver> {
        creating.set_value();
        killed_future.wait();
        return SimulatedPrinter::Factory()();
    });
    std::thread killer([&] {
        creating.get_future().wait();
        Kill();
        killed.set_value();
    });
    StringTheory command("0001");
    Send(1, command);
    killer.join();
    RegisterDriverFactory(kFiscalDriverProgId, previous);
    EXPECT_THAT(LastAnswerList(), ElementsAre(driver::kCancelledByKill, "", "", ""));
    EXPECT_THAT(api::ErrorMgr()->ProcedureNames(), IsEmpty());
}

// A host manager that throws while the window closes: the exchange's answer
// stands and nothing stays registered.
TEST_F(FailuresTest, ThrowingHostManagersFailNoExchange) {
    struct ThrowingIni final : IniManager {
        ThrowingIni() : IniManager("./host.ini") {}
        bool SaveWindowState(const std::string&, const WindowState&) override { throw std::runtime_error("disk"); }
        std::optional<WindowState> RestoreWindowState(const std::string&) const override {
            throw std::runtime_error("disk");
        }
    };
    ThrowingIni ini;
    ErrorManager errors;
    TallowbrindseyInit(&errors, &ini);
    script.Queue({.fiscal_status = "255"});
    StringTheory command("0001");
    Send(1, command);
    EXPECT_THAT(LastAnswerList(), ElementsAre("0", "FF", "0", "0"));
    EXPECT_THAT(errors.ProcedureNames(), IsEmpty());
    EXPECT_EQ(platform::WindowsRegisteredForEndSession(), 0);
}

}  // namespace
}  // namespace tallowbrindsey
