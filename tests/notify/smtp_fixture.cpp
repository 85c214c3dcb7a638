/*
 * Runs the mail servers that the e-mail tests talk to and takes them down again. SmtpServers makes
 * a folder, has openssl write certificates there, spawns the Python script and reads the ports it
 * prints as one JSON line. After that, tests learn what a server received from files in the spool
 * folder, and counters per server limit each read to what was added since the last. The two small
 * peers need no script: one listens without accepting, the other plays a short SMTP dialogue on
 * its own thread.
 */
#include "smtp_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "test_support.h"

extern char** environ;

namespace tallowbrindsey::testing {

namespace {

// Returns the exit status, or -1 when the program could not be started or a signal ended it.
// posix_spawn does no PATH search, so argv must begin with a full path.
int Run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("SMTP test servers: " + what);
}

// Port 0 lets the kernel pick a free port, which PortOf reads back. A failed socket() gives -1,
// which bind rejects, so that case is reported as "bind" too.
int BoundSocket(bool listening) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    Check(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
    if (listening) Check(::listen(fd, 16) == 0, "listen");
    return fd;
}

int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

}  // namespace

SmtpServers& SmtpServers::Get() {
    // If the constructor throws, the static does not count as initialised and the next call runs
    // it again.
    static SmtpServers servers;
    return servers;
}

SmtpServers::SmtpServers() {
    // mkdtemp replaces the six X in place, so pattern holds the real folder name only after the
    // call.
    std::string pattern = (std::filesystem::temp_directory_path() / "tbsmtpXXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    folder_ = pattern;
    spool_ = folder_ / "spool";
    std::filesystem::create_directory(spool_);
    const auto file = [this](const char* name) { return (folder_ / name).string(); };
    ca_file_ = file("ca.pem");
    WriteFile(file("server.ext"), "subjectAltName=DNS:localhost\n");
    const std::string openssl = "/usr/bin/openssl";
    // The three runs build on each other: a self-signed CA, a key with its signing request, then
    // the certificate that the CA signs. -nodes leaves the keys without a passphrase, so nothing
    // prompts for one.
    Check(Run({openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
               "-keyout", file("ca.key"), "-out", file("ca.pem"), "-days", "2", "-subj", "/CN=Tallowbrindsey Test CA",
               "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"}) == 0,
          "CA certificate");
    Check(Run({openssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
               file("server.key"), "-out", file("server.csr"), "-subj", "/CN=localhost"}) == 0,
          "server key");
    Check(Run({openssl, "x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey", file("ca.key"),
               "-CAcreateserial", "-out", file("server.pem"), "-days", "2", "-extfile", file("server.ext")}) == 0,
          "server certificate");

    // Close-on-exec keeps the parent's ends out of the script. If it inherited in[1], closing
    // stdin_ would never reach it as end of input.
    int in[2], out[2];
    Check(::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0, "pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Debian's own interpreter, where python3-aiosmtpd is installed.
    const std::vector<std::string> argv{"/usr/bin/python3", TB_SMTP_SERVER_SCRIPT, "--cert", file("server.pem"),
                                        "--key", file("server.key"), "--spool", spool_.string(),
                                        "--user", kUser, "--password", kPassword};
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    Check(spawned == 0, "cannot start /usr/bin/python3");
    pid_ = pid;
    stdin_ = in[1];

    std::string line;
    for (;;) {
        pollfd fd{out[0], POLLIN, 0};
        // A script that ends also wakes poll, as a hang-up; read then returns 0 and line stays
        // empty. This needs the parent's own copy of out[1] to be closed already.
        Check(::poll(&fd, 1, 30'000) == 1, "no ports within 30 s");
        char c;
        if (::read(out[0], &c, 1) != 1) break;
        if (c == '\n') break;
        line += c;
    }
    ::close(out[0]);
    Check(!line.empty(), "the server script ended (is python3-aiosmtpd installed?)");
    // For example, {"login": 40001} makes Port("login") return 40001.
    const nlohmann::json ports = nlohmann::json::parse(line);
    for (const auto& entry : ports.items()) ports_[entry.key()] = entry.value().get<int>();
}

SmtpServers::~SmtpServers() {
    if (stdin_ >= 0) ::close(stdin_);  // the script ends when its input closes
    if (pid_ > 0) {
        for (int i = 0; i < 50; ++i) {
            // waitpid gives 0 while the script still runs; 50 rounds of 20 ms allow it about a
            // second. Setting pid_ to -1 marks it as reaped, so the kill below is skipped.
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            ::usleep(20'000);
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // With an error_code a failed removal is not thrown, which in a destructor would end the
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<StoredMessage> SmtpServers::NewMessages(const std::string& server) {
    std::vector<StoredMessage> messages;
    // n refers into seen_, so ++n is also what the next call remembers. Files count from 1: once
    // login-1 and login-2 are returned n is 2, and the next call begins at login-3.
    for (int& n = seen_[server];; ++n) {
        const auto base = spool_ / (server + "-" + std::to_string(n + 1));
        if (!std::filesystem::exists(base.string() + ".json")) break;
        messages.push_back({ReadFile(base.string() + ".eml"), nlohmann::json::parse(ReadFile(base.string() + ".json"))});
    }
    return messages;
}

std::string SmtpServers::NewCommands(const std::string& server) {
    const std::string log = ReadFile(spool_ / (server + "-commands.log"));
    std::size_t& seen = commands_seen_[server];
    // With 40 bytes seen and a log of 65, the last 25 are returned. The min keeps substr from
    // throwing if the log is shorter than before.
    const std::string added = log.substr(std::min(seen, log.size()));
    seen = log.size();
    return added;
}

int UnusedPort() {
    const int fd = BoundSocket(false);
    const int port = PortOf(fd);
    ::close(fd);
    return port;
}

// The kernel completes connections into the listen backlog without an accept, so clients connect
// and then get no greeting. socket_ is declared before port_, hence already set when PortOf reads
// it.
SilentServer::SilentServer() : socket_(BoundSocket(true)), port_(PortOf(socket_)) {}

SilentServer::~SilentServer() { ::close(socket_); }

MuteAfterDataPeer::MuteAfterDataPeer() : listener_(BoundSocket(true)), port_(PortOf(listener_)) {
    thread_ = std::thread([this] { Serve(); });
}

MuteAfterDataPeer::~MuteAfterDataPeer() {
    // The thread uses listener_ until it ends, so the socket is closed only after the join.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void MuteAfterDataPeer::Serve() {
    // Every wait is short, so that the destructor is never held.
    const auto ready = [this](int fd) {
        while (!stop_) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 50) > 0) return true;
        }
        return false;
    };
    if (!ready(listener_)) return;
    const int peer = ::accept(listener_, nullptr, nullptr);
    if (peer < 0) return;
    // Without MSG_NOSIGNAL, sending to a client that has gone would raise SIGPIPE and end the test
    // program.
    const auto say = [peer](const std::string& line) { ::send(peer, line.data(), line.size(), MSG_NOSIGNAL); };
    say("220 mute peer\r\n");
    std::string input;
    bool in_data = false;
    char buffer[4096];
    while (ready(peer)) {
        const auto n = ::recv(peer, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        input.append(buffer, static_cast<std::size_t>(n));
        if (in_data) {
            if (input.find("\r\n.\r\n") != std::string::npos) got_dot_ = true;
            // The end mark is 5 bytes and may be split between reads, so a short tail is kept:
            // "\r\n." now and "\r\n" next still match.
            if (input.size() > 8) input.erase(0, input.size() - 8);
            continue;
        }
        // A read may bring several commands or half of one; only complete lines are taken. The
        // loop stops at DATA, since what follows is message text.
        for (auto end = input.find("\r\n"); end != std::string::npos && !in_data; end = input.find("\r\n")) {
            const std::string command = input.substr(0, end);
            input.erase(0, end + 2);
            if (command.starts_with("EHLO")) {
                say("250-mute peer\r\n250 8BITMIME\r\n");
            } else if (command.starts_with("DATA")) {
                say("354 go ahead\r\n");
                in_data = true;
            } else {
                say("250 ok\r\n");
            }
        }
        // Covers message text that arrived in the same read as DATA.
        if (in_data && input.find("\r\n.\r\n") != std::string::npos) got_dot_ = true;
    }
    ::close(peer);
}

}  // namespace tallowbrindsey::testing
