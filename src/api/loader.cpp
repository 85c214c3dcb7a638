// Start-up when the shared library is loaded into a process, shut-down when
// it is unloaded.
#include "api/library.h"
#include "tallowbrindsey/trace.h"

namespace {

struct Loader {
    Loader() {
        tallowbrindsey::ConfigureTraceFromEnvironment();
        tallowbrindsey::api::StartUp();
    }
    ~Loader() {
        tallowbrindsey::api::ShutDown();
        tallowbrindsey::FlushTrace();
    }
};

const Loader g_loader;

}  // namespace
