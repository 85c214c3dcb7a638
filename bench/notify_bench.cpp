// The second and later SMS and e-mail of a process against the same local
// HTTPS and SMTP servers as a bare libcurl transfer with a reused handle,
// the same certificates and the same request: what the library adds to a
// call (its window, the request, the CA store) shows in the ratio of the
// two, which should stay within 1.2.
//
// An SMS also leaves the answer in LogSMS.txt, written safely (temp file,
// fsync, rename, folder fsync): disk time a bare transfer does not have.
// BM_BareCurlHttpsLogged is the bare transfer plus that same write, so the
// SMS against it shows the library's own share apart from the disk's.
// CPU time is the whole process's: an e-mail goes out from a worker thread.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "api/library.h"
#include "bench_support.h"
#include "https_fixture.h"
#include "notify/email_message.h"
#include "notify/sms.h"
#include "platform/atomic_file.h"
#include "smtp_fixture.h"
#include "tallowbrindsey/tallowbrindsey.h"

namespace tb = tallowbrindsey;

namespace {

using tb::testing::HttpsServer;
using tb::testing::SmtpServers;

constexpr const char* kAnswer = R"({"code":200,"message":"OK","x":1})";

HttpsServer& Https() {
    static HttpsServer* server = [] {
        auto* made = new HttpsServer;
        made->Answer({{"body", kAnswer}});
        return made;
    }();
    return *server;
}

// The system's roots and the test CA in one file, as a bare transfer would
// be given them.
std::string Bundle(const std::filesystem::path& extra) {
    CURL* probe = curl_easy_init();
    char* system = nullptr;
    curl_easy_getinfo(probe, CURLINFO_CAINFO, &system);
    const std::string path = (std::filesystem::current_path() / ("bundle-" + extra.parent_path().filename().string() + ".pem")).string();
    std::ofstream out(path, std::ios::trunc);
    if (system) out << std::ifstream(system).rdbuf() << "\n";
    out << std::ifstream(extra).rdbuf();
    curl_easy_cleanup(probe);
    return path;
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

void BM_SmsCall(benchmark::State& state) {
    auto* ini = tb::api::IniMgr();
    ini->WriteSetting("SMS", "HOST", Https().Host("good"));
    ini->WriteSetting("SMS", "CAFILE", Https().CaFile().string());
    const std::string request = tb::MakeSmsRequest("KEY", "alias", "5491100000000", "hello");
    if (tb::SendSMSSpooler(request).rfind("code:200", 0) != 0) state.SkipWithError("the first SMS failed");
    for (auto _ : state) {
        const std::string status = tb::SendSMSSpooler(request);
        if (status.rfind("code:200", 0) != 0) state.SkipWithError(status.c_str());
    }
}
BENCHMARK(BM_SmsCall)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

std::size_t Keep(char* data, std::size_t size, std::size_t count, void* page) {
    static_cast<std::string*>(page)->append(data, size * count);
    return size * count;
}

// The request the SMS sender makes, byte for byte on the wire: the same
// headers, agent, HTTP version, no proxy from the environment and one
// connection per request.
void BareHttps(benchmark::State& state, bool log) {
    const std::string bundle = Bundle(Https().CaFile());
    const std::string url = tb::notify::ComposeSmsUrl(Https().Host("good"), {"KEY", "alias", "5491100000000", "hello"});
    CURL* easy = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Connection: Close");
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded; charset=UTF-8");
    std::string page;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Tallowbrindsey");
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_CAINFO, bundle.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, log ? &Keep : &Discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &page);
    if (log) {  // the sender keeps the header lines with the body
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Keep);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &page);
    }
    curl_easy_perform(easy);
    for (auto _ : state) {
        page.clear();
        const CURLcode result = curl_easy_perform(easy);
        if (result != CURLE_OK) state.SkipWithError(curl_easy_strerror(result));
        if (log && !tb::platform::WriteFileAtomically("LogBare.txt", tb::notify::SmsAnswer(page)))
            state.SkipWithError("the log could not be written");
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
}

void BM_BareCurlHttps(benchmark::State& state) { BareHttps(state, false); }
BENCHMARK(BM_BareCurlHttps)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_BareCurlHttpsLogged(benchmark::State& state) { BareHttps(state, true); }
BENCHMARK(BM_BareCurlHttpsLogged)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

tb::EmailRequest Message() {
    tb::EmailRequest request;
    request.from_address = "Shop <shop@example.test>";
    request.to_address = "buyer@example.test";
    request.subject = "Receipt";
    request.text_body = "Thank you for your purchase.";
    return request;
}

void BM_EmailCall(benchmark::State& state) {
    auto* ini = tb::api::IniMgr();
    SmtpServers& servers = SmtpServers::Get();
    const std::pair<const char*, std::string> settings[] = {
        {"SERVER", "localhost"}, {"PORT", std::to_string(servers.Port("starttls"))}, {"USER", SmtpServers::kUser},
        {"PASSWORD", SmtpServers::kPassword}, {"TLS", "1"}, {"SSL", "0"}, {"CAFILE", servers.CaFile().string()}};
    for (const auto& [key, value] : settings) ini->WriteSetting("EMAIL", key, value);
    const std::string request = tb::LayOutEmailRequest(Message());
    if (tb::SendEmailSpooler(request).rfind("Email Sent", 0) != 0) state.SkipWithError("the first e-mail failed");
    for (auto _ : state) {
        const std::string status = tb::SendEmailSpooler(request);
        if (status.rfind("Email Sent", 0) != 0) state.SkipWithError(status.c_str());
    }
    servers.NewMessages("starttls");
}
BENCHMARK(BM_EmailCall)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_BareCurlSmtp(benchmark::State& state) {
    SmtpServers& servers = SmtpServers::Get();
    const std::string bundle = Bundle(servers.CaFile());
    const auto built = tb::notify::BuildMessage(Message(), Message().from_address, Message().to_address);
    CURL* easy = curl_easy_init();
    const std::string url = "smtp://localhost:" + std::to_string(servers.Port("starttls"));
    curl_slist* recipients = curl_slist_append(nullptr, "buyer@example.test");
    curl_slist* headers = nullptr;
    for (const std::string& header : built.message->headers) headers = curl_slist_append(headers, header.c_str());
    curl_mime* mime = curl_mime_init(easy);
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_data(part, built.message->text_body.data(), built.message->text_body.size());
    curl_mime_type(part, "text/plain; charset=iso-8859-1");
    curl_mime_encoder(part, "7bit");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_USE_SSL, CURLUSESSL_ALL);
    curl_easy_setopt(easy, CURLOPT_CAINFO, bundle.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_USERNAME, SmtpServers::kUser);
    curl_easy_setopt(easy, CURLOPT_PASSWORD, SmtpServers::kPassword);
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, "shop@example.test");
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // One connection per message, as the library's sender has.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_perform(easy);
    for (auto _ : state) {
        const CURLcode result = curl_easy_perform(easy);
        if (result != CURLE_OK) state.SkipWithError(curl_easy_strerror(result));
    }
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(easy);
    servers.NewMessages("starttls");
}
BENCHMARK(BM_BareCurlSmtp)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tbbench::RunBenchmarks(argc, argv); }
