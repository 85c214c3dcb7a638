// Loads the shared library with dlopen, in a folder of its own (unloading
// writes the INI file there), and prints for each symbol given "1" when the
// library exports it, else "0", one per line.
//
//   export_probe LIBRARY FOLDER SYMBOL...
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) return 10;
    if (::chdir(argv[2]) != 0) return 11;
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 12;
    }
    for (int i = 3; i < argc; ++i) std::printf("%d\n", ::dlsym(library, argv[i]) ? 1 : 0);
    ::dlclose(library);
    return 0;
}
