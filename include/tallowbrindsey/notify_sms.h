// The SMS sender: one SMS per call through the provider's HTTPS API.
//
// Settings, section "SMS" of the current INI manager:
//   HOST            the provider's host name, optionally with ":port"
//                   (e.g. "sms.example.com"). Required: there is no
//                   built-in host; without it a call sends nothing and
//                   returns an error text.
//   CAFILE          a PEM file of one more CA to trust besides the system's
//                   roots (optional).
//   CONNECTTIMEOUT  milliseconds for the connection and TLS handshake
//                   (default 12000).
//   IDLETIMEOUT     milliseconds without a byte from the server after the
//                   connection is made (default 20000).
//   WAITLIMIT       milliseconds for the whole call, redirects included
//                   (default 60000).
// The three time-outs take effect only when shorter than their defaults.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

// The request record: four texts of 255 characters at offsets 0, 255, 510
// and 765: the provider's API key, the account alias (its first 20
// characters are used), the phone number and the message.
inline constexpr std::size_t kSmsFieldWidth = 255;
inline constexpr std::size_t kSmsRequestSize = 4 * kSmsFieldWidth;
// The width of the result.
inline constexpr std::size_t kSmsStatusWidth = 255;

// Lays out a request from its four values, each cut or padded with blanks
// to 255 characters.
TALLOWBRINDSEY_API std::string MakeSmsRequest(std::string_view api_key, std::string_view alias, std::string_view phone,
                           std::string_view message);

// Export SMS: sends the SMS of the request (read within the text passed;
// a shorter text reads as blanks) with an HTTPS GET on
// https://HOST/api/0.2/?alias=..&apikey=..&cmd=enviar&num=..&msj=.. and
// waits for the answer. Returns 255 characters, padded with blanks:
// "code:C|message:M" from the provider's answer (also written, whole and
// without a line end, to "./LogSMS.txt"), or the error text when no answer
// came (the file is then left as it was), or blanks when the application
// shut down meanwhile. Runs on the caller's thread.
TALLOWBRINDSEY_API std::string SendSMSSpooler(std::string_view request);

}  // namespace tallowbrindsey
