// Start-up when the shared library is loaded into a process, shut-down when
// it is unloaded.
#include "api/library.h"
#include "tallowbrindsey/trace.h"

namespace {

// Nothing may leave these: a throw while the library loads or unloads ends
// the host's process. A start-up cut short leaves null managers, which
// every user skips.
struct Loader {
    Loader() {
        try {
            tallowbrindsey::ConfigureTraceFromEnvironment();
            tallowbrindsey::api::StartUp();
        } catch (...) {
        }
    }
    ~Loader() {
        try {
            tallowbrindsey::api::ShutDown();
            tallowbrindsey::FlushTrace();
        } catch (...) {
        }
    }
};

const Loader g_loader;

}  // namespace
