// Exchanges and Kill from several threads: held apart, race-free.
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "api/library.h"
#include "driver/exchange.h"
#include "platform/event_loop.h"
#include "tallowbrindsey/tallowbrindsey.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

class ThreadsTest : public testing::PrinterTest {
protected:
    static void Exchange(const std::string& text) {
        StringTheory command(text);
        Send(1, command);
    }
};

TEST_F(ThreadsTest, KillFromAnotherThreadEndsTheBusyWait) {
    // Busy for far longer than the test may run.
    SetBusyWait({std::chrono::milliseconds{50}, 100000});
    ScriptedDriver script;
    script.Queue({.states = std::vector<std::string>(1000, "2"), .fiscal_status = "255",
                  .extra_fields_count = "1", .extra_fields = {"x"}});
    auto exchange = std::async(std::launch::async, [] { Exchange("0001|0000"); });
    // Kill once the printer has reported busy.
    for (;;) {
        const auto calls = script.Calls();
        if (std::count(calls.begin(), calls.end(), "State") >= 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    const auto started = std::chrono::steady_clock::now();
    Kill();
    ASSERT_EQ(exchange.wait_for(std::chrono::seconds{10}), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds{2}) << "the pause was cut short";

    const auto calls = script.Calls();
    const auto release = std::find(calls.begin(), calls.end(), "release");
    ASSERT_NE(release, calls.end());
    EXPECT_TRUE(std::none_of(release + 1, calls.end(), [](const std::string& c) { return c == "State"; }))
        << "nothing reaches the driver after its release";
    // The answer is the failure form, never the printer's status read
    // before the release.
    const auto answer = driver::AnswerList();
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->size(), 4u);
    EXPECT_EQ((*answer)[0].respuesta, driver::kCancelledByKill);
    EXPECT_EQ((*answer)[1].respuesta, "");
    EXPECT_TRUE(api::ErrorMgr()->ProcedureNames().empty());
}

TEST_F(ThreadsTest, KillFromAnotherThreadAfterTheExchangeChangesNothing) {
    ScriptedDriver script;
    script.Queue({.fiscal_status = "255"});
    Exchange("0001");
    const auto calls = script.Calls().size();
    std::thread([] { Kill(); }).join();
    EXPECT_EQ(StatusFiscal(), "FF");
    EXPECT_EQ(script.Calls().size(), calls);
}

TEST_F(ThreadsTest, ExchangesFromSeveralThreadsDoNotOverlap) {
    SimulatedPrinter::SetBusyPolls(2);
    SetBusyWait({std::chrono::milliseconds{1}, 600});
    constexpr int kThreads = 4;
    constexpr int kExchanges = 15;
    std::atomic<bool> stop{false};
    // Kill and the readers keep coming from other threads meanwhile.
    std::thread killer([&] {
        while (!stop) {
            Kill();
            GetExtraField(1);
            StatusFiscal();
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([] {
            for (int i = 0; i < kExchanges; ++i) Exchange("0001|0000");
        });
    for (auto& s : senders) s.join();
    stop = true;
    killer.join();

    // Entry and exit lines of Send alternate: one exchange at a time.
    int depth = 0;
    int exchanges = 0;
    for (const auto& line : TraceLines()) {
        if (line == "> Send") {
            EXPECT_EQ(depth, 0) << "an exchange started inside another";
            ++depth;
            ++exchanges;
        } else if (line == "< Send") {
            --depth;
        }
    }
    EXPECT_EQ(exchanges, kThreads * kExchanges);
    EXPECT_EQ(depth, 0);
    EXPECT_TRUE(api::ErrorMgr()->ProcedureNames().empty());
    EXPECT_GE(driver::AnswerList()->size(), 4u);
}

// Kill posts to the exchange's loop from another thread; so do network
// clients. An event posted while the loop waits must wake it, whether the
// loop has waited before or not.
TEST(EventLoopThreads, EventPostedWhileTheLoopWaitsWakesIt) {
    for (int round = 0; round < 50; ++round) {
        platform::EventLoop loop;
        std::atomic<int> handled{0};
        std::thread poster([&] {
            if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds{1});
            loop.Post({platform::EventKind::CloseWindow, 0});
        });
        const auto started = std::chrono::steady_clock::now();
        loop.Run([&](const platform::Event& event) {
            ++handled;
            return event.kind != platform::EventKind::CloseWindow;
        });
        poster.join();
        EXPECT_EQ(handled, 1);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds{5});
    }
}

}  // namespace
}  // namespace tallowbrindsey
