#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/trace_internal.h"

namespace tallowbrindsey {

namespace {

std::mutex g_sink_mutex;
// A function-local static: built at start-up, so destroyed only after the
// shut-down that still traces.
std::shared_ptr<TraceSink>& Sink() {
    static std::shared_ptr<TraceSink> sink;
    return sink;
}

std::shared_ptr<TraceSink> CurrentSink() {
    std::lock_guard lock(g_sink_mutex);
    return Sink();
}

// Procedures open on this thread.
thread_local int t_depth = 0;

// Lines kept in memory and written out together: one write per export call
// in place of one per line.
class StreamSink final : public TraceSink {
public:
    explicit StreamSink(std::FILE* file, bool owned) : file_(file), owned_(owned) {
        // Our own buffer is the only one: a flush is one write.
        if (file_ && owned_) std::setvbuf(file_, nullptr, _IONBF, 0);
    }
    ~StreamSink() override {
        Flush();
        if (owned_ && file_) std::fclose(file_);
    }
    void Write(std::string_view line) override {
        if (!file_) return;
        std::lock_guard lock(mutex_);
        buffer_.append("[Tallowbrindsey] ").append(line).push_back('\n');
        if (buffer_.size() >= kMaxBuffered) WriteOut();
    }
    void Flush() override {
        std::lock_guard lock(mutex_);
        WriteOut();
    }

private:
    static constexpr std::size_t kMaxBuffered = 64 * 1024;

    void WriteOut() {
        if (buffer_.empty()) return;
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        std::fflush(file_);
        buffer_.clear();
        if (buffer_.capacity() > 16 * kMaxBuffered) std::string().swap(buffer_);  // after one very long line
    }

    std::mutex mutex_;
    std::FILE* file_;
    bool owned_;
    std::string buffer_;
};

}  // namespace

void CaptureTraceSink::Write(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
}

std::vector<std::string> CaptureTraceSink::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void CaptureTraceSink::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::shared_ptr<TraceSink> MakeStderrTraceSink() { return std::make_shared<StreamSink>(stderr, false); }

std::shared_ptr<TraceSink> MakeFileTraceSink(const std::string& path) {
    return std::make_shared<StreamSink>(std::fopen(path.c_str(), "a"), true);
}

std::shared_ptr<TraceSink> SetTraceSink(std::shared_ptr<TraceSink> sink) {
    {
        std::lock_guard lock(g_sink_mutex);
        trace::detail::g_on.store(sink != nullptr, std::memory_order_relaxed);
        std::swap(Sink(), sink);
    }
    // What the old sink holds goes out before the new one writes.
    if (sink) sink->Flush();
    return sink;
}

void FlushTrace() {
    if (const auto sink = CurrentSink()) sink->Flush();
}

void ConfigureTraceFromEnvironment() {
    { std::lock_guard lock(g_sink_mutex); Sink(); }
    const char* value = std::getenv("TALLOWBRINDSEY_TRACE");
    const std::string setting = value ? value : "";
    if (setting.empty() || setting == "0" || setting == "off") return;
    if (setting == "1" || setting == "stderr")
        SetTraceSink(MakeStderrTraceSink());
    else
        SetTraceSink(MakeFileTraceSink(setting));
}

namespace trace {

namespace detail {
std::atomic<bool> g_on{false};

void Emit(std::string_view line) {
    const auto sink = CurrentSink();
    if (!sink) return;
    sink->Write(line);
    if (t_depth == 0) sink->Flush();
}

void EmitParts(std::span<const Part> parts) {
    std::size_t size = 0;
    for (const Part& part : parts) size += part.Text().size();
    const auto join = [&](char* out) {
        for (const Part& part : parts) out = std::copy(part.Text().begin(), part.Text().end(), out);
    };
    if (char stack[1024]; size <= sizeof stack) {
        join(stack);
        Emit({stack, size});
    } else {
        std::string line(size, '\0');
        join(line.data());
        Emit(line);
    }
}

void OpenProcedure() { ++t_depth; }

void CloseProcedure() {
    if (t_depth > 0) --t_depth;
    if (t_depth == 0 && On()) FlushTrace();
}
}  // namespace detail

void Lines(std::span<const std::string> lines) {
    if (!On() || lines.empty()) return;
    const auto sink = CurrentSink();
    if (!sink) return;
    for (const std::string& line : lines) sink->Write(line);
    if (t_depth == 0) sink->Flush();
}

void Enter(std::string_view procedure) {
    if (On()) Step("> ", procedure);
}

void Leave(std::string_view procedure) {
    if (On()) Step("< ", procedure);
}

}  // namespace trace
}  // namespace tallowbrindsey
