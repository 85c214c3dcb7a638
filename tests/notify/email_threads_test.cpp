// The e-mail sender called from several threads at once.
#include <thread>

#include "email_fixture.h"

namespace tallowbrindsey::testing {
namespace {

TEST_F(EmailTest, SendsFromSeveralThreadsAtOnce) {
    Configure("starttls");
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of results, which has its full size before the first
    // thread starts, so no lock is needed. i is captured by value because the loop goes on
    // changing it while the threads run.
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] {
            EmailRequest request = Basic();
            request.to_address = "buyer" + std::to_string(i) + "@example.test";
            results[i] = Send(request);
        });
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result, Padded(kSuccess));
    EXPECT_EQ(Servers().NewMessages("starttls").size(), results.size());
}

}  // namespace
}  // namespace tallowbrindsey::testing
