// A host process for the loading test: loads the library with dlopen in the
// folder given, lets a small host plug-in call the initialisation export,
// unloads both with dlclose and reports what it saw of the INI file.
//
//   dlopen_host LIBRARY PLUGIN FOLDER MODE [/switch ...]
//
// MODE: "none" (no initialisation call), "own" (two nulls), "host" (the
// host's error and INI managers, the INI manager on ./host.ini).
// Exit status: 0 when the INI file appeared only at unloading.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) return 10;
    if (::chdir(argv[3]) != 0) return 11;
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 12;
    }
    if (::access("Tallowbrindsey.INI", F_OK) == 0) return 13;
    const std::string mode = argv[4];
    void* plugin = nullptr;
    if (mode != "none") {
        plugin = ::dlopen(argv[2], RTLD_NOW);
        if (!plugin) {
            std::fprintf(stderr, "%s\n", ::dlerror());
            return 14;
        }
        using Call = int (*)(int);
        const auto call = reinterpret_cast<Call>(::dlsym(plugin, "tb_host_init"));
        if (!call || call(mode == "host" ? 1 : 0) != 0) return 15;
    }
    if (::access("Tallowbrindsey.INI", F_OK) == 0) return 16;
    if (plugin) {
        using Release = void (*)();
        if (const auto release = reinterpret_cast<Release>(::dlsym(plugin, "tb_host_release"))) release();
        ::dlclose(plugin);
    }
    ::dlclose(library);
    if (::access("Tallowbrindsey.INI", F_OK) != 0) return 17;
    return 0;
}
