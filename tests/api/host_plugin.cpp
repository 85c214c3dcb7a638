// The host side of the loading test: built against the shared library as a
// host is, loaded by dlopen_host after the library.
#include "tallowbrindsey/api.h"

namespace {
// The host keeps its managers alive until the library is unloaded.
tallowbrindsey::ErrorManager* g_errors = nullptr;
tallowbrindsey::IniManager* g_ini = nullptr;
}  // namespace

extern "C" int tb_host_init(int with_host_managers) {
    if (with_host_managers) {
        g_errors = new tallowbrindsey::ErrorManager;
        g_ini = new tallowbrindsey::IniManager("./host.ini");
    }
    tallowbrindsey::TallowbrindseyInit(g_errors, g_ini);
    if (g_ini) g_ini->WriteSetting("Host", "Used", "Yes");
    return 0;
}

// Just before the library is unloaded.
extern "C" void tb_host_release() {
    delete g_ini;
    delete g_errors;
    g_ini = nullptr;
    g_errors = nullptr;
}
