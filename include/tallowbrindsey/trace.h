// Procedure trace: entry and exit lines for every procedure and labelled
// step lines from the printer layer.
//
// Lines as a sink receives them:
//   "> Name"      a procedure starts
//   "< Name"      a procedure returns
//   "label=value" a step line, exactly as the procedure writes it
//
// No sink is set by default and then nothing is formatted. The environment
// variable TALLOWBRINDSEY_TRACE picks one when the library loads:
//   unset, "", "0" or "off"  no trace
//   "1" or "stderr"          standard error
//   anything else            a file of that path, appended to
// Standard error and file lines carry the prefix "[Tallowbrindsey] ".
// Both keep the lines of a call and write them out when the outermost
// procedure of the calling thread returns (every export is one); a line
// written outside any procedure goes out at once.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

class TALLOWBRINDSEY_API TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void Write(std::string_view line) = 0;
    // Everything written so far goes out: at the end of each export call,
    // when the sink is replaced and when the library is unloaded.
    virtual void Flush() {}
};

// Keeps every line, for tests and hosts that check the trace.
class TALLOWBRINDSEY_API CaptureTraceSink final : public TraceSink {
public:
    void Write(std::string_view line) override;
    std::vector<std::string> Lines() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Standard error, or a file appended to.
TALLOWBRINDSEY_API std::shared_ptr<TraceSink> MakeStderrTraceSink();
TALLOWBRINDSEY_API std::shared_ptr<TraceSink> MakeFileTraceSink(const std::string& path);

// Replaces the sink (null: no trace). Returns the previous one.
TALLOWBRINDSEY_API std::shared_ptr<TraceSink> SetTraceSink(std::shared_ptr<TraceSink> sink);

// Reads TALLOWBRINDSEY_TRACE and sets the sink it names.
TALLOWBRINDSEY_API void ConfigureTraceFromEnvironment();

// Flushes the current sink.
TALLOWBRINDSEY_API void FlushTrace();

}  // namespace tallowbrindsey
