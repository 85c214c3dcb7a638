// The e-mail sender (export SND).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

// The request record's fields, for hosts that build it here. Texts are
// single bytes (ISO-8859-1), as the record holds them.
struct EmailRequest {
    std::string from_address;  // blank: the setting "FROM"
    std::string to_address;
    std::string subject;
    std::string cc_addresses;
    std::string bcc_addresses;
    std::string attachments;  // file names separated by ","
    std::string text_body;
    std::string html_body;  // blank: a text-only message
    std::int32_t interactive = 0;
};

inline constexpr std::size_t kEmailRequestSize = 217918;
inline constexpr std::size_t kEmailStatusSize = 256;

// The request as the fixed layout of kEmailRequestSize bytes that SND
// takes: each text cut to its field's width and padded with blanks.
TALLOWBRINDSEY_API std::string LayOutEmailRequest(const EmailRequest& request);

// Export SND: sends e-mail through the SMTP server of section "EMAIL" of the
// current INI manager. `request` is the fixed layout (a shorter text reads
// as blanks and unattended). Unattended, one message is sent and the call
// returns when the server accepted or refused it; interactive, a window lets
// a person send test messages and the call returns when it is closed.
// Returns kEmailStatusSize characters, padded with blanks: "Email Sent
// Successfully", "Bummer! Send Failed. " and the error, or blank when no
// message was sent.
TALLOWBRINDSEY_API std::string SendEmailSpooler(std::string_view request);

}  // namespace tallowbrindsey
