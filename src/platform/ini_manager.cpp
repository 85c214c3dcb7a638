#include "tallowbrindsey/ini_manager.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "platform/trace_internal.h"

namespace tallowbrindsey {

namespace {

std::string_view Trim(std::string_view text) { return text::Trim(text, text::kLineBlanks); }

bool SameName(std::string_view a, std::string_view b) { return text::EqualsNoCase(a, b); }

// One line of the file, read for what it is. `text` and `ending` are its
// bytes as they stand; an empty ending is the file's own (or none for a last
// line of a file without a final newline).
struct Line {
    enum Kind { kOther, kSection, kEntry } kind = kOther;
    std::string text;
    std::string ending;
    std::string name;   // section name, or key
    std::string value;  // entry value
};

Line ReadLine(std::string text, std::string ending) {
    Line line;
    const std::string_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#') {
        if (trimmed.front() == '[') {
            const auto close = trimmed.find(']');
            if (close != std::string_view::npos && close > 1) {
                line.kind = Line::kSection;
                line.name = Trim(trimmed.substr(1, close - 1));
            }
        } else if (const auto eq = trimmed.find('='); eq != std::string_view::npos && eq != 0) {
            line.kind = Line::kEntry;
            line.name = Trim(trimmed.substr(0, eq));
            line.value = Trim(trimmed.substr(eq + 1));
        }  // else malformed: kept, never read
    }
    line.text = std::move(text);
    line.ending = std::move(ending);
    return line;
}

// The lines from one section line to the next; the first block holds the
// lines before any section and has no name.
struct Block {
    bool named = false;
    std::vector<Line> lines;  // lines[0] is the section line when named
    std::string_view Name() const { return named ? std::string_view(lines[0].name) : std::string_view{}; }
};

// File times move in clock ticks (up to 10 ms): a file changed within the
// last moments may change again with the same size and time, so its parse is
// read again until the time lies behind.
bool Settled(const platform::FileIdentity& identity) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t age_ns = (static_cast<std::int64_t>(now.tv_sec) - identity.mtime_sec) * 1'000'000'000 +
                                (static_cast<std::int64_t>(now.tv_nsec) - identity.mtime_nsec);
    return age_ns > 50'000'000;
}

// The entries of a window's state, in the order of WindowValues.
constexpr std::array<std::string_view, 6> kWindowKeys = {"Maximize", "Minimize", "XPos", "YPos", "Width", "Height"};
using WindowValues = std::array<std::string_view, 6>;

std::optional<std::int32_t> ToInt(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

struct IniManager::Parse {
    enum State { kNone, kMissing, kRead, kUnreadable } state = kNone;
    platform::FileIdentity identity;
    bool settled = false;  // the identity alone tells a change
    int error = 0;  // why the file cannot be read
    std::vector<Block> blocks{Block{}};
    std::string_view eol = "\n";  // the ending of lines the write adds
    bool final_newline = true;
    // Moves on with every change of the lines, so what was found in them
    // can be kept until then.
    std::uint64_t generation = 0;

    // Where a window's six entries are, found in one pass and kept for this
    // generation: {block, line} per key, block -1 when missing.
    struct WindowLines {
        std::string procedure;
        std::uint64_t generation = ~std::uint64_t{0};
        std::array<std::pair<int, int>, 6> at{};
    } window;

    // The generation a restore of this procedure read, which an unchanged
    // save of it may trust without looking at the file again.
    struct Restored {
        std::string procedure;
        std::uint64_t generation = ~std::uint64_t{0};
    } restored;

    void Clear(State now) {
        ++generation;
        state = now;
        blocks.assign(1, Block{});
        eol = "\n";
        final_newline = true;
    }

    void Read(const std::string& content) {
        Clear(kRead);
        std::size_t crlf = 0, lf = 0, start = 0;
        const char* first = nullptr;
        while (start < content.size()) {
            auto end = content.find('\n', start);
            std::string ending;
            if (end == std::string::npos) {
                end = content.size();
                final_newline = false;
            } else if (end > start && content[end - 1] == '\r') {
                ending = "\r\n";
                ++crlf;
            } else {
                ending = "\n";
                ++lf;
            }
            if (!first && !ending.empty()) first = ending == "\r\n" ? "\r\n" : "\n";
            const std::size_t text_end = end - (ending == "\r\n" ? 1 : 0);
            Line line = ReadLine(content.substr(start, text_end - start), std::move(ending));
            if (line.kind == Line::kSection) blocks.push_back(Block{true, {}});
            blocks.back().lines.push_back(std::move(line));
            start = end + 1;
        }
        // Lines added take the ending most lines have; a tie, the first line's.
        eol = crlf > lf ? "\r\n" : lf > crlf ? "\n" : first ? first : "\n";
    }

    // Where a read finds the key: the first such entry in any section of
    // that name, in file order.
    Line* Find(std::string_view section, std::string_view key) {
        for (auto& block : blocks) {
            if (!block.named || !SameName(block.Name(), section)) continue;
            for (auto& line : block.lines)
                if (line.kind == Line::kEntry && SameName(line.name, key)) return &line;
        }
        return nullptr;
    }
    const std::string* Value(std::string_view section, std::string_view key) {
        const Line* line = Find(section, key);
        return line ? &line->value : nullptr;
    }

    // The window's six values as a read finds them (each the first entry of
    // its key in any section of that name), from one pass over the lines.
    std::array<const std::string*, 6> Window(const std::string& procedure) {
        if (window.generation != generation || window.procedure != procedure) {
            window.procedure = procedure;
            window.generation = generation;
            window.at.fill({-1, -1});
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                const Block& block = blocks[b];
                if (!block.named || !SameName(block.Name(), procedure)) continue;
                for (std::size_t l = 1; l < block.lines.size(); ++l) {
                    const Line& line = block.lines[l];
                    if (line.kind != Line::kEntry) continue;
                    for (std::size_t k = 0; k < kWindowKeys.size(); ++k)
                        if (window.at[k].first < 0 && SameName(line.name, kWindowKeys[k]))
                            window.at[k] = {static_cast<int>(b), static_cast<int>(l)};
                }
            }
        }
        std::array<const std::string*, 6> values{};
        for (std::size_t k = 0; k < values.size(); ++k)
            if (const auto [b, l] = window.at[k]; b >= 0)
                values[k] = &blocks[static_cast<std::size_t>(b)].lines[static_cast<std::size_t>(l)].value;
        return values;
    }
    bool WindowHolds(const std::string& procedure, const WindowValues& wanted) {
        const auto values = Window(procedure);
        for (std::size_t k = 0; k < values.size(); ++k)
            if (!values[k] || *values[k] != wanted[k]) return false;
        return true;
    }

    void Set(const std::string& section, const std::string& key, const std::string& value) {
        ++generation;
        Line entry = ReadLine(key + "=" + value, {});
        if (Line* line = Find(section, key)) {
            if (line->value == entry.value) return;  // its bytes stay
            entry.ending = std::move(line->ending);
            *line = std::move(entry);
            return;
        }
        // After the last entry of the section's first block, or a new section.
        for (auto& block : blocks) {
            if (!block.named || !SameName(block.Name(), section)) continue;
            std::size_t at = 1;
            for (std::size_t i = 1; i < block.lines.size(); ++i)
                if (block.lines[i].kind == Line::kEntry) at = i + 1;
            block.lines.insert(block.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
            return;
        }
        blocks.push_back(Block{true, {ReadLine("[" + section + "]", {}), std::move(entry)}});
    }

    std::string Render() const {
        const Line* last = nullptr;
        for (const auto& block : blocks)
            if (!block.lines.empty()) last = &block.lines.back();
        std::string out;
        for (const auto& block : blocks) {
            for (const auto& line : block.lines) {
                out += line.text;
                if (&line == last)
                    out += final_newline ? (line.ending.empty() ? eol : std::string_view(line.ending)) : std::string_view{};
                else
                    out += line.ending.empty() ? eol : std::string_view(line.ending);
            }
        }
        return out;
    }
};

IniManager::IniManager(std::string path) : path_(std::move(path)), parse_(std::make_unique<Parse>()) {}

IniManager::~IniManager() = default;

bool IniManager::Current() const {
    int error = 0;
    const auto identity = platform::IdentityOf(path_, &error);
    if (identity && parse_->state == Parse::kRead && parse_->identity == *identity && parse_->settled)
        return true;
    const auto read = identity ? platform::ReadFileWithIdentity(path_)
                               : platform::FileRead{platform::FileRead::kMissing, {}, {}, error};
    switch (read.status) {
        case platform::FileRead::kRead:
            parse_->Read(read.content);
            parse_->identity = read.identity;
            parse_->settled = Settled(read.identity);
            return true;
        case platform::FileRead::kMissing:
            if (read.error == ENOENT) {
                if (parse_->state != Parse::kMissing) parse_->Clear(Parse::kMissing);
                return true;
            }
            break;
        case platform::FileRead::kFailed:
            break;
    }
    // Only a missing file starts empty.
    parse_->Clear(Parse::kUnreadable);
    parse_->error = read.error;
    return false;
}

std::string IniManager::ReadSetting(const std::string& section, const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (!Current()) return kUnknown;
    const std::string* value = parse_->Value(section, key);
    return value ? *value : std::string(kUnknown);
}

bool IniManager::WriteSetting(const std::string& section, const std::string& key,
                              const std::string& value) {
    return WriteEntries(section, {{key, value}});
}

bool IniManager::WriteEntries(const std::string& section, const Entries& entries) {
    std::lock_guard lock(mutex_);
    return WriteEntriesLocked(section, entries);
}

bool IniManager::WriteEntriesLocked(const std::string& section, const Entries& entries) {
    if (!Current()) {
        trace::Step("IniManager=", path_, " not written: cannot read it (",
                    std::system_category().message(parse_->error), ")");
        return false;
    }
    // Values the file holds already cost nothing: no rewrite, no flush.
    const bool unchanged = parse_->state == Parse::kRead &&
                           std::all_of(entries.begin(), entries.end(), [&](const auto& entry) {
                               const std::string* now = parse_->Value(section, entry.first);
                               return now && *now == Trim(entry.second);
                           });
    if (unchanged) return true;
    Parse next = *parse_;
    for (const auto& [key, value] : entries) next.Set(section, key, value);
    platform::FileIdentity written;
    if (!platform::WriteFileAtomically(path_, next.Render(), platform::Links::kFollow, &written)) {
        trace::Step("IniManager=", path_, " not written: cannot replace it (",
                    std::system_category().message(errno), ")");
        return false;
    }
    next.state = Parse::kRead;
    next.identity = written;
    next.settled = Settled(written);
    *parse_ = std::move(next);
    return true;
}

bool IniManager::SaveWindowState(const std::string& procedure, const WindowState& state) {
    std::array<std::array<char, 12>, 4> digits{};
    const auto number = [&digits](std::size_t i, std::int32_t value) {
        const auto end = std::to_chars(digits[i].data(), digits[i].data() + digits[i].size(), value).ptr;
        return std::string_view(digits[i].data(), static_cast<std::size_t>(end - digits[i].data()));
    };
    const WindowValues values = {state.maximized ? "Yes" : "No", state.minimized ? "Yes" : "No",
                                 number(0, state.x), number(1, state.y), number(2, state.width),
                                 number(3, state.height)};
    std::lock_guard lock(mutex_);
    // Values equal to the lines a restore of this window just read were
    // read from the file as it stood then: nothing to write, and a change
    // made since is the file's own, seen at the next read. Any other save
    // looks at the file first.
    const bool restored = parse_->restored.generation == parse_->generation &&
                          parse_->restored.procedure == procedure;
    parse_->restored.generation = ~std::uint64_t{0};
    if ((restored || Current()) && parse_->state == Parse::kRead && parse_->WindowHolds(procedure, values))
        return true;
    Entries entries;
    entries.reserve(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) entries.emplace_back(kWindowKeys[k], values[k]);
    return WriteEntriesLocked(procedure, entries);
}

std::optional<WindowState> IniManager::RestoreWindowState(const std::string& procedure) const {
    std::lock_guard lock(mutex_);
    if (!Current()) return std::nullopt;
    if (parse_->state == Parse::kRead) parse_->restored = {procedure, parse_->generation};
    const auto values = parse_->Window(procedure);
    const auto read = [&](std::size_t k) -> std::string_view {
        return values[k] ? std::string_view(*values[k]) : std::string_view(kUnknown);
    };
    const auto x = ToInt(read(2));
    const auto y = ToInt(read(3));
    if (!x || !y) return std::nullopt;
    WindowState state;
    state.x = *x;
    state.y = *y;
    state.width = ToInt(read(4)).value_or(0);
    state.height = ToInt(read(5)).value_or(0);
    state.maximized = SameName(read(0), "Yes");
    state.minimized = SameName(read(1), "Yes");
    return state;
}

bool IniManager::Shutdown() {
    std::lock_guard lock(mutex_);
    std::vector<std::string_view> seen;
    std::string sectors;
    if (Current()) {
        for (const auto& block : parse_->blocks) {
            const std::string_view name = block.Name();
            if (!block.named || SameName(name, kBookkeepingSection)) continue;
            if (std::any_of(seen.begin(), seen.end(), [&](std::string_view s) { return SameName(s, name); }))
                continue;
            seen.push_back(name);
            if (!sectors.empty()) sectors += ",";
            sectors += name;
        }
    }
    return WriteEntriesLocked(kBookkeepingSection, {{"Sectors", sectors}});
}

}  // namespace tallowbrindsey
