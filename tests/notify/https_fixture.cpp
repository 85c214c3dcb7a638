/*
 * Runs an HTTPS server as a child process and exchanges data with it through files in a temporary
 * folder. The constructor makes the certificates, writes a first answer, starts the Python script
 * and reads the listeners' ports from its output as one JSON line; a failure ends it early with a
 * text in problem_. After that, answers travel through script.json and requests come back through
 * requests.log. The pipe to the child's input carries no data: closing it in the destructor tells
 * the server to end.
 */
#include "https_fixture.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/command_runner.h"

extern char** environ;

namespace tallowbrindsey::testing {

namespace {

// Debian's own interpreter, not whatever a version manager puts first on PATH.
constexpr const char* kPython = "/usr/bin/python3";

// The timeout holds for each byte, not for the whole line. A timeout, an error or an end of input
// before the newline gives an empty string, and the part already read is dropped.
std::string ReadLine(int fd, int timeout_ms) {
    std::string line;
    char c = 0;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return {};
        if (::read(fd, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
}

}  // namespace

// argv needs at least two elements, as the message quotes argv[1]: a key that cannot be made reads
// "failed: openssl genpkey ... " and the key's path.
bool HttpsServer::Make(const std::vector<std::string>& argv) {
    if (platform::RunCommand(argv) == 0) return true;
    problem_ = "failed: " + argv[0] + " " + argv[1] + " ... " + argv.back();
    return false;
}

HttpsServer::HttpsServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tbhttpsXXXXXX").string();
    // mkdtemp writes the final name over the X's. folder_ is set only after it succeeds, so the
    // destructor never removes a folder that was not made here.
    if (!::mkdtemp(pattern.data())) {
        problem_ = "no temporary folder";
        return;
    }
    folder_ = pattern;
    const auto f = [&](const std::string& name) { return (folder_ / name).string(); };
    const auto key = [&](const std::string& name) {
        return Make({"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
                     f(name + ".key")});
    };
    const auto ca = [&](const std::string& name) {
        return key(name) && Make({"openssl", "req", "-x509", "-key", f(name + ".key"), "-out", f(name + ".crt"),
                                  "-days", "2", "-subj", "/CN=Tallowbrindsey test " + name});
    };
    const auto leaf = [&](const std::string& name, const std::string& issuer, const std::string& names) {
        return key(name) &&
               Make({"openssl", "req", "-x509", "-key", f(name + ".key"), "-out", f(name + ".crt"), "-days", "2",
                     "-subj", "/CN=" + name, "-CA", f(issuer + ".crt"), "-CAkey", f(issuer + ".key"), "-addext",
                     "subjectAltName=" + names, "-addext", "basicConstraints=critical,CA:FALSE", "-addext",
                     "extendedKeyUsage=serverAuth"});
    };
    // Both CAs come first, because each leaf is signed with its issuer's .crt and .key files. The
    // first failure skips the rest.
    if (!(ca("ca") && ca("rogue") && leaf("good", "ca", "IP:127.0.0.1,DNS:localhost") &&
          leaf("other", "ca", "DNS:other.example") && leaf("untrusted", "rogue", "IP:127.0.0.1,DNS:localhost")))
        return;
    Answer({{"body", ""}});

    int in[2], out[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. If the child held in[1] itself,
    // closing to_server_ would never end its input.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        problem_ = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> argv{kPython, TB_HTTPS_SERVER, folder_.string()};
    for (const char* name : {"good", "other", "untrusted"})
        argv.push_back(std::string(name) + "=" + f(std::string(name) + ".crt") + ":" + f(std::string(name) + ".key"));
    argv.push_back("mute=mute");
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which must not change until the spawn is done.
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, kPython, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_server_ = in[1];
    if (spawned != 0) {
        pid_ = -1;
        ::close(out[0]);
        problem_ = std::string("cannot start ") + kPython;
        return;
    }
    // The parent has closed its copy of out[1], so a child that dies early ends this read at once
    // instead of after 20 s.
    const std::string line = ReadLine(out[0], 20'000);
    ::close(out[0]);
    const auto ports = nlohmann::json::parse(line, nullptr, false);
    if (!ports.is_object()) {
        problem_ = "the server did not start: \"" + line + "\"";
        return;
    }
    for (const auto& [name, port] : ports.items()) ports_[name] = port.get<int>();
}

HttpsServer::~HttpsServer() {
    if (to_server_ >= 0) ::close(to_server_);  // the server ends when its input closes
    if (pid_ > 0) {
        int status = 0;
        // Waits up to 100 times 20 ms, about 2 s. Once the child is reaped, the next waitpid
        // returns -1 and not 0, so the kill is skipped.
        for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(20'000);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::string HttpsServer::Host(const std::string& name) const {
    const auto it = ports_.find(name);
    return "127.0.0.1:" + std::to_string(it == ports_.end() ? 0 : it->second);
}

void HttpsServer::Answer(const nlohmann::json& script) const {
    const auto temp = folder_ / "script.json.tmp";
    // The stream is a temporary, flushed and closed at the end of this statement. The rename then
    // swaps the file in whole, so the server never reads half a script.
    std::ofstream(temp, std::ios::trunc) << script.dump();
    std::filesystem::rename(temp, folder_ / "script.json");
}

std::vector<std::vector<std::string>> HttpsServer::Requests() const {
    std::ifstream in(folder_ / "requests.log", std::ios::binary);
    std::vector<std::vector<std::string>> requests;
    std::vector<std::string> lines;
    // An empty line completes a request; lines after the last empty line are left out, as that
    // request may still be being written.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
            continue;
        }
        if (!lines.empty()) requests.push_back(std::move(lines));
        lines.clear();
    }
    return requests;
}

RefusingPort::RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system choose, and getsockname tells which port it was. port_ stays 0 if
    // either call fails.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tallowbrindsey::testing
