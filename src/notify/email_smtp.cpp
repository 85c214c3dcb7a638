/*
 * Sends queued messages one at a time over SMTP with libcurl, running each transfer on a worker
 * thread and reporting its outcome through hooks on the event loop's thread. Queue arms a zero
 * timer, StartNext prepares a Transfer and starts the worker, and the worker signals an eventfd
 * that makes Woken join it and call sent or failed. Meanwhile libcurl's debug callback feeds the
 * dialogue into a transcript that masks credentials. mutex_ guards the transcript and the finish
 * flags, which both threads use; the queue, the timers and current_ belong to the loop's thread.
 * Drop ends a running transfer by shutting down its sockets and waiting for the worker.
 */
#include "notify/email_smtp.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>

#include "notify/ca_store.h"
#include "notify/curl_multi.h"
#include "platform/text.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey::notify {

namespace {

std::atomic<long long> g_bound_ms{0};

// A stored value of zero or below selects kSendBound. Prepare reads this once for each transfer,
// so a change does not touch one that is already running.
std::chrono::milliseconds SendBound() {
    const long long test = g_bound_ms.load();
    return test > 0 ? std::chrono::milliseconds(test) : kSendBound;
}

// "/tmp/a.png" gives "a.png"; a path without a slash comes back whole.
std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void SetSendBoundForTests(std::chrono::milliseconds bound) { g_bound_ms = bound.count(); }

// ---- transcript

void Transcript::Sent(std::string_view packet, bool keep) {
    // The lines are worked through even when keep is false, because masking_ and mid_line_ must be
    // right if the transcript is switched on in the middle of a login.
    std::string shown;
    std::size_t i = 0;
    while (i < packet.size()) {
        const auto newline = packet.find('\n', i);
        const std::size_t next = newline == std::string_view::npos ? packet.size() : newline + 1;
        std::string_view line = packet.substr(i, next - i);
        std::string_view ending;
        if (line.ends_with("\r\n")) ending = "\r\n";
        else if (line.ends_with('\n')) ending = "\n";
        std::string content(line.substr(0, line.size() - ending.size()));
        // Only the first piece of a packet can continue an earlier line, namely when the last
        // packet ended without a line end. Such a piece is not tested for "AUTH ", since it does
        // not start a command.
        const bool continued = i == 0 && mid_line_;
        // While masking_ is set each non-empty line is replaced whole, which covers the answers to
        // a login's challenges. Received clears the flag.
        if (masking_) {
            if (!content.empty()) content = kMask;
        } else if (!continued && text::StartsWithNoCase(content, "AUTH ")) {
            // The mechanism stays readable; whatever follows it is a credential.
            const auto mechanism_end = content.find(' ', 5);
            // The search starts at 5, just past "AUTH ". "AUTH PLAIN abc" becomes "AUTH PLAIN "
            // and the mask, while "AUTH LOGIN" has no second blank and stays as it is; in both
            // cases the following lines are masked.
            if (mechanism_end != std::string::npos) content = content.substr(0, mechanism_end) + " " + std::string(kMask);
            masking_ = true;
        }
        shown += content;
        shown += ending;
        mid_line_ = ending.empty();
        i = next;
    }
    if (keep) Append(">>>:", shown);
}

void Transcript::Received(std::string_view packet, bool keep) {
    std::size_t i = 0;
    while (i < packet.size()) {
        const auto newline = packet.find('\n', i);
        const std::string_view line = packet.substr(i, newline == std::string_view::npos ? newline : newline - i);
        // 334 is the server asking for the next step of the login, so masking goes on. Another
        // numbered answer, such as 235 or 535, ends the login and with it the masking.
        if (line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) && line.substr(0, 3) != "334")
            masking_ = false;
        if (newline == std::string_view::npos) break;
        i = newline + 1;
    }
    if (keep) Append("<<<:", packet);
}

// The start of the dialogue is what survives: with 10 characters left below kLimit, the first 10
// of the block are added, and once the text is full new blocks are dropped.
void Transcript::Append(std::string_view marker, std::string_view packet) {
    text_ = Clip(text_);
    std::string block = "\r\n" + std::string(marker) + "\r\n" + Clip(packet);
    if (text_.size() >= kLimit) return;
    text_ += block.substr(0, kLimit - text_.size());
}

// ---- client

struct SmtpClient::Transfer {
    // Set by StartNext before the worker runs; OnDebug reaches the client's mutex and transcript
    // through it.
    SmtpClient* client = nullptr;
    CURL* easy = curl_easy_init();
    CURLU* url = curl_url();
    curl_slist* headers = nullptr;
    curl_slist* recipients = nullptr;
    curl_mime* mime = nullptr;
    // libcurl keeps a pointer to this buffer, so it must live as long as the easy handle.
    char error[CURL_ERROR_SIZE] = {};
    CaTrust trust;
    // Written under the client's mutex and read by ErrorText after the worker has been joined.
    std::string last_answer;  // the server's last answer line, by the worker
    // Deadline and bound are set by Prepare before the worker starts and do not change afterwards,
    // so they need no lock.
    std::chrono::steady_clock::time_point deadline;
    std::chrono::milliseconds bound{0};
    std::atomic<bool> stop{false};  // Drop: end it now
    std::atomic<bool> late{false};  // the bound has passed

    // The transfer's sockets, so that the bound can end a wait at once: a
    // socket shut down wakes libcurl's wait with an error.
    std::mutex socket_mutex;
    // Holds a socket from OnOpenSocket until OnCloseSocket. Both run inside libcurl while ShutDown
    // comes from the loop's thread, hence the mutex.
    std::vector<curl_socket_t> sockets;
    void ShutDown() {
        std::lock_guard lock(socket_mutex);
        for (const curl_socket_t socket : sockets) ::shutdown(socket, SHUT_RDWR);
    }

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The easy handle goes first because it still refers to the URL, the lists and the MIME tree.
    // Cleaning it up may call OnCloseSocket, which works because the members outlive this body.
    // The libcurl functions accept null, so a half-prepared transfer can be destroyed too.
    ~Transfer() {
        curl_easy_cleanup(easy);
        curl_mime_free(mime);
        curl_url_cleanup(url);
        curl_slist_free_all(headers);
        curl_slist_free_all(recipients);
    }
};

namespace {

using Transfer = SmtpClient::Transfer;

// SOCK_CLOEXEC keeps the socket out of programs the process starts. A socket opened after ShutDown
// has run is missed by it; OnProgress then ends the transfer.
curl_socket_t OnOpenSocket(void* data, curlsocktype, curl_sockaddr* address) {
    auto* transfer = static_cast<Transfer*>(data);
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket == CURL_SOCKET_BAD) return socket;
    std::lock_guard lock(transfer->socket_mutex);
    transfer->sockets.push_back(socket);
    return socket;
}

// The socket leaves the list before it is closed, under the same lock. Otherwise ShutDown could
// hit a descriptor number that the system has already given to something else.
int OnCloseSocket(void* data, curl_socket_t socket) {
    auto* transfer = static_cast<Transfer*>(data);
    std::lock_guard lock(transfer->socket_mutex);
    std::erase(transfer->sockets, socket);
    return ::close(socket);
}

// A non-zero return makes libcurl abort the transfer. late is set so that ErrorText reports the
// time limit and not an abort.
int OnProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(data);
    if (transfer->stop) return 1;
    if (std::chrono::steady_clock::now() >= transfer->deadline) {
        transfer->late = true;
        return 1;
    }
    return 0;
}

// libcurl copies the text, so the message may be gone when the worker sends it. The 7bit encoder
// changes nothing and fails on bytes above 127, so such text needs quoted_printable.
void AddTextPart(curl_mime* into, const std::string& text, const char* type, bool quoted_printable) {
    curl_mimepart* part = curl_mime_addpart(into);
    curl_mime_data(part, text.data(), text.size());
    curl_mime_type(part, type);
    curl_mime_encoder(part, quoted_printable ? "quoted-printable" : "7bit");
}

// The new part takes over the ownership of parts, so freeing the outer tree frees the inner one
// too.
curl_mimepart* AddContainer(curl_mime* into, curl_mime* parts, const char* type) {
    curl_mimepart* part = curl_mime_addpart(into);
    curl_mime_subparts(part, parts);
    curl_mime_type(part, type);
    return part;
}

// The message as libcurl's MIME tree: the text (and the HTML with its
// images) first, the attachments after it.
std::string BuildMime(Transfer& transfer, const OutgoingMessage& message) {
    CURL* easy = transfer.easy;
    // Stored in the transfer at once, so that its destructor frees the tree when a later step
    // returns an error.
    transfer.mime = curl_mime_init(easy);
    static constexpr const char* kText = "text/plain; charset=iso-8859-1";
    static constexpr const char* kHtml = "text/html; charset=iso-8859-1";
    if (message.html_body.empty()) {
        AddTextPart(transfer.mime, message.text_body, kText, message.text_quoted_printable);
    } else {
        curl_mime* alternative = curl_mime_init(easy);
        // Mail readers take the last alternative they can show, so plain text has to come before
        // the HTML. An empty text body adds no part.
        if (!message.text_body.empty())
            AddTextPart(alternative, message.text_body, kText, message.text_quoted_printable);
        AddTextPart(alternative, message.html_body, kHtml, true);
        if (message.images.empty()) {
            AddContainer(transfer.mime, alternative, "multipart/alternative");
        } else {
            // With images the HTML sits one level deeper: related holds the alternative part first
            // and then the images it refers to.
            curl_mime* related = curl_mime_init(easy);
            AddContainer(related, alternative, "multipart/alternative");
            for (const EmbeddedImage& image : message.images) {
                curl_mimepart* part = curl_mime_addpart(related);
                if (curl_mime_filedata(part, image.file.c_str()) != CURLE_OK) {
                    // related is not yet attached to transfer.mime, so it must be freed here; that
                    // also frees alternative, which it already owns.
                    curl_mime_free(related);
                    return "Cannot read the image " + image.file;
                }
                curl_mime_type(part, MimeTypeOf(image.file).c_str());
                curl_mime_encoder(part, "base64");
                // The angle brackets belong to the header only: an id of "x1" is written <x1> here
                // and cid:x1 in the HTML.
                curl_slist* headers = curl_slist_append(nullptr, ("Content-ID: <" + image.content_id + ">").c_str());
                headers = curl_slist_append(
                    headers, ("Content-Disposition: inline; " + FileNameParameter(BaseName(image.file))).c_str());
                // The final 1 hands the list to the part, which frees it.
                curl_mime_headers(part, headers, 1);
            }
            AddContainer(transfer.mime, related, "multipart/related");
        }
    }
    for (const std::string& file : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(transfer.mime);
        if (curl_mime_filedata(part, file.c_str()) != CURLE_OK) return "Cannot read the attachment " + file;
        curl_mime_type(part, MimeTypeOf(file).c_str());
        curl_mime_encoder(part, "base64");
        // The name in 7-bit form: libcurl would copy its bytes as they are.
        curl_mime_headers(part,
                          curl_slist_append(nullptr, ("Content-Disposition: attachment; " +
                                                      FileNameParameter(BaseName(file))).c_str()),
                          1);
    }
    return {};
}

// Sets the transfer up, or tells why it cannot start.
std::string Prepare(Transfer& transfer, const EmailSettings& settings, const OutgoingMessage& message) {
    CURL* easy = transfer.easy;
    if (!easy || !transfer.url) return "Out of memory";
    // Checked before the port, as a missing PORT would also read as 0. With both keys absent the
    // text ends in "SERVER, PORT".
    if (!settings.missing.empty()) {
        std::string keys;
        for (const std::string& key : settings.missing) keys += (keys.empty() ? "" : ", ") + key;
        return "Missing setting in section [EMAIL] of the INI file: " + keys;
    }
    if (settings.port == 0) return "No port to connect to (PORT is 0)";
    const bool tls = settings.implicit_tls || settings.starttls;
    // implicit_tls wins when both flags are set: smtps encrypts from the first byte, and STARTTLS
    // is then not requested below.
    curl_url_set(transfer.url, CURLUPART_SCHEME, settings.implicit_tls ? "smtps" : "smtp", 0);
    if (curl_url_set(transfer.url, CURLUPART_HOST, settings.server.c_str(), 0) != CURLUE_OK)
        return "Bad server name " + settings.server;
    curl_url_set(transfer.url, CURLUPART_PORT, std::to_string(settings.port).c_str(), 0);
    // libcurl uses this handle without copying it, so it belongs to the transfer and is freed
    // after the easy handle.
    curl_easy_setopt(easy, CURLOPT_CURLU, transfer.url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    // The transfer runs on a worker thread, where libcurl must not use signals for its time-outs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl's own time-outs do not cover the wait for QUIT at the close:
    // at the bound the loop's timer shuts the sockets down, and the progress
    // callback (called at least once a second in every wait) ends the rest.
    transfer.bound = SendBound();
    transfer.deadline = std::chrono::steady_clock::now() + transfer.bound;
    const long bound = static_cast<long>(transfer.bound.count());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, bound);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, bound);
    // This option takes whole seconds, so the bound is rounded up: 1500 ms gives (1500 + 999) /
    // 1000 = 2. Rounding down would let it expire before the bound.
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, (bound + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    // Without this libcurl does not call OnProgress, and neither stop nor the deadline would be
    // noticed there.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &OnCloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &transfer);
    // The connection closes with this transfer, so QUIT is waited for here,
    // inside the bound, not later by a handle without it.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);

    // STARTTLS is required when asked for: never a fall-back to plain.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, settings.starttls && !settings.implicit_tls ? CURLUSESSL_ALL : CURLUSESSL_NONE);
    if (tls) {
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 makes libcurl compare the certificate with the server name, in addition to the check
        // of its chain above.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (std::string error = transfer.trust.Apply(easy, settings.ca_file); !error.empty()) return error;
    }
    // Without a user name no login is set up, and a password on its own is ignored.
    if (!settings.user.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, settings.password.c_str());
    }

    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, message.mail_from.c_str());
    for (const std::string& recipient : message.recipients)
        transfer.recipients = curl_slist_append(transfer.recipients, recipient.c_str());
    // libcurl copies strings such as the sender but not lists. The recipients and headers
    // therefore stay in the transfer until the easy handle is cleaned up.
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, transfer.recipients);
    for (const std::string& header : message.headers)
        transfer.headers = curl_slist_append(transfer.headers, header.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    if (std::string error = BuildMime(transfer, message); !error.empty()) return error;
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer.mime);
    return {};
}

// Call this only after the worker has been joined, because it reads fields the worker writes. late
// is tested as well as the result code, since a socket shut down at the bound can surface as a
// plain connection error.
std::string ErrorText(CURLcode result, const Transfer& transfer) {
    if (result == CURLE_OPERATION_TIMEDOUT || transfer.late) {
        const auto ms = transfer.bound.count();
        // A bound of 30000 reads "30 seconds", one of 1500 reads "1500 ms".
        return "The mail server did not finish within " +
               (ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms");
    }
    std::string text = transfer.error;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) {
        text = curl_easy_strerror(result);
        // libcurl leaves its buffer empty when the server refused the login.
        if (!transfer.last_answer.empty()) text += "; the server answered " + transfer.last_answer;
    }
    return text;
}

}  // namespace

// A failed eventfd is not reported here; StartNext then fails each message with "Out of
// resources".
SmtpClient::SmtpClient(platform::EventLoop& loop, Hooks hooks) : loop_(loop), hooks_(std::move(hooks)) {
    GlobalCurlInit();
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ >= 0) loop_.WatchFd(wake_fd_, POLLIN, [this](int, short) { Woken(); });
}

// Drop must come first: it joins the worker, which writes to wake_fd_. The timer is cancelled
// because its callback holds this.
SmtpClient::~SmtpClient() {
    Drop();
    if (next_timer_) loop_.CancelTimer(next_timer_);
    if (wake_fd_ >= 0) {
        loop_.UnwatchFd(wake_fd_);
        ::close(wake_fd_);
    }
}

// Only arms a timer, so no hook runs before Queue returns. Messages are sent in the order queued.
void SmtpClient::Queue(EmailSettings settings, OutgoingMessage message) {
    queue_.emplace_back(std::move(settings), std::move(message));
    ScheduleNext();
}

// Dropped messages call neither sent nor failed. stop is set before the sockets go, so that it is
// already visible when libcurl wakes; the transfer is released only after Join, as the worker uses
// it by plain pointer. Blocks until the worker ends.
void SmtpClient::Drop() {
    queue_.clear();
    if (current_) {
        current_->stop = true;
        current_->ShutDown();  // never the end of the data: only the socket goes
        Join();
        current_.reset();
    }
}

void SmtpClient::SetKeepTranscript(bool keep) {
    std::lock_guard lock(mutex_);
    keep_transcript_ = keep;
}

Transcript SmtpClient::GetTranscript() const {
    std::lock_guard lock(mutex_);
    // A copy taken under the lock, so the caller can read it while the worker goes on adding to
    // the original.
    return transcript_;
}

void SmtpClient::ScheduleNext() {
    // Allows one transfer and one pending timer at a time. A message queued during a transfer
    // waits until Woken calls this again.
    if (current_ || queue_.empty() || next_timer_) return;
    next_timer_ = loop_.AddTimer(std::chrono::milliseconds(0), [this] {
        // Cleared first, or the ScheduleNext calls inside StartNext would take the spent timer for
        // a pending one.
        next_timer_ = 0;
        StartNext();
    });
}

void SmtpClient::StartNext() {
    if (current_ || queue_.empty()) return;
    auto [settings, message] = std::move(queue_.front());
    queue_.pop_front();
    auto transfer = std::make_unique<Transfer>();
    transfer->client = this;
    if (wake_fd_ < 0) {
        ScheduleNext();
        hooks_.failed("Out of resources");
        return;
    }
    // The next message is scheduled before the hook is called, so one that cannot be prepared does
    // not hold up the rest. If the hook calls Drop, the timer simply finds an empty queue.
    if (std::string error = Prepare(*transfer, settings, message); !error.empty()) {
        ScheduleNext();
        hooks_.failed(error);
        return;
    }
    curl_easy_setopt(transfer->easy, CURLOPT_DEBUGFUNCTION, &SmtpClient::OnDebug);
    // The address stays valid when the unique_ptr moves to current_, since only the pointer's
    // owner changes. OnDebug is called only with VERBOSE on.
    curl_easy_setopt(transfer->easy, CURLOPT_DEBUGDATA, transfer.get());
    curl_easy_setopt(transfer->easy, CURLOPT_VERBOSE, 1L);
    current_ = std::move(transfer);
    {
        std::lock_guard lock(mutex_);
        finished_ = false;
    }
    // Runs on the loop's thread while the worker may be blocked in a wait. late is set before the
    // shutdown, so that the resulting error is reported as the time limit.
    deadline_timer_ = loop_.AddTimer(current_->bound, [this] {
        deadline_timer_ = 0;
        if (!current_) return;
        current_->late = true;
        current_->ShutDown();
    });
    // The worker borrows the transfer; current_ must not be released before Join. The result is
    // published under the lock before Wake, so Woken finds it.
    worker_ = std::thread([this, transfer = current_.get()] {
        const CURLcode result = curl_easy_perform(transfer->easy);
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
            result_ = result;
        }
        Wake();
    });
}

// Writes add up in the eventfd's counter, so several wakes may arrive as one. A write that fails
// because the counter is full loses nothing: the descriptor is readable already.
void SmtpClient::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
}

// The deadline timer is cancelled so that it cannot strike the next transfer. Clearing finished_
// makes a wake-up left over from a dropped transfer harmless: Woken then finds nothing finished.
void SmtpClient::Join() {
    if (deadline_timer_) loop_.CancelTimer(deadline_timer_);
    deadline_timer_ = 0;
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(mutex_);
    finished_ = false;
}

// The counter is emptied before the flags are read. A wake that comes in between makes the
// descriptor readable again and causes another call, so no change is lost.
void SmtpClient::Woken() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(wake_fd_, &count, sizeof count);
    bool changed = false;
    bool finished = false;
    CURLcode result = CURLE_OK;
    {
        std::lock_guard lock(mutex_);
        changed = transcript_changed_ && keep_transcript_;
        transcript_changed_ = false;
        finished = finished_ && current_;
        result = result_;
    }
    // Called without the lock, because the hook may fetch the transcript through GetTranscript,
    // which takes the same mutex.
    if (changed && hooks_.transcript_changed) hooks_.transcript_changed();
    if (!finished) return;
    Join();
    // current_ is emptied first, so that ScheduleNext can arm the next message. The local owner
    // keeps the transfer alive for ErrorText and frees it after the hook.
    const std::unique_ptr<Transfer> transfer = std::move(current_);
    ScheduleNext();
    if (result == CURLE_OK) hooks_.sent();
    else hooks_.failed(ErrorText(result, *transfer));
}

// On the worker's thread.
int SmtpClient::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* data_pointer) {
    auto* transfer = static_cast<Transfer*>(data_pointer);
    SmtpClient* client = transfer->client;
    const std::string_view packet(data, size);
    bool keep = false;
    {
        // Held over the whole switch, since the transcript's state and last_answer change with
        // each packet, whether or not the text is kept.
        std::lock_guard lock(client->mutex_);
        keep = client->keep_transcript_;
        switch (type) {
            case CURLINFO_HEADER_OUT:
            case CURLINFO_DATA_OUT:
                client->transcript_.Sent(packet, keep);
                break;
            case CURLINFO_HEADER_IN: {
                client->transcript_.Received(packet, keep);
                std::string line(packet);
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
                    line.pop_back();
                // Keeps the last line of an answer: "250-SIZE" followed by "250 OK" leaves "250
                // OK".
                if (const auto last = line.rfind('\n'); last != std::string::npos) line.erase(0, last + 1);
                transfer->last_answer = line;
                break;
            }
            default:
                return 0;  // libcurl's own notes and the TLS bytes stay out
        }
        if (keep) client->transcript_changed_ = true;
    }
    // The loop is woken only for a transcript that is kept, and after the lock is released, so
    // Woken need not wait for it.
    if (keep) client->Wake();
    return 0;
}

}  // namespace tallowbrindsey::notify
