// Real SMTP servers for the e-mail tests: aiosmtpd on 127.0.0.1 (see
// smtp_server.py), with a CA and a server certificate for "localhost" made
// by openssl when the servers start.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tallowbrindsey::testing {

struct StoredMessage {
    std::string raw;       // the DATA as received, CR LF line ends
    nlohmann::json parts;  // envelope, headers, structure and parts (smtp_server.py)
};

class SmtpServers {
public:
    static constexpr const char* kUser = "mailer@example.test";
    static constexpr const char* kPassword = "Pa55-w0rd-XYZ";

    // Started on first use, once per test program; stopped at its end.
    static SmtpServers& Get();
    ~SmtpServers();

    // "starttls", "login", "implicit" or "plain".
    int Port(const std::string& server) const { return ports_.at(server); }
    const std::filesystem::path& CaFile() const { return ca_file_; }
    // The messages the server stored since the last call for it.
    std::vector<StoredMessage> NewMessages(const std::string& server);
    // The MAIL commands the server logged since the last call for it.
    std::string NewCommands(const std::string& server);

private:
    SmtpServers();
    std::filesystem::path folder_;
    std::filesystem::path spool_;
    std::filesystem::path ca_file_;
    std::map<std::string, int> ports_;
    std::map<std::string, int> seen_;
    std::map<std::string, std::size_t> commands_seen_;
    int pid_ = -1;
    int stdin_ = -1;
};

// A port on 127.0.0.1 that nothing listens on.
int UnusedPort();

// A socket on 127.0.0.1 that takes connections and never answers.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// An SMTP peer on 127.0.0.1 for one connection: it answers every command
// with 250 and DATA with 354, takes the whole message and then never answers
// again (not the final dot, not QUIT) until the client goes.
class MuteAfterDataPeer {
public:
    MuteAfterDataPeer();
    ~MuteAfterDataPeer();
    MuteAfterDataPeer(const MuteAfterDataPeer&) = delete;
    MuteAfterDataPeer& operator=(const MuteAfterDataPeer&) = delete;
    int Port() const { return port_; }
    // The message's final dot has arrived.
    bool GotDot() const { return got_dot_; }

private:
    void Serve();
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> got_dot_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tallowbrindsey::testing
