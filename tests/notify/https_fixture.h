// A real HTTPS server on 127.0.0.1 (tests/notify/https_server.py run by the
// system's Python), with certificates made by openssl for the run:
//   "good"       signed by the test CA, for 127.0.0.1 and localhost
//   "other"      signed by the test CA, for other.example only
//   "untrusted"  for 127.0.0.1, signed by a CA that nobody trusts
//   "mute"       plain TCP: accepts and never answers
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tallowbrindsey::testing {

class HttpsServer {
public:
    HttpsServer();
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // Empty when the server is running, else what went wrong.
    const std::string& Problem() const { return problem_; }
    // "127.0.0.1:port" of a listener.
    std::string Host(const std::string& name) const;
    // The test CA's certificate, for the client's extra CA file.
    std::filesystem::path CaFile() const { return folder_ / "ca.crt"; }

    // What the next requests get (see https_server.py).
    void Answer(const nlohmann::json& script) const;
    // The requests so far, each its request line and header lines.
    std::vector<std::vector<std::string>> Requests() const;

private:
    bool Make(const std::vector<std::string>& argv);

    std::filesystem::path folder_;
    std::map<std::string, int> ports_;
    std::string problem_;
    pid_t pid_ = -1;
    int to_server_ = -1;
};

// A port on 127.0.0.1, bound but never listening while the object lives:
// connections to it are refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace tallowbrindsey::testing
