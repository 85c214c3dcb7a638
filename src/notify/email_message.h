// The e-mail request, the settings of section "EMAIL" and the message built
// from them, before libcurl sends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallowbrindsey/ini_manager.h"
#include "tallowbrindsey/notify_email.h"

namespace tallowbrindsey::notify {

// The request read by offset from the text the host passed; texts with
// trailing blanks removed, the bodies cut to kBodyLimit first.
inline constexpr std::size_t kBodyLimit = 16384;
EmailRequest ReadEmailRequest(std::string_view text);

struct EmailSettings {
    std::string server;  // at most 252 characters
    std::uint16_t port = 0;
    std::string user;
    std::string password;
    bool starttls = false;  // "TLS"
    bool implicit_tls = false;  // "SSL"
    std::string ca_file;  // "CAFILE": one more trusted CA; empty for none
    std::vector<std::string> missing;  // of "SERVER" and "PORT", those not set
};

// Read afresh from section "EMAIL" ("---Unknown---" where missing, which as
// a number is 0). A null manager reads every key as missing.
EmailSettings ReadEmailSettings(const IniManager* ini);

// A setting read as a number: an optionally signed integer with blanks
// around it; anything else is 0. Wraps as a 32-bit number does.
std::int32_t SettingNumber(std::string_view text);

// One RFC 2047 Q-encoded word in iso-8859-1 of at most 252 characters,
// ending in "?="; a subject that is already encoded words is decoded first.
inline constexpr std::size_t kSubjectLimit = 252;
std::string EncodeSubject(std::string_view subject);
// Encoded words (Q or B; iso-8859-1, us-ascii or utf-8) decoded to
// iso-8859-1; none when the text is not made of encoded words.
std::optional<std::string> DecodeEncodedWords(std::string_view text);

// A phrase (a display name) as RFC 2047 Q-encoded words in iso-8859-1, the
// subject's character set, when it has bytes of 0x80 and above; as it is
// otherwise.
std::string EncodePhrase(std::string_view phrase);
// An address list for a header: the addresses of SplitAddresses joined with
// ", ", each display name encoded by EncodePhrase.
std::string HeaderAddressList(std::string_view list);
// The file name parameter of a Content-Disposition: filename="NAME", or the
// RFC 2231 form filename*=iso-8859-1''NAME for bytes of 0x80 and above.
std::string FileNameParameter(std::string_view name);

// Every line end (CR LF, lone LF, lone CR) made CR LF.
std::string ToCrlf(std::string_view text);
// A 7bit part carries neither bytes above 127 nor lines over 998 characters.
bool Fits7bit(std::string_view crlf_text);

// The addresses of a list separated by "," or ";", blanks trimmed.
std::vector<std::string> SplitAddresses(std::string_view list);
// The address itself: what "<" and ">" enclose, else the whole text.
std::string BareAddress(std::string_view address);
// A bare address that SMTP carries as it is: not empty, no blank, "<", ">"
// or control byte that would end it or add a parameter after it.
bool PlainAddress(std::string_view bare);

// An image that the HTML body refers to by a local file name.
struct EmbeddedImage {
    std::string file;
    std::string content_id;
};
// Rewrites the src and background attributes that name a readable local
// file to "cid:" references and lists those files once each.
std::string EmbedImages(std::string_view html, std::vector<EmbeddedImage>& images);

// The MIME type told by a file name's extension.
std::string MimeTypeOf(std::string_view file);

struct OutgoingMessage {
    std::string mail_from;  // bare address for MAIL FROM
    std::vector<std::string> recipients;  // To, Cc and Bcc, bare
    std::vector<std::string> headers;  // "Name: value" lines of the message
    std::string text_body;  // CR LF line ends
    bool text_quoted_printable = false;
    std::string html_body;  // CR LF line ends; empty: text only
    std::vector<std::string> attachments;
    std::vector<EmbeddedImage> images;
};

// Builds the message, or explains why it cannot be sent (the text that
// follows "Bummer! Send Failed. ").
struct BuildResult {
    std::optional<OutgoingMessage> message;
    std::string error;
};
BuildResult BuildMessage(const EmailRequest& request, const std::string& sender,
                         const std::string& recipient);

}  // namespace tallowbrindsey::notify
