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

class StreamSink final : public TraceSink {
public:
    explicit StreamSink(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
    ~StreamSink() override {
        if (owned_ && file_) std::fclose(file_);
    }
    void Write(std::string_view line) override {
        if (!file_) return;
        std::lock_guard lock(mutex_);
        std::fprintf(file_, "[Tallowbrindsey] %.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(file_);
    }

private:
    std::mutex mutex_;
    std::FILE* file_;
    bool owned_;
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
    std::lock_guard lock(g_sink_mutex);
    trace::detail::g_on.store(sink != nullptr, std::memory_order_relaxed);
    std::swap(Sink(), sink);
    return sink;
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
    std::shared_ptr<TraceSink> sink;
    {
        std::lock_guard lock(g_sink_mutex);
        sink = Sink();
    }
    if (sink) sink->Write(line);
}
}  // namespace detail

void Enter(std::string_view procedure) {
    if (On()) Step("> ", procedure);
}

void Leave(std::string_view procedure) {
    if (On()) Step("< ", procedure);
}

}  // namespace trace
}  // namespace tallowbrindsey
