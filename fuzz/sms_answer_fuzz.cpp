// The SMS answer's delimiter searches and the request reader on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "notify/sms.h"

// Gives the same bytes to the answer parser and the request reader, then composes a URL from the
// values read; it traps on an answer without its two labels, an alias over its width, or a blank,
// # or line break in the URL.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string answer = tallowbrindsey::notify::SmsAnswer(bytes);
    if (answer.rfind("code:", 0) != 0 || answer.find("|message:") == std::string::npos) __builtin_trap();
    const auto values = tallowbrindsey::notify::ReadSmsRequest(bytes);
    if (values.alias.size() > tallowbrindsey::notify::kSmsAliasWidth) __builtin_trap();
    const std::string url = tallowbrindsey::notify::ComposeSmsUrl("sms.example.com", values);
    if (url.find_first_of(" #\r\n") != std::string::npos) __builtin_trap();
    return 0;
}
