// The SMTP client of the e-mail window: libcurl's SMTP and MIME support on
// the window's event loop, one message at a time from a queue, and the
// transcript of the conversation with the credentials masked.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <curl/curl.h>

#include "notify/email_message.h"
#include "platform/event_loop.h"

namespace tallowbrindsey::notify {

// The conversation as the window shows it: a ">>>:" block for every packet
// sent and a "<<<:" block for every packet received, at most kLimit
// characters. Whatever an AUTH command carries, and every line sent after
// it until the server answers other than 334, is masked, whether or not the
// block is kept.
class Transcript {
public:
    static constexpr std::size_t kLimit = 16384;
    static constexpr std::string_view kMask = "********";

    // `keep` false: only the masking state follows the conversation.
    void Sent(std::string_view packet, bool keep);
    void Received(std::string_view packet, bool keep);
    const std::string& Text() const { return text_; }

private:
    void Append(std::string_view marker, std::string_view packet);

    std::string text_;
    bool masking_ = false;  // lines sent now carry credentials
    bool mid_line_ = false;  // the last packet sent ended inside a line
};

// How long one message may take, from the connection to the server's
// answer to QUIT: every wait on the server ends inside it.
inline constexpr std::chrono::milliseconds kSendBound{120'000};
// Tests shorten it; zero restores kSendBound.
void SetSendBoundForTests(std::chrono::milliseconds bound);

// Sends on a thread of its own, one message at a time from the queue, so the
// window's thread never waits on the server (libcurl waits for the answer
// to the final dot and to QUIT without returning); the outcomes and the
// transcript reach the hooks on the loop's thread.
class SmtpClient {
public:
    struct Hooks {
        std::function<void()> sent;  // the server accepted a message
        std::function<void(const std::string& error)> failed;
        std::function<void()> transcript_changed;
    };

    SmtpClient(platform::EventLoop& loop, Hooks hooks);
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // Queues the message; it goes out after those queued before it.
    void Queue(EmailSettings settings, OutgoingMessage message);
    // Messages queued or on their way.
    bool Busy() const { return current_ != nullptr || !queue_.empty(); }
    // Drops every queued message and ends the one on its way (within about a
    // second) without ending its data.
    void Drop();

    void SetKeepTranscript(bool keep);
    Transcript GetTranscript() const;

    struct Transfer;

private:
    void ScheduleNext();
    void StartNext();
    void Woken();
    void Join();
    void Wake();
    static int OnDebug(CURL* easy, curl_infotype type, char* data, size_t size, void* transfer);

    platform::EventLoop& loop_;
    Hooks hooks_;
    std::deque<std::pair<EmailSettings, OutgoingMessage>> queue_;
    std::unique_ptr<Transfer> current_;
    std::thread worker_;
    int wake_fd_ = -1;  // an eventfd the worker signals
    mutable std::mutex mutex_;  // what the worker shares with the loop's thread:
    Transcript transcript_;
    bool keep_transcript_ = false;
    bool transcript_changed_ = false;
    bool finished_ = false;
    CURLcode result_ = CURLE_OK;
    int next_timer_ = 0;
    int deadline_timer_ = 0;
};

}  // namespace tallowbrindsey::notify
