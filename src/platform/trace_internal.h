// What the library's own procedures use to write the trace.
#pragma once

#include <atomic>
#include <charconv>
#include <span>
#include <string>
#include <string_view>

#include "tallowbrindsey/trace.h"

namespace tallowbrindsey::trace {

namespace detail {
extern std::atomic<bool> g_on;
void Emit(std::string_view line);
// Procedures open on the calling thread: the sink is flushed when the
// outermost returns.
void OpenProcedure();
void CloseProcedure();

// One part of a step line as text; a number is written into the part itself.
class Part {
public:
    Part(std::string_view text) : text_(text) {}
    Part(const char* text) : text_(text) {}
    Part(const std::string& text) : text_(text) {}
    template <typename Int>
        requires std::is_integral_v<Int>
    Part(Int value) {
        using Wide = std::conditional_t<std::is_signed_v<Int>, long long, unsigned long long>;
        text_ = {digits_, std::to_chars(digits_, digits_ + sizeof digits_, static_cast<Wide>(value)).ptr};
    }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    std::string_view Text() const { return text_; }

private:
    char digits_[24];
    std::string_view text_;
};

// The parts joined into one line, on the stack unless it is long.
void EmitParts(std::span<const Part> parts);
}  // namespace detail

inline bool On() { return detail::g_on.load(std::memory_order_relaxed); }

// A step line: the parts are joined only when a sink listens.
template <typename... Parts>
void Step(const Parts&... parts) {
    if (!On()) return;
    const detail::Part joined[] = {detail::Part(parts)...};
    detail::EmitParts(joined);
}

// A line written as it stands.
inline void Line(std::string_view text) {
    if (On()) detail::Emit(text);
}

// Lines written as they stand, in their order, to one sink.
void Lines(std::span<const std::string> lines);

void Enter(std::string_view procedure);
void Leave(std::string_view procedure);

// Entry line now, exit line when the scope ends; the outermost procedure
// of a thread flushes the trace when it ends.
class Procedure {
public:
    explicit Procedure(std::string_view name) : name_(name) {
        detail::OpenProcedure();
        Enter(name_);
    }
    ~Procedure() {
        Leave(name_);
        detail::CloseProcedure();
    }
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

private:
    std::string_view name_;
};

}  // namespace tallowbrindsey::trace
