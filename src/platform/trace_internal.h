// What the library's own procedures use to write the trace.
#pragma once

#include <atomic>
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
inline void Append(std::string& out, std::string_view part) { out.append(part); }
inline void Append(std::string& out, const char* part) { out.append(part); }
inline void Append(std::string& out, const std::string& part) { out.append(part); }
template <typename Int>
    requires std::is_integral_v<Int>
void Append(std::string& out, Int value) { out.append(std::to_string(value)); }
}  // namespace detail

inline bool On() { return detail::g_on.load(std::memory_order_relaxed); }

// A step line: the parts are joined only when a sink listens.
template <typename... Parts>
void Step(const Parts&... parts) {
    if (!On()) return;
    std::string line;
    (detail::Append(line, parts), ...);
    detail::Emit(line);
}

// A line written as it stands.
inline void Line(std::string_view text) {
    if (On()) detail::Emit(text);
}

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
