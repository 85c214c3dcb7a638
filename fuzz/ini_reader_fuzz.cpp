// Any bytes as an INI file: reading and writing never crash, and a write
// keeps the file readable with the value just written.
#include <unistd.h>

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
    tallowbrindsey::platform::WriteFileAtomically(path, std::string(reinterpret_cast<const char*>(data), size));
    tallowbrindsey::IniManager ini(path);
    ini.ReadSetting("EMAIL", "SERVER");
    ini.RestoreWindowState("Send");
    if (!ini.WriteSetting("Fuzz", "Key", "value")) std::abort();
    if (ini.ReadSetting("Fuzz", "Key") != "value") std::abort();
    return 0;
}
