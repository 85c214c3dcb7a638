#include "notify/email_message.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <charconv>
#include <ctime>
#include <random>

#include "api/library.h"
#include "platform/text.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey::notify {

namespace {

std::string Trimmed(std::string_view text) { return std::string(text::Trim(text, text::kSpaceTab)); }

// The request record's text fields: offset, width, field.
struct TextField {
    std::size_t offset;
    std::size_t width;
    std::string EmailRequest::*field;
    std::size_t used;  // how much of the field is read
};
constexpr std::array kRequestFields{
    TextField{0, 255, &EmailRequest::from_address, 255},
    TextField{255, 255, &EmailRequest::to_address, 255},
    TextField{510, 255, &EmailRequest::subject, 255},
    TextField{765, 255, &EmailRequest::cc_addresses, 255},
    TextField{1020, 255, &EmailRequest::bcc_addresses, 255},
    TextField{1275, 8192, &EmailRequest::attachments, 8192},
    TextField{17659, 100000, &EmailRequest::text_body, kBodyLimit},
    TextField{117659, 100000, &EmailRequest::html_body, kBodyLimit},
};
constexpr std::size_t kInteractiveOffset = 217914;

std::string_view Slice(std::string_view text, std::size_t offset, std::size_t width) {
    if (offset >= text.size()) return {};
    return text.substr(offset, width);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> DecodeQ(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            out += ' ';
        } else if (text[i] == '=') {
            const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> DecodeB(std::string_view text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else if (c == '=') break;
        else return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

bool ReadableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::string RandomToken() {
    std::random_device device;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string token;
    for (int i = 0; i < 16; ++i) token += "0123456789abcdef"[digit(device)];
    return token;
}

std::string DateHeader() {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Date: %s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday],
                  utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buffer;
}

}  // namespace

EmailRequest ReadEmailRequest(std::string_view text) {
    EmailRequest request;
    for (const TextField& field : kRequestFields)
        request.*field.field = Clip(Slice(Slice(text, field.offset, field.width), 0, field.used));
    if (text.size() >= kEmailRequestSize) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(text[kInteractiveOffset + i]);
        request.interactive = static_cast<std::int32_t>(value);
    }
    return request;
}

}  // namespace tallowbrindsey::notify

std::string tallowbrindsey::LayOutEmailRequest(const EmailRequest& request) {
    using namespace tallowbrindsey::notify;
    std::string text(kEmailRequestSize, ' ');
    for (const TextField& field : kRequestFields) {
        const std::string& value = request.*field.field;
        text.replace(field.offset, std::min(value.size(), field.width), value, 0, field.width);
    }
    const auto value = static_cast<std::uint32_t>(request.interactive);
    for (int i = 0; i < 4; ++i) text[kInteractiveOffset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

namespace tallowbrindsey::notify {

std::int32_t SettingNumber(std::string_view text) {
    const std::string trimmed = Trimmed(text);
    std::string_view digits = trimmed;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return 0;
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

EmailSettings ReadEmailSettings(const IniManager* ini) {
    const auto read = [ini](const char* key) {
        std::string value = ini ? ini->ReadSetting("EMAIL", key) : IniManager::kUnknown;
        return value.substr(0, 255);
    };
    EmailSettings settings;
    for (const char* key : {"SERVER", "PORT"}) {
        const std::string value = read(key);
        if (value == IniManager::kUnknown || Trimmed(value).empty()) settings.missing.emplace_back(key);
    }
    settings.server = read("SERVER").substr(0, 252);
    settings.port = static_cast<std::uint16_t>(static_cast<std::uint32_t>(SettingNumber(read("PORT"))) & 0xFFFF);
    settings.user = read("USER");
    settings.password = read("PASSWORD");
    settings.starttls = SettingNumber(read("TLS")) != 0;
    settings.implicit_tls = SettingNumber(read("SSL")) != 0;
    const std::string ca_file = ini ? ini->ReadSetting("EMAIL", "CAFILE") : IniManager::kUnknown;
    if (ca_file != IniManager::kUnknown) settings.ca_file = Trimmed(ca_file);
    return settings;
}

std::optional<std::string> DecodeEncodedWords(std::string_view text) {
    std::string out;
    std::string pending_blank;  // blanks between two encoded words are dropped
    bool after_word = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, 2) != "=?") {
            const auto next = text.find("=?", i);
            const std::string_view plain = text.substr(i, next == std::string_view::npos ? next : next - i);
            if (after_word && text::IsBlank(plain, text::kSpaceTab)) {
                pending_blank = plain;
            } else {
                out += plain;
                after_word = false;
            }
            if (next == std::string_view::npos) break;
            i = next;
            continue;
        }
        const auto charset_end = text.find('?', i + 2);
        if (charset_end == std::string_view::npos || charset_end + 2 >= text.size() ||
            text[charset_end + 2] != '?')
            return std::nullopt;
        const auto end = text.find("?=", charset_end + 3);
        if (end == std::string_view::npos) return std::nullopt;
        std::string charset = text::ToLower(text.substr(i + 2, charset_end - i - 2));
        if (const auto star = charset.find('*'); star != std::string::npos) charset.resize(star);  // RFC 2231 language
        const char encoding = text::ToUpper(text[charset_end + 1]);
        const std::string_view encoded = text.substr(charset_end + 3, end - charset_end - 3);
        std::optional<std::string> decoded = encoding == 'Q'   ? DecodeQ(encoded)
                                             : encoding == 'B' ? DecodeB(encoded)
                                                               : std::nullopt;
        if (!decoded) return std::nullopt;
        if (charset == "utf-8" || charset == "utf8") *decoded = text::Utf8ToLatin1(*decoded);
        out += *decoded;
        pending_blank.clear();
        after_word = true;
        i = end + 2;
    }
    return out;
}

namespace {

// One character of a Q-encoded word, in the forms allowed in a phrase as
// well as in a subject.
std::string QToken(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) && byte < 0x80) return std::string(1, c);
    if (c == ' ') return "_";
    if (c == '!' || c == '*' || c == '+' || c == '-' || c == '/') return std::string(1, c);
    static constexpr char kHex[] = "0123456789ABCDEF";
    return {'=', kHex[byte >> 4], kHex[byte & 0xF]};
}

bool Ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

constexpr std::string_view kWordPrefix = "=?iso-8859-1?Q?";
constexpr std::string_view kWordSuffix = "?=";

}  // namespace

std::string EncodePhrase(std::string_view phrase) {
    if (Ascii(phrase)) return std::string(phrase);
    // Words of at most 75 characters, separated by blanks that decoding drops.
    const std::size_t budget = 75 - kWordPrefix.size() - kWordSuffix.size();
    std::string out;
    std::string word;
    const auto flush = [&] {
        if (!out.empty()) out += ' ';
        out += std::string(kWordPrefix) + word + std::string(kWordSuffix);
        word.clear();
    };
    for (const char c : phrase) {
        const std::string token = QToken(c);
        if (word.size() + token.size() > budget) flush();
        word += token;
    }
    flush();
    return out;
}

std::string HeaderAddressList(std::string_view list) {
    std::string out;
    for (const std::string& address : SplitAddresses(list)) {
        if (!out.empty()) out += ", ";
        const auto open = address.rfind('<');
        if (Ascii(address) || open == std::string::npos) {
            out += address;
            continue;
        }
        std::string phrase = Trimmed(std::string_view(address).substr(0, open));
        if (phrase.size() >= 2 && phrase.front() == '"' && phrase.back() == '"') {
            std::string unquoted;
            for (std::size_t i = 1; i + 1 < phrase.size(); ++i) {
                if (phrase[i] == '\\' && i + 2 < phrase.size()) ++i;
                unquoted += phrase[i];
            }
            phrase = std::move(unquoted);
        }
        if (!phrase.empty()) out += EncodePhrase(phrase) + " ";
        out += address.substr(open);
    }
    return out;
}

std::string FileNameParameter(std::string_view name) {
    if (Ascii(name)) {
        std::string out = "filename=\"";
        for (const char c : name) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "filename*=iso-8859-1''";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80) out += c;
        else if (std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos) out += c;
        else out += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    }
    return out;
}

std::string EncodeSubject(std::string_view subject) {
    std::string text(subject);
    if (text.size() >= 4 && text.starts_with("=?") && text.ends_with("?="))
        if (auto decoded = DecodeEncodedWords(text)) text = std::move(*decoded);
    static constexpr std::string_view kPrefix = "=?iso-8859-1?Q?";
    static constexpr std::string_view kSuffix = "?=";
    const std::size_t budget = kSubjectLimit - kPrefix.size() - kSuffix.size();
    std::string encoded;
    for (const char c : text) {
        const std::string token = QToken(c);
        if (encoded.size() + token.size() > budget) break;  // never half a "=XX"
        encoded += token;
    }
    return std::string(kPrefix) + encoded + std::string(kSuffix);
}

std::string ToCrlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

bool Fits7bit(std::string_view crlf_text) {
    std::size_t line = 0;
    for (std::size_t i = 0; i < crlf_text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(crlf_text[i]);
        if (byte > 127) return false;
        if (crlf_text.substr(i, 2) == "\r\n") {
            line = 0;
            ++i;
        } else if (++line > 998) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> SplitAddresses(std::string_view list) {
    std::vector<std::string> addresses;
    std::string current;
    bool quoted = false;
    bool angled = false;
    const auto flush = [&] {
        std::string address = Trimmed(current);
        if (!address.empty()) addresses.push_back(std::move(address));
        current.clear();
    };
    for (const char c : list) {
        if (c == '"' && !angled) quoted = !quoted;
        else if (c == '<' && !quoted) angled = true;
        else if (c == '>' && !quoted) angled = false;
        if ((c == ',' || c == ';') && !quoted && !angled) flush();
        else current += c;
    }
    flush();
    return addresses;
}

std::string BareAddress(std::string_view address) {
    const auto open = address.rfind('<');
    if (open != std::string_view::npos) {
        const auto close = address.find('>', open);
        if (close != std::string_view::npos) return Trimmed(address.substr(open + 1, close - open - 1));
    }
    return Trimmed(address);
}

namespace {

// A file the HTML may carry along: a name relative to the current folder
// (no absolute path, no drive or scheme, no part beginning with "." and so
// no ".."), not one of the library's files, of an image type.
bool EmbeddableName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    for (const char c : name)
        if (c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    std::size_t start = 0;
    for (;;) {
        const auto end = name.find_first_of("/\\", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty() || part.front() == '.' || api::IsOwnFile(part)) return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return MimeTypeOf(name).starts_with("image/");
}

bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
}

}  // namespace

bool PlainAddress(std::string_view bare) {
    if (bare.empty()) return false;
    for (const char c : bare) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '<' || c == '>') return false;
    }
    return true;
}

std::string EmbedImages(std::string_view html, std::vector<EmbeddedImage>& images) {
    const std::string token = RandomToken();
    std::string out;
    std::size_t copied = 0;
    // An attribute value [start, end) that names an image to embed.
    const auto embed = [&](std::size_t start, std::size_t end) {
        const std::string file(html.substr(start, end - start));
        if (!EmbeddableName(file) || !ReadableFile(file)) return;
        std::string content_id;
        for (const auto& image : images)
            if (image.file == file) content_id = image.content_id;
        if (content_id.empty()) {
            content_id = "part" + std::to_string(images.size() + 1) + "." + token + "@tallowbrindsey";
            images.push_back({file, content_id});
        }
        out.append(html.substr(copied, start - copied));
        out += "cid:" + content_id;
        copied = end;
    };
    const auto blank = [&](std::size_t at) { return at < html.size() && std::isspace(static_cast<unsigned char>(html[at])); };
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i, 4) == "<!--") {
            const auto close = html.find("-->", i + 4);
            if (close == std::string_view::npos) break;
            i = close + 3;
            continue;
        }
        std::size_t j = i + 1;
        if (j >= html.size() || !std::isalpha(static_cast<unsigned char>(html[j]))) {
            ++i;
            continue;  // "<" in text, an end tag or a declaration
        }
        while (j < html.size() && NameChar(html[j])) ++j;
        const std::string tag = text::ToLower(html.substr(i + 1, j - i - 1));
        // The attributes, up to the tag's end.
        for (;;) {
            while (blank(j) || (j < html.size() && html[j] == '/')) ++j;
            if (j >= html.size() || html[j] == '>') break;
            const std::size_t name_start = j;
            while (j < html.size() && !blank(j) && html[j] != '=' && html[j] != '>' && html[j] != '/') ++j;
            if (j == name_start) {
                ++j;
                continue;
            }
            const std::string name = text::ToLower(html.substr(name_start, j - name_start));
            while (blank(j)) ++j;
            if (j >= html.size() || html[j] != '=') continue;  // an attribute without value
            ++j;
            while (blank(j)) ++j;
            if (j >= html.size()) break;
            std::size_t start = j;
            std::size_t end;
            if (html[j] == '"' || html[j] == '\'') {
                start = j + 1;
                end = html.find(html[j], start);
                if (end == std::string_view::npos) {
                    j = html.size();
                    break;
                }
                j = end + 1;
            } else {
                end = start;
                while (end < html.size() && !blank(end) && html[end] != '>') ++end;
                j = end;
            }
            if ((name == "src" && tag == "img") || name == "background") embed(start, end);
        }
        i = j;
    }
    out.append(html.substr(copied));
    return out;
}

std::string MimeTypeOf(std::string_view file) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".png", "image/png"},       {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},       {".bmp", "image/bmp"},        {".svg", "image/svg+xml"},
        {".webp", "image/webp"},     {".txt", "text/plain"},       {".htm", "text/html"},
        {".html", "text/html"},      {".pdf", "application/pdf"},  {".xml", "application/xml"},
        {".csv", "text/csv"},        {".zip", "application/zip"},
    };
    const std::string lower = text::ToLower(file);
    for (const auto& [extension, type] : kTypes)
        if (lower.ends_with(extension)) return std::string(type);
    return "application/octet-stream";
}

BuildResult BuildMessage(const EmailRequest& request, const std::string& sender, const std::string& recipient) {
    // A line break would let a value start a header line of its own.
    const std::pair<const std::string*, const char*> header_values[] = {
        {&sender, "the sender address"},         {&recipient, "the recipient address"},
        {&request.cc_addresses, "the copy addresses"}, {&request.bcc_addresses, "the blind-copy addresses"},
        {&request.subject, "the subject"},        {&request.attachments, "the attachment list"},
    };
    for (const auto& [value, what] : header_values)
        if (HasLineBreak(*value)) return {std::nullopt, std::string("Line break in ") + what};

    // An address that would end early or carry SMTP parameters after it never
    // reaches MAIL FROM or RCPT TO.
    const std::pair<const std::string*, const char*> address_lists[] = {
        {&sender, "the sender address"}, {&recipient, "the recipient address"},
        {&request.cc_addresses, "the copy addresses"}, {&request.bcc_addresses, "the blind-copy addresses"},
    };
    for (const auto& [list, what] : address_lists) {
        for (const char c : *list)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {std::nullopt, std::string("Bad address in ") + what};
        for (const std::string& address : SplitAddresses(*list)) {
            const auto open = address.rfind('<');
            const auto close = open == std::string::npos ? open : address.find('>', open);
            const bool ends_at_bracket = close == std::string::npos || close + 1 == address.size();
            if (!ends_at_bracket || !PlainAddress(BareAddress(address)))
                return {std::nullopt, std::string("Bad address in ") + what};
        }
    }

    OutgoingMessage message;
    message.mail_from = BareAddress(sender);
    for (const std::string* list : {&recipient, &request.cc_addresses, &request.bcc_addresses})
        for (const std::string& address : SplitAddresses(*list)) message.recipients.push_back(BareAddress(address));
    if (message.recipients.empty()) return {std::nullopt, "No recipient"};

    message.headers.push_back(DateHeader());
    if (!sender.empty()) message.headers.push_back("From: " + HeaderAddressList(sender));
    if (!recipient.empty()) message.headers.push_back("To: " + HeaderAddressList(recipient));
    if (!request.cc_addresses.empty()) message.headers.push_back("Cc: " + HeaderAddressList(request.cc_addresses));
    message.headers.push_back("Subject: " + EncodeSubject(request.subject));
    message.headers.push_back("Message-ID: <" + RandomToken() + "." + std::to_string(std::time(nullptr)) +
                              "@tallowbrindsey>");

    message.text_body = ToCrlf(request.text_body);
    message.text_quoted_printable = !Fits7bit(message.text_body);
    if (!request.html_body.empty())
        message.html_body = ToCrlf(EmbedImages(request.html_body, message.images));

    StringTheory list(request.attachments);
    list.Split(",");
    for (const std::string& entry : list.Lines()) {
        std::string file = Trimmed(entry);
        if (file.empty()) continue;
        if (!ReadableFile(file)) return {std::nullopt, "Cannot read the attachment " + file};
        message.attachments.push_back(std::move(file));
    }
    return {std::move(message), {}};
}

}  // namespace tallowbrindsey::notify
