// The SMS sender's parts, open to the tests: the request as sent, the URL,
// the answer's code and message, the settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/library.h"
#include "notify/web_client.h"
#include "tallowbrindsey/ini_manager.h"

namespace tallowbrindsey::notify {

inline constexpr const char* kSmsProcedure = "SendSMSSpooler";
inline constexpr const char* kSmsSection = "SMS";
inline constexpr const char* kSmsLogFile = api::kSmsLogFileName;
inline constexpr std::size_t kSmsAliasWidth = 20;

// The four values as they are sent: trailing blanks removed, leading blanks
// kept, the alias cut to 20 characters first.
struct SmsValues {
    std::string api_key;
    std::string alias;
    std::string phone;
    std::string message;
};
SmsValues ReadSmsRequest(std::string_view request);

// RFC 3986: every byte but A-Z a-z 0-9 - . _ ~ as "%XX", upper-case hex.
std::string PercentEncode(std::string_view value);

// "https://HOST/api/0.2/?alias=..&apikey=..&cmd=enviar&num=..&msj=..".
std::string ComposeSmsUrl(const std::string& host, const SmsValues& values);

// What the log file and the result receive from the received page:
// "code:" the code, "|", "message:" the message.
std::string SmsAnswer(std::string_view page);

struct SmsSettings {
    std::string host;  // empty: not set
    std::string extra_ca_file;
    WebClient::Ms connect_timeout{12'000};
    WebClient::Ms inactive_timeout{20'000};
    WebClient::Ms total_timeout{60'000};
};
SmsSettings ReadSmsSettings(const IniManager* ini);

// A host name, IPv4 address or bracketed IPv6 address, optionally with
// ":port": nothing that could change the URL's path or authority.
bool IsPlainHost(std::string_view host);

}  // namespace tallowbrindsey::notify
