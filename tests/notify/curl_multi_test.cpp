// libcurl's multi interface on the event loop, against the test server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "https_fixture.h"
#include "notify/curl_multi.h"

namespace tallowbrindsey {
namespace {

using testing::HttpsServer;

class CurlMultiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new HttpsServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(server_->Problem(), ""); }
    void TearDown() override {
        for (CURL* easy : easies_) curl_easy_cleanup(easy);
    }

    // An easy handle for a GET on a listener, the body kept in `body`.
    CURL* Easy(const std::string& listener, std::string& body) {
        notify::GlobalCurlInit();
        CURL* easy = curl_easy_init();
        easies_.push_back(easy);
        curl_easy_setopt(easy, CURLOPT_URL, ("https://" + server_->Host(listener) + "/api/0.2/?x=1").c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO, server_->CaFile().c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
            static_cast<std::string*>(out)->append(data, size * count);
            return size * count;
        });
        return easy;
    }

    static HttpsServer* server_;
    std::vector<CURL*> easies_;
};

HttpsServer* CurlMultiTest::server_ = nullptr;

TEST_F(CurlMultiTest, TwoTransfersAtOnce) {
    server_->Answer({{"mode", "trickle"}, {"pieces", 3}, {"delay", 0.1}, {"body", "answer"}});
    platform::EventLoop loop;
    notify::CurlMulti multi(loop);
    std::string first, second;
    std::vector<CURLcode> results;
    const auto done = [&](CURLcode result) {
        results.push_back(result);
        if (results.size() == 2) loop.Post({platform::EventKind::CloseWindow});
    };
    multi.Add(Easy("good", first), done);
    multi.Add(Easy("good", second), done);
    EXPECT_TRUE(multi.Busy());
    loop.Run([](const platform::Event& event) { return event.kind != platform::EventKind::CloseWindow; });
    EXPECT_EQ(results, (std::vector<CURLcode>{CURLE_OK, CURLE_OK}));
    EXPECT_EQ(first, "answer");
    EXPECT_EQ(second, "answer");
    EXPECT_FALSE(multi.Busy());
    EXPECT_EQ(server_->Requests().size(), 2u);
}

TEST_F(CurlMultiTest, LibcurlTimersRunOnTheLoop) {
    // Nothing ever arrives on the socket: only libcurl's timer can end this.
    platform::EventLoop loop;
    notify::CurlMulti multi(loop);
    std::string body;
    CURL* easy = Easy("mute", body);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 200L);
    CURLcode result = CURLE_OK;
    multi.Add(easy, [&](CURLcode code) {
        result = code;
        loop.Post({platform::EventKind::CloseWindow});
    });
    loop.Run([](const platform::Event& event) { return event.kind != platform::EventKind::CloseWindow; });
    EXPECT_EQ(result, CURLE_OPERATION_TIMEDOUT);
}

TEST_F(CurlMultiTest, RemovedOrDestroyedWhileRunning) {
    platform::EventLoop loop;
    std::string body;
    bool called = false;
    {
        auto multi = std::make_unique<notify::CurlMulti>(loop);
        CURL* removed = Easy("mute", body);
        multi->Add(removed, [&](CURLcode) { called = true; });
        loop.AddTimer(std::chrono::milliseconds(100), [&] {
            multi->Remove(removed);
            multi->Remove(removed);  // harmless twice
            EXPECT_FALSE(multi->Busy());
            // The same loop carries the next transfer, left running when the
            // multi goes.
            multi->Add(Easy("mute", body), [&](CURLcode) { called = true; });
            loop.AddTimer(std::chrono::milliseconds(100), [&] { loop.Post({platform::EventKind::CloseWindow}); });
        });
        loop.Run([](const platform::Event& event) { return event.kind != platform::EventKind::CloseWindow; });
    }
    EXPECT_FALSE(called);
    // The loop is free of the multi's sockets and timers: it goes on alone.
    bool ticked = false;
    loop.AddTimer(std::chrono::milliseconds(1), [&] {
        ticked = true;
        loop.Post({platform::EventKind::CloseWindow});
    });
    loop.Run([](const platform::Event& event) { return event.kind != platform::EventKind::CloseWindow; });
    EXPECT_TRUE(ticked);
}

}  // namespace
}  // namespace tallowbrindsey
