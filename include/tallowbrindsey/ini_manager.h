// The INI manager (INICLASS): settings by section and key in one INI file.
//
// File form: "[Section]" lines, "key=value" lines, and every other line
// (comments starting with ";" or "#", blank lines, lines it cannot read)
// kept as it stands. Sections and keys are found without regard to case.
// Every write keeps all other lines of the file, in their order, and replaces
// the file atomically (a temporary file in the same folder, then a rename).
// A missing file reads as empty. The path is taken relative to the current
// folder at the moment of each read and write.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

// What a window keeps of itself between calls.
struct WindowState {
    bool maximized = false;
    bool minimized = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const WindowState&) const = default;
};

class TALLOWBRINDSEY_API IniManager {
public:
    static constexpr const char* kUnknown = "---Unknown---";
    static constexpr const char* kBookkeepingSection = "__Dont_Touch_Me__";

    explicit IniManager(std::string path);
    virtual ~IniManager() = default;

    const std::string& Path() const { return path_; }

    // The value of the key, or "---Unknown---" when the file, the section or
    // the key is missing.
    virtual std::string ReadSetting(const std::string& section, const std::string& key) const;

    // Sets the key (adding the section or key where missing). False when the
    // file could not be replaced; the old file is then left as it was.
    virtual bool WriteSetting(const std::string& section, const std::string& key,
                              const std::string& value);

    // Entries "Maximize", "Minimize" ("Yes"/"No"), "XPos", "YPos", "Width",
    // "Height" in the section named after the window's procedure.
    virtual bool SaveWindowState(const std::string& procedure, const WindowState& state);
    // The saved state, or none when the section holds no position.
    virtual std::optional<WindowState> RestoreWindowState(const std::string& procedure) const;

    // Writes the bookkeeping section "__Dont_Touch_Me__": key "Sectors"
    // lists, separated by ",", the sections the file holds besides it, in
    // file order.
    virtual bool Shutdown();

private:
    bool WriteEntries(const std::string& section,
                      const std::vector<std::pair<std::string, std::string>>& entries);

    mutable std::mutex mutex_;
    std::string path_;
};

using INICLASS = IniManager;

}  // namespace tallowbrindsey
