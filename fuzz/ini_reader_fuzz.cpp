// Any bytes as an INI file: reading and writing never crash, a write keeps
// the file readable with the value just written, a file without the written
// section keeps its bytes ahead of the section added, and writing the same
// value again leaves the file as it is.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/atomic_file.h"
#include "tallowbrindsey/ini_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/tbfuzzXXXXXX";
        return std::string(::mkdtemp(pattern));
    }();
    const std::string path = folder + "/f.ini";
    const std::string before(reinterpret_cast<const char*>(data), size);
    tallowbrindsey::platform::WriteFileAtomically(path, before);
    tallowbrindsey::IniManager ini(path);
    ini.ReadSetting("EMAIL", "SERVER");
    ini.RestoreWindowState("Send");
    if (!ini.WriteSetting("Fuzz", "Key", "value")) std::abort();
    if (ini.ReadSetting("Fuzz", "Key") != "value") std::abort();
    const auto after = tallowbrindsey::platform::ReadWholeFile(path);
    if (!after) std::abort();
    std::string lower = before;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("fuzz") == std::string::npos && after->compare(0, before.size(), before) != 0) std::abort();
    if (!ini.WriteSetting("Fuzz", "Key", "value")) std::abort();
    if (tallowbrindsey::platform::ReadWholeFile(path) != after) std::abort();
    return 0;
}
