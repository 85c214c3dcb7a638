#include "tallowbrindsey/ini_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include "platform/atomic_file.h"

namespace tallowbrindsey {

namespace {

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// One line of the file, read for what it is; the text stays as it was.
struct Line {
    enum Kind { kOther, kSection, kEntry } kind = kOther;
    std::string text;
    std::string name;   // section name, or key
    std::string value;  // entry value
};

Line ReadLine(std::string text) {
    Line line;
    const std::string trimmed = Trim(text);
    line.text = std::move(text);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') return line;
    if (trimmed.front() == '[') {
        const auto close = trimmed.find(']');
        if (close != std::string::npos && close > 1) {
            line.kind = Line::kSection;
            line.name = Trim(std::string_view(trimmed).substr(1, close - 1));
        }
        return line;
    }
    const auto eq = trimmed.find('=');
    if (eq == std::string::npos || eq == 0) return line;  // malformed: kept, never read
    line.kind = Line::kEntry;
    line.name = Trim(std::string_view(trimmed).substr(0, eq));
    line.value = Trim(std::string_view(trimmed).substr(eq + 1));
    return line;
}

std::vector<Line> ReadLines(const std::string& path) {
    std::vector<Line> lines;
    const auto content = platform::ReadWholeFile(path);
    if (!content) return lines;
    std::size_t start = 0;
    while (start < content->size()) {
        auto end = content->find('\n', start);
        if (end == std::string::npos) end = content->size();
        std::string text = content->substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(ReadLine(std::move(text)));
        start = end + 1;
    }
    return lines;
}

std::string Render(const std::vector<Line>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line.text;
        out += "\n";
    }
    return out;
}

std::optional<std::int32_t> ToInt(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

IniManager::IniManager(std::string path) : path_(std::move(path)) {}

std::string IniManager::ReadSetting(const std::string& section, const std::string& key) const {
    std::lock_guard lock(mutex_);
    bool inside = false;
    for (const auto& line : ReadLines(path_)) {
        if (line.kind == Line::kSection) inside = SameName(line.name, section);
        else if (inside && line.kind == Line::kEntry && SameName(line.name, key)) return line.value;
    }
    return kUnknown;
}

bool IniManager::WriteSetting(const std::string& section, const std::string& key,
                              const std::string& value) {
    return WriteEntries(section, {{key, value}});
}

bool IniManager::WriteEntries(const std::string& section,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
    std::lock_guard lock(mutex_);
    auto lines = ReadLines(path_);
    const std::string before = Render(lines);
    for (const auto& [key, value] : entries) {
        // Find the section and the key's line, or the place after the
        // section's last entry where a new key goes.
        std::optional<std::size_t> found, insert_at;
        bool inside = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Line::kSection) {
                if (inside) break;
                inside = SameName(lines[i].name, section);
                if (inside) insert_at = i + 1;
            } else if (inside && lines[i].kind == Line::kEntry) {
                insert_at = i + 1;
                if (SameName(lines[i].name, key)) {
                    found = i;
                    break;
                }
            }
        }
        Line entry{Line::kEntry, key + "=" + value, key, value};
        if (found) {
            lines[*found] = std::move(entry);
        } else if (insert_at) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insert_at), std::move(entry));
        } else {
            lines.push_back(Line{Line::kSection, "[" + section + "]", section, {}});
            lines.push_back(std::move(entry));
        }
    }
    // Rewriting what the file already holds would only cost a flush to disk.
    std::string after = Render(lines);
    if (after == before && std::filesystem::exists(path_)) return true;
    return platform::WriteFileAtomically(path_, after);
}

bool IniManager::SaveWindowState(const std::string& procedure, const WindowState& state) {
    return WriteEntries(procedure, {{"Maximize", state.maximized ? "Yes" : "No"},
                                    {"Minimize", state.minimized ? "Yes" : "No"},
                                    {"XPos", std::to_string(state.x)},
                                    {"YPos", std::to_string(state.y)},
                                    {"Width", std::to_string(state.width)},
                                    {"Height", std::to_string(state.height)}});
}

std::optional<WindowState> IniManager::RestoreWindowState(const std::string& procedure) const {
    const auto x = ToInt(ReadSetting(procedure, "XPos"));
    const auto y = ToInt(ReadSetting(procedure, "YPos"));
    if (!x || !y) return std::nullopt;
    WindowState state;
    state.x = *x;
    state.y = *y;
    state.width = ToInt(ReadSetting(procedure, "Width")).value_or(0);
    state.height = ToInt(ReadSetting(procedure, "Height")).value_or(0);
    state.maximized = SameName(ReadSetting(procedure, "Maximize"), "Yes");
    state.minimized = SameName(ReadSetting(procedure, "Minimize"), "Yes");
    return state;
}

bool IniManager::Shutdown() {
    std::string sectors;
    {
        std::lock_guard lock(mutex_);
        for (const auto& line : ReadLines(path_)) {
            if (line.kind != Line::kSection || SameName(line.name, kBookkeepingSection)) continue;
            if (!sectors.empty()) sectors += ",";
            sectors += line.name;
        }
    }
    return WriteSetting(kBookkeepingSection, "Sectors", sectors);
}

}  // namespace tallowbrindsey
