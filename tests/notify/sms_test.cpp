// The SMS sender: its request, URL and answer parts, then whole calls
// against a real HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "api/library.h"
#include "https_fixture.h"
#include "notify/sms.h"
#include "platform/command_runner.h"
#include "platform/end_session.h"
#include "platform/window.h"
#include "tallowbrindsey/string_theory.h"
#include "tallowbrindsey/notify_sms.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

using notify::SmsValues;
using testing::HttpsServer;
using testing::ReadFile;
using testing::WriteFile;

// Cuts text that is too long and fills up short text with blanks, so the result has exactly the
// given width. With the default width it makes one leading field of a request record.
std::string Pad(std::string_view text, std::size_t width = kSmsFieldWidth) {
    std::string padded(text.substr(0, width));
    padded.resize(width, ' ');
    return padded;
}

// ---- the parts --------------------------------------------------------------

TEST(SmsRequest, FieldsByOffset) {
    struct Case {
        const char* what;
        std::string request;
        SmsValues expected;
    };
    const std::string alias25 = "abcdefghijklmnopqrstuvwxy";
    // Blanks at the end of a field go and those in front stay: "  hi  " becomes "  hi". The alias
    // is cut to 20 characters before its blanks are trimmed, which is why the row with "cd" at the
    // far end gives just "ab".
    const Case cases[] = {
        {"whole record", MakeSmsRequest("key", "alias", "12345", "hello world"),
         {"key", "alias", "12345", "hello world"}},
        {"leading blanks kept", MakeSmsRequest("  key", " alias", " 1", "  hi  "), {"  key", " alias", " 1", "  hi"}},
        {"alias of 25 sends 20", MakeSmsRequest("k", alias25, "1", "m"), {"k", alias25.substr(0, 20), "1", "m"}},
        {"alias of 20 then blanks", MakeSmsRequest("k", "abcdefghijklmnopqrst", "1", "m"),
         {"k", "abcdefghijklmnopqrst", "1", "m"}},
        {"blanks inside the first 20 of the alias", MakeSmsRequest("k", "ab                     cd", "1", "m"),
         {"k", "ab", "1", "m"}},
        {"short text reads as blanks", Pad("key") + Pad("al") + "555", {"key", "al", "555", ""}},
        {"text ends inside the alias", Pad("key") + "al", {"key", "al", "", ""}},
        {"empty text", "", {"", "", "", ""}},
        {"longer text: the rest is ignored", MakeSmsRequest("k", "a", "1", "m") + "tail", {"k", "a", "1", "m"}},
    };
    for (const auto& c : cases) {
        // A text shorter than the record reads as if filled with blanks, so even an empty one
        // gives four empty fields instead of an error.
        const SmsValues got = notify::ReadSmsRequest(c.request);
        EXPECT_EQ(got.api_key, c.expected.api_key) << c.what;
        EXPECT_EQ(got.alias, c.expected.alias) << c.what;
        EXPECT_EQ(got.phone, c.expected.phone) << c.what;
        EXPECT_EQ(got.message, c.expected.message) << c.what;
    }
    // A message of 300 characters does not lengthen the record; its size is fixed.
    EXPECT_EQ(MakeSmsRequest("k", "a", "p", std::string(300, 'm')).size(), kSmsRequestSize);
}

TEST(SmsUrl, PercentEncodingKeepsOnlyUnreserved) {
    EXPECT_EQ(notify::PercentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(notify::PercentEncode(" &=+#%/?"), "%20%26%3D%2B%23%25%2F%3F");
    // Encoding works byte by byte without regard to any character set: the two single bytes and
    // the two-byte UTF-8 sequence are treated alike.
    EXPECT_EQ(notify::PercentEncode("\xE1\xF1\xC3\xA9"), "%E1%F1%C3%A9") << "bytes as passed, upper-case hex";
    // The length of 3 is given explicitly because a view made from the bare literal would stop at
    // the zero byte.
    EXPECT_EQ(notify::PercentEncode(std::string_view("a\0b", 3)), "a%00b");
    EXPECT_EQ(notify::PercentEncode(""), "");
}

TEST(SmsUrl, KeysInOrderAndNeverCut) {
    const std::string message(255, 'x');
    // The values are listed as key, alias, phone and message, while the URL puts the alias before
    // the key. An empty phone still yields "num=", and all 255 characters of the message arrive.
    EXPECT_EQ(notify::ComposeSmsUrl("sms.example.com", {"K 1", "my alias", "", message}),
              "https://sms.example.com/api/0.2/?alias=my%20alias&apikey=K%201&cmd=enviar&num=&msj=" + message);
}

TEST(SmsAnswer, DelimiterSearches) {
    struct Case {
        const char* what;
        std::string page;
        std::string expected;
    };
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n";
    // The rows show a text search and not JSON parsing. A code counts only when the message member
    // follows it, and a message only when another member follows that: {"code":200,"message":"OK"}
    // loses its OK. What is not found leaves its label with nothing behind it, so every page gives
    // a result of the same form.
    const Case cases[] = {
        {"provider layout", head + R"({"code":200,"message":"OK","id":7})", "code:200|message:OK"},
        {"code 0", R"({"code":0,"message":"OK","x":1})", "code:0|message:OK"},
        {"message is the last member", R"({"code":200,"message":"OK"})", "code:200|message:"},
        {"no code delimiter", R"({"status":200,"message":"Sent","x":1})", "code:|message:Sent"},
        {"Code is not code", R"({"Code":200,"message":"OK","x":1})", "code:|message:OK"},
        {"code without the message after it", R"({"code":200,"text":"OK"})", "code:|message:"},
        {"an error page", head + "<html><body>Bad gateway</body></html>", "code:|message:"},
        {"empty page", "", "code:|message:"},
        {"first occurrences win", R"({"code":1,"message":"a","code":2,"message":"b","z":0})",
         "code:1|message:a"},
        {"blanks kept as found", R"({"code": 201 ,"message":" spaced ","x":1})", "code: 201 |message: spaced "},
    };
    for (const auto& c : cases) EXPECT_EQ(notify::SmsAnswer(c.page), c.expected) << c.what;
}

TEST(SmsSettings, HostCheckAndTimeouts) {
    // Accepted are names, IPv4 addresses and IPv6 addresses in brackets, with or without a port.
    for (const char* host : {"sms.example.com", "127.0.0.1:8443", "[::1]:443", "a-b.c", "localhost"})
        EXPECT_TRUE(notify::IsPlainHost(host)) << host;
    for (const char* host : {"", "a b", "evil.com/x", "evil.com?x", "user@evil.com", "evil.com#", ":443",
                             "host:", "host:123456", "host:12a", "[::1", "[]", "h\r\nX: y"})
        EXPECT_FALSE(notify::IsPlainHost(host)) << host;
}

class SmsSettingsTest : public testing::LibraryTest {};

TEST_F(SmsSettingsTest, ShorterTimeoutsOnly) {
    using Ms = std::chrono::milliseconds;
    // Read before anything is set, so these are the defaults: no host, and 12, 20 and 60 s.
    auto settings = notify::ReadSmsSettings(api::IniMgr());
    EXPECT_EQ(settings.host, "");
    EXPECT_EQ(settings.connect_timeout, Ms(12'000));
    EXPECT_EQ(settings.inactive_timeout, Ms(20'000));
    EXPECT_EQ(settings.total_timeout, Ms(60'000));
    auto* ini = api::IniMgr();
    // The blanks around the host are there to be trimmed.
    ini->WriteSetting("SMS", "HOST", " sms.example.com ");
    ini->WriteSetting("SMS", "CAFILE", "/x/ca.pem");
    // One value per rule: 250 is below the default of 12000 and is taken, 99999 is above 20000 and
    // is not, and "5s" is refused as a whole instead of being read as 5.
    ini->WriteSetting("SMS", "CONNECTTIMEOUT", "250");
    ini->WriteSetting("SMS", "IDLETIMEOUT", "99999");
    ini->WriteSetting("SMS", "WAITLIMIT", "5s");
    settings = notify::ReadSmsSettings(ini);
    EXPECT_EQ(settings.host, "sms.example.com");
    EXPECT_EQ(settings.extra_ca_file, "/x/ca.pem");
    EXPECT_EQ(settings.connect_timeout, Ms(250));
    EXPECT_EQ(settings.inactive_timeout, Ms(20'000)) << "longer than the default";
    EXPECT_EQ(settings.total_timeout, Ms(60'000)) << "not a number";
    // A negative number falls back to the default of 12 s, not to the 250 read before.
    ini->WriteSetting("SMS", "CONNECTTIMEOUT", "-5");
    EXPECT_EQ(notify::ReadSmsSettings(ini).connect_timeout, Ms(12'000));
}

// ---- whole calls ------------------------------------------------------------

class SmsCallTest : public testing::LibraryTest {
protected:
    // One server for the whole suite, since each start runs openssl several times and launches a
    // process. The derived thread suite inherits these two functions and gets a server of its own
    // in the same pointer.
    static void SetUpTestSuite() { server_ = new HttpsServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // The base class comes first because Set() needs the library's INI manager. If the server did
    // not start, the ASSERT stops here with its problem text and the test body is not run.
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_EQ(server_->Problem(), "");
        Set("HOST", server_->Host("good"));
        Set("CAFILE", server_->CaFile().string());
    }

    static void Set(const char* key, const std::string& value) { api::IniMgr()->WriteSetting("SMS", key, value); }
    // The script stays in force for all later calls until another one is written.
    static void Answer(const std::string& body) { server_->Answer({{"body", body}}); }
    // Makes one whole call through the public function. The arguments run message, alias, phone,
    // key, so that tests can leave out the later ones; MakeSmsRequest takes them in the opposite
    // order. The status always has its full width, which is why many tests pass it through Clip().
    static std::string Send(std::string_view message = "hello", std::string_view alias = "alias",
                            std::string_view phone = "5491100000000", std::string_view key = "KEY") {
        const std::string status = SendSMSSpooler(MakeSmsRequest(key, alias, phone, message));
        EXPECT_EQ(status.size(), kSmsStatusWidth);
        return status;
    }
    // front() needs no check, as Requests() returns no request without lines.
    static std::string LastRequestLine() {
        const auto requests = server_->Requests();
        return requests.empty() ? std::string{} : requests.back().front();
    }
    static std::string Log() { return ReadFile("LogSMS.txt"); }

    static HttpsServer* server_;
};

HttpsServer* SmsCallTest::server_ = nullptr;

// The CA store is kept for the process, yet a CA file changed between two
// calls is read again: a CA taken out of it is no longer trusted.
TEST_F(SmsCallTest, ACaFileChangedBetweenTwoCallsIsReadAgain) {
    ASSERT_EQ(std::system("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=Other -days 2 "
                          "-keyout other.key -out other.pem 2>/dev/null"), 0);
    Answer(R"({"code":200,"message":"OK","x":1})");
    const std::string test_ca = ReadFile(server_->CaFile());
    WriteFile("ca.pem", test_ca);
    Set("CAFILE", "ca.pem");
    // The same path is used throughout while its content changes: the test CA, then only a foreign
    // CA, then both. The middle step must fail even though the step before it was trusted.
    const std::pair<std::string, std::string> steps[] = {
        {test_ca, "code:200|message:OK"},
        {ReadFile("other.pem"), "SSL certificate problem"},  // the test CA taken out
        {test_ca + ReadFile("other.pem"), "code:200|message:OK"},
    };
    for (const auto& [content, expected] : steps) {
        SCOPED_TRACE(expected);
        WriteFile("ca.pem", content);
        // The first call follows the change and the second finds the file unchanged; both must
        // agree. The Send() in the message runs only when the check has failed.
        for (int call = 0; call < 2; ++call) EXPECT_EQ(Send().rfind(expected, 0), 0u) << Send();
    }
}

TEST_F(SmsCallTest, AnswersGiveCodeAndMessage) {
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {"provider layout", R"({"code":200,"message":"OK","credits":41})", "code:200|message:OK"},
        {"code 0", R"({"code":0,"message":"OK","credits":0})", "code:0|message:OK"},
        {"message last", R"({"code":200,"message":"OK"})", "code:200|message:"},
        {"no code delimiter", R"({"result":200,"message":"OK","x":1})", "code:|message:OK"},
        {"Code is not found", R"({"Code":200,"message":"OK","x":1})", "code:|message:OK"},
        {"another layout", R"({"error":"unknown alias"})", "code:|message:"},
    };
    for (const auto& c : cases) {
        Answer(c.body);
        // The returned status is filled with blanks to its full width, while the log holds the
        // bare text; the same expected string serves for both.
        EXPECT_EQ(Send(), Pad(c.expected, kSmsStatusWidth)) << c.what;
        EXPECT_EQ(Log(), c.expected) << c.what << ": the whole file, no line end";
    }
}

TEST_F(SmsCallTest, StatusOfTheServerIsNotExamined) {
    // A 500 with a readable body gives the code and message of that body, not an error text.
    server_->Answer({{"status", 500}, {"body", R"({"code":500,"message":"down","x":1})"}});
    EXPECT_EQ(Clip(Send()), "code:500|message:down");
}

TEST_F(SmsCallTest, LongAnswerIsCutInTheResultOnly) {
    const std::string message(300, 'm');
    Answer(R"({"code":200,"message":")" + message + R"(","x":1})");
    // 17 characters of labels and code plus 300 of message make 317. The log keeps them all, and
    // the result is their beginning, cut at the status width.
    const std::string whole = "code:200|message:" + message;
    EXPECT_EQ(Send(), whole.substr(0, kSmsStatusWidth));
    EXPECT_EQ(Log(), whole);
}

TEST_F(SmsCallTest, NextAnswerReplacesTheFile) {
    Answer(R"({"code":200,"message":"first message","x":1})");
    Send();
    // Shorter than the first answer on purpose: if the file were overwritten without being
    // emptied, the tail of "first message" would still be there.
    Answer(R"({"code":201,"message":"2nd","x":1})");
    Send();
    EXPECT_EQ(Log(), "code:201|message:2nd");
}

TEST_F(SmsCallTest, RedirectIsFollowed) {
    server_->Answer({{"redirect", "/moved/"}, {"body", R"({"code":200,"message":"moved","x":1})"}});
    EXPECT_EQ(Clip(Send("hi", "al", "1", "K")), "code:200|message:moved");
    const auto requests = server_->Requests();
    // One call, two requests: the second goes to the new path with the query unchanged, and only
    // the final answer reaches the result and the log.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0][0], "GET /api/0.2/?alias=al&apikey=K&cmd=enviar&num=1&msj=hi HTTP/1.1");
    EXPECT_EQ(requests[1][0], "GET /moved/?alias=al&apikey=K&cmd=enviar&num=1&msj=hi HTTP/1.1");
    EXPECT_EQ(Log(), "code:200|message:moved");
}

TEST_F(SmsCallTest, RequestLineAndHeaders) {
    Answer(R"({"code":200,"message":"OK","x":1})");
    // Each field holds characters that have a meaning in a query. Unencoded, the key "k&y=1" would
    // end at the & and start a parameter y; it has to travel as k%26y%3D1.
    Send("a b&c=d+e#f%g\xE1\xF1", "my alias", "+54 9 11", "k&y=1");
    const auto requests = server_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0][0],
              "GET /api/0.2/?alias=my%20alias&apikey=k%26y%3D1&cmd=enviar&num=%2B54%209%2011"
              "&msj=a%20b%26c%3Dd%2Be%23f%25g%E1%F1 HTTP/1.1");
    // Element 0 is the request line. Comparing the rest as a whole also fails on an additional
    // header or a different order.
    const std::vector<std::string> headers(requests[0].begin() + 1, requests[0].end());
    EXPECT_EQ(headers, (std::vector<std::string>{"Host: " + server_->Host("good"), "User-Agent: Tallowbrindsey",
                                                 "Accept: */*", "Connection: Close",
                                                 "Content-Type: application/x-www-form-urlencoded; charset=UTF-8"}));
}

TEST_F(SmsCallTest, NoProxyWhateverTheEnvironmentSays) {
    // Nothing answers at this address, so the call can succeed only if it ignores all three
    // variables.
    testing::RefusingPort proxy;
    const std::string address = "http://127.0.0.1:" + std::to_string(proxy.Port());
    ::setenv("https_proxy", address.c_str(), 1);
    ::setenv("HTTPS_PROXY", address.c_str(), 1);
    ::setenv("all_proxy", address.c_str(), 1);
    Answer(R"({"code":200,"message":"direct","x":1})");
    // The result is kept and the variables are removed before it is checked, so later tests do not
    // see them.
    const std::string status = Clip(Send());
    ::unsetenv("https_proxy");
    ::unsetenv("HTTPS_PROXY");
    ::unsetenv("all_proxy");
    EXPECT_EQ(status, "code:200|message:direct");
}

TEST_F(SmsCallTest, AliasAndBlankFieldsOnTheWire) {
    struct Case {
        const char* what;
        std::string alias;
        std::string phone;
        std::string expected;  // the query as sent
    };
    // An alias of 25 is sent as its first 20, leading blanks go out as %20, and a blank phone
    // keeps its parameter with an empty value.
    const Case cases[] = {
        {"alias of 25", "abcdefghijklmnopqrstuvwxy", "1", "alias=abcdefghijklmnopqrst&apikey=K&cmd=enviar&num=1&msj=m"},
        {"alias of 20 and blanks", "abcdefghijklmnopqrst     ", "1",
         "alias=abcdefghijklmnopqrst&apikey=K&cmd=enviar&num=1&msj=m"},
        {"leading blanks", "  ab", "1", "alias=%20%20ab&apikey=K&cmd=enviar&num=1&msj=m"},
        {"blank phone", "ab", "", "alias=ab&apikey=K&cmd=enviar&num=&msj=m"},
    };
    Answer(R"({"code":200,"message":"OK","x":1})");
    for (const auto& c : cases) {
        Send("m", c.alias, c.phone, "K");
        // Requests pile up over the rows, so only the newest one is compared.
        EXPECT_EQ(LastRequestLine(), "GET /api/0.2/?" + c.expected + " HTTP/1.1") << c.what;
    }
}

TEST_F(SmsCallTest, FailuresGiveTheErrorTextAndKeepTheFile) {
    // Held for the whole loop, so that no other program can start listening on the port in the
    // meantime.
    testing::RefusingPort refusing;
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> settings;
        nlohmann::json script;
        std::string expected_part;
    };
    // In the wait limit row the pieces come 0.2 s apart, so no single pause is long, but four of
    // them take more than the 400 ms allowed in all. The page that is too large exceeds kMaxPage
    // by one byte, before its headers are even counted.
    const Case cases[] = {
        {"certificate for another host name", {{"HOST", server_->Host("other")}}, {}, "subject name"},
        {"certificate from an untrusted CA", {{"HOST", server_->Host("untrusted")}}, {}, "SSL certificate problem"},
        {"test CA not added", {{"CAFILE", ""}}, {}, "SSL certificate problem"},
        {"CA file missing", {{"CAFILE", "no-such-ca.pem"}}, {}, "Cannot read the CA file no-such-ca.pem"},
        {"nothing listens", {{"HOST", "127.0.0.1:" + std::to_string(refusing.Port())}}, {}, "connect"},
        {"silent after the request", {{"IDLETIMEOUT", "300"}}, {{"mode", "silent"}}, "nothing received for 300 ms"},
        {"silent in the middle of the body", {{"IDLETIMEOUT", "300"}},
         {{"mode", "stall"}, {"body", R"({"code":200,"message":"OK","x":1})"}}, "nothing received for 300 ms"},
        {"no TLS handshake", {{"HOST", server_->Host("mute")}, {"CONNECTTIMEOUT", "300"}}, {}, "SSL connection timeout"},
        {"slower than the wait limit", {{"WAITLIMIT", "400"}},
         {{"mode", "trickle"}, {"pieces", 4}, {"delay", 0.2}, {"body", R"({"code":200,"message":"OK","x":1})"}},
         "no answer within 400 ms"},
        {"redirect to plain HTTP", {}, {{"redirect", "http://127.0.0.1:9/api/0.2/"}}, "not supported"},
        {"answer too large to hold", {}, {{"body", std::string(notify::WebClient::kMaxPage + 1, 'x')}},
         "The answer is larger than 1048576 bytes"},
        {"no host configured", {{"HOST", ""}}, {}, "No SMS provider host: set HOST in section [SMS]"},
        {"host that is no host name", {{"HOST", "evil.example/x?"}}, {}, "is not a host name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Laid over what SetUp() has set, so a row names only what differs from a working call.
        for (const auto& [key, value] : c.settings) Set(key, value);
        // A row with an empty script gets a good answer, so its failure can come only from its
        // settings.
        server_->Answer(c.script.is_null() ? nlohmann::json{{"body", R"({"code":200,"message":"OK","x":1})"}}
                                           : c.script);
        // Written beforehand to show that a failed call neither empties nor replaces the last good
        // answer.
        WriteFile("LogSMS.txt", "code:1|message:before");
        const auto started = std::chrono::steady_clock::now();
        const std::string status = Clip(Send());
        // The limits set in the rows are 300 and 400 ms, against defaults of 12, 20 and 60 s; a
        // limit that was not applied would show up here.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_NE(status.find(c.expected_part), std::string::npos) << status;
        // A caller tells an error from an answer by the beginning, so an error text must not start
        // with "code:".
        EXPECT_NE(status.rfind("code:", 0), 0u) << status;
        EXPECT_EQ(Log(), "code:1|message:before");
        TearDown();  // a fresh library, folder and settings for the next case
        SetUp();
    }
}

TEST_F(SmsCallTest, NoHostSendsNothing) {
    Set("HOST", "");
    // The server is shared with the other tests, so its log may already hold requests; only the
    // difference counts.
    const auto before = server_->Requests().size();
    EXPECT_EQ(Clip(Send()), "No SMS provider host: set HOST in section [SMS] of the INI file");
    EXPECT_EQ(server_->Requests().size(), before);
    EXPECT_FALSE(std::filesystem::exists("LogSMS.txt"));
}

TEST_F(SmsCallTest, IdleTimeOutCountsFromTheLastByte) {
    // 5 pieces 250 ms apart: a second in all, never 400 ms without a byte.
    Set("IDLETIMEOUT", "400");
    server_->Answer({{"mode", "trickle"}, {"pieces", 5}, {"delay", 0.25},
                     {"body", R"({"code":200,"message":"slow but steady","x":1})"}});
    EXPECT_EQ(Clip(Send()), "code:200|message:slow but steady");
}

TEST_F(SmsCallTest, WindowStateTraceAndProcedureName) {
    Answer(R"({"code":200,"message":"OK","x":1})");
    // Drops the lines traced while the fixture was set up, so that the comparison below sees this
    // one call alone.
    ClearTrace();
    Send();
    EXPECT_EQ(TraceLines(), (std::vector<std::string>{"> SendSMSSpooler", "< SendSMSSpooler"}));
    // After the call nothing is left over: no procedure name is on the list, and further down no
    // window is registered for the end of the session.
    EXPECT_TRUE(api::ErrorMgr()->ProcedureNames().empty());
    auto* ini = api::IniMgr();
    EXPECT_EQ(ini->ReadSetting("SendSMSSpooler", "Maximize"), "No");
    // The width has been stored, although this call has no one to move or resize a window.
    EXPECT_NE(ini->ReadSetting("SendSMSSpooler", "Width"), IniManager::kUnknown);
    EXPECT_EQ(platform::WindowsRegisteredForEndSession(), 0);
}

TEST_F(SmsCallTest, SecretsReachNoTraceAndNoFile) {
    const std::string key = "S3cr3tK3y";
    const std::string phone = "5491187654321";
    Answer(R"({"code":200,"message":"OK","x":1})");
    // The first of three calls with the same secrets: one succeeds, one runs into the idle limit
    // and one is refused. Error texts are built on other paths than answers, so each has to be
    // checked.
    Send("private words", "alias", phone, key);
    Set("IDLETIMEOUT", "200");
    server_->Answer({{"mode", "silent"}});
    Send("private words", "alias", phone, key);
    Set("HOST", "127.0.0.1:" + std::to_string(testing::RefusingPort().Port()));
    Send("private words", "alias", phone, key);
    api::ShutDown();  // the INI manager writes its last lines
    for (const auto& line : TraceLines()) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find(phone), std::string::npos) << line;
        EXPECT_EQ(line.find("private"), std::string::npos) << line;
    }
    // Searches every regular file in the test's folder, the log and the INI file among them, and
    // not a list of names, so a file added later is covered as well.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder())) {
        if (!entry.is_regular_file()) continue;
        const std::string content = ReadFile(entry.path());
        for (const std::string& secret : {key, phone, std::string("private")})
            EXPECT_EQ(content.find(secret), std::string::npos) << entry.path() << " holds " << secret;
    }
    api::StartUp();
}

// Run under ThreadSanitizer too.
class SmsCallThreadsTest : public SmsCallTest {};

TEST_F(SmsCallThreadsTest, CloseDownWhileWaitingGivesBlank) {
    server_->Answer({{"mode", "silent"}});
    WriteFile("LogSMS.txt", "kept");
    // A value that the call cannot return, so that a blank result is known to come from the call.
    std::string status = "unset";
    std::thread caller([&] { status = SendSMSSpooler(MakeSmsRequest("K", "a", "1", "m")); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the server has logged the request, so that the close down meets a call that is
    // really waiting for its answer. The deadline keeps a failed call from hanging the test.
    while (server_->Requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The name was entered on the other thread and is visible from this one while the call is
    // under way.
    EXPECT_EQ(api::ErrorMgr()->ProcedureNames(), std::vector<std::string>{"SendSMSSpooler"});
    platform::PostCloseDownToOpenWindows();
    // status is written by the other thread and may be read only after the join.
    caller.join();
    EXPECT_EQ(status, std::string(kSmsStatusWidth, ' '));
    EXPECT_EQ(Log(), "kept");
    EXPECT_TRUE(api::ErrorMgr()->ProcedureNames().empty());
}

TEST_F(SmsCallThreadsTest, CallsOnSeveralThreads) {
    Answer(R"({"code":200,"message":"OK","x":1})");
    std::vector<std::string> results(4);
    std::vector<std::thread> callers;
    // Each thread refers to its own element; results already has its size, so the elements do not
    // move.
    for (auto& result : results) callers.emplace_back([&result] { result = Clip(Send()); });
    for (auto& caller : callers) caller.join();
    for (const auto& result : results) EXPECT_EQ(result, "code:200|message:OK");
    // Four calls wrote the same text to one file; it must hold that text once, neither mixed nor
    // appended.
    EXPECT_EQ(Log(), "code:200|message:OK");
}

TEST_F(SmsCallTest, ReferenceHostCall) {
    Answer(R"({"code":200,"message":"OK","x":1})");
    api::ShutDown();  // the host's own process loads the library here
    WriteFile("calls.tb", "sms KEY 'my alias' 5491100000000 'hola, mundo'\n");
    // The program's path is handed over as $0, so the shell does not split it at blanks. exec puts
    // the program in the shell's place, and the exit code checked here is its own.
    ASSERT_EQ(platform::RunCommand({"sh", "-c", "exec \"$0\" calls.tb > out.txt", TB_HOST_PROGRAM}), 0);
    api::StartUp();
    EXPECT_EQ(ReadFile("out.txt"), "code:200|message:OK\n");
    // The quoted arguments in calls.tb arrive as one value each: the blanks and the comma inside
    // them are encoded and do not separate anything.
    EXPECT_EQ(LastRequestLine(),
              "GET /api/0.2/?alias=my%20alias&apikey=KEY&cmd=enviar&num=5491100000000&msj=hola%2C%20mundo HTTP/1.1");
}

}  // namespace
}  // namespace tallowbrindsey
