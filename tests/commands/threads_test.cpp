// SendComando from several threads at once: each call is whole.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "scc_fixture.h"

namespace tallowbrindsey {
namespace {

class SccThreadsTest : public testing::SccTest {};

TEST_F(SccThreadsTest, CallsFromSeveralThreadsAreHeldApart) {
    constexpr int kThreads = 4;
    constexpr int kCalls = 10;
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Record port(Layout{{"PORT", field::U8()}, {"BAUD", field::I32()}});
            port.Set("PORT", std::to_string(t + 1));
            port.Set("BAUD", "9600");
            const Record none(Layout{});
            for (int i = 0; i < kCalls; ++i) {
                SendComando("SetPort", port);
                if (SendComando("ObtenerEstado", none).rfind("1,0|2,0|3,0|4,0", 0) != 0) ++bad;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(Sent().size(), static_cast<std::size_t>(kThreads * kCalls));
}

}  // namespace
}  // namespace tallowbrindsey
