// The e-mail tests' fixture: the library started in a temporary folder and
// section "EMAIL" pointed at one of the SMTP test servers.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "api/library.h"
#include "notify/email_smtp.h"
#include "smtp_fixture.h"
#include "tallowbrindsey/notify_email.h"
#include "test_support.h"

namespace tallowbrindsey::testing {

using notify::SmtpClient;
using Settings = std::map<std::string, std::string>;

constexpr const char* kSuccess = "Email Sent Successfully";
constexpr const char* kFailed = "Bummer! Send Failed. ";

inline std::string Padded(const std::string& text) { return text + std::string(kEmailStatusSize - text.size(), ' '); }

class EmailTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        for (const char* name : {"starttls", "login", "implicit", "plain"}) {
            Servers().NewMessages(name);
            Servers().NewCommands(name);
        }
    }
    void TearDown() override {
        notify::SetSendBoundForTests(std::chrono::milliseconds(0));
        LibraryTest::TearDown();
    }

    static SmtpServers& Servers() { return SmtpServers::Get(); }

    // Section "EMAIL" for one of the servers; `changes` overrides or, with
    // an empty value, leaves a key out.
    void Configure(const std::string& server, const Settings& changes = {}) {
        Settings settings{{"SERVER", "localhost"},
                          {"PORT", std::to_string(Servers().Port(server))},
                          {"USER", SmtpServers::kUser},
                          {"PASSWORD", SmtpServers::kPassword},
                          {"TLS", server == "starttls" || server == "login" ? "1" : "0"},
                          {"SSL", server == "implicit" ? "1" : "0"},
                          {"FROM", "office@example.test"},
                          {"CAFILE", Servers().CaFile().string()}};
        for (const auto& [key, value] : changes) settings[key] = value;
        for (const auto& [key, value] : settings)
            if (!value.empty()) {
                ASSERT_TRUE(api::IniMgr()->WriteSetting("EMAIL", key, value));
            }
    }

    static EmailRequest Basic() {
        EmailRequest request;
        request.from_address = "Shop <shop@example.test>";
        request.to_address = "buyer@example.test";
        request.subject = "Receipt";
        request.text_body = "Thank you for your purchase.";
        return request;
    }

    static std::string Send(const EmailRequest& request) { return SendEmailSpooler(LayOutEmailRequest(request)); }

    StoredMessage One(const std::string& server) {
        auto messages = Servers().NewMessages(server);
        EXPECT_EQ(messages.size(), 1u) << server;
        return messages.empty() ? StoredMessage{} : messages.front();
    }

    // Every part of the message's text type, decoded.
    static std::vector<nlohmann::json> PartsOf(const StoredMessage& message, const std::string& type) {
        std::vector<nlohmann::json> parts;
        for (const auto& part : message.parts["parts"])
            if (part["type"] == type) parts.push_back(part);
        return parts;
    }
};

inline std::string Unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace tallowbrindsey::testing
