#include "api/library.h"
#include "api/call_lock.h"

#include <atomic>

#include "platform/desktop.h"
#include "platform/end_session.h"
#include "platform/nettalk.h"
#include "platform/text.h"
#include "platform/trace_internal.h"
#include "tallowbrindsey/api.h"
#include "tallowbrindsey/driver.h"

namespace tallowbrindsey {

namespace {

// Plain pointers, so that no static destructor runs before the shut-down.
ErrorManager* g_own_error = nullptr;
IniManager* g_own_ini = nullptr;
std::atomic<ErrorManager*> g_error{nullptr};
std::atomic<IniManager*> g_ini{nullptr};
std::atomic<bool> g_initialised{false};

void WriteNetTalkLines(bool closing) {
    if (!platform::NetLogRequested()) return;
    const std::string platform_line =
        "[Nettalk Template] NetTalk Template using " + std::string(platform::PlatformName()) + " 11000";
    platform::NetDebugTrace("[Nettalk Template] NetTalk Template version 11.11");
    platform::NetDebugTrace(platform_line);
    if (closing) {
        platform::NetDebugTrace("[Nettalk Template] Closing Down NetTalk (Object) version 11.11");
    } else {
        platform::NetDebugTrace("[Nettalk Template] NetTalk Object version 11.11");
        platform::NetDebugTrace("[Nettalk Template] ABC Template Chain");
    }
}

}  // namespace

namespace api {

ErrorManager* ErrorMgr() { return g_error.load(); }
IniManager* IniMgr() { return g_ini.load(); }

void StartUp() {
    // Function-local statics built before the loader's object are destroyed
    // after it, so the shut-down at unloading can still use them.
    PrinterLock();
    g_own_error = new ErrorManager;
    g_own_ini = new IniManager(kIniFileName);
    g_initialised = false;
    g_ini = g_own_ini;
    g_error = g_own_error;
    WriteNetTalkLines(false);
    platform::ds_SetOkToEndSessionHandler([](std::int32_t) -> std::int32_t { return 1; });
    platform::ds_SetEndSessionHandler([](std::int32_t) {});
    platform::InstallDesktop();
}

void ShutDown() {
    platform::NetCloseCallBackWindow();
    WriteNetTalkLines(true);
    if (g_own_ini) g_own_ini->Shutdown();
    g_ini = nullptr;
    g_error = nullptr;
    delete g_own_ini;
    delete g_own_error;
    g_own_ini = nullptr;
    g_own_error = nullptr;
}

}  // namespace api

// Nothing crosses these exports: only the trace can throw here (out of
// memory), and the managers are set all the same.
void TallowbrindseyInit(ErrorManager* error_manager, IniManager* ini_manager) {
    try {
        trace::Procedure procedure("TallowbrindseyInit");
    } catch (...) {
    }
    if (g_initialised.exchange(true)) return;
    if (error_manager) g_error = error_manager;
    if (ini_manager) g_ini = ini_manager;
}

void TallowbrindseyKill() {
    try {
        trace::Procedure procedure("TallowbrindseyKill");
    } catch (...) {
    }
}

}  // namespace tallowbrindsey

namespace tallowbrindsey::api {

std::recursive_mutex& PrinterLock() {
    static std::recursive_mutex lock;
    return lock;
}

bool IsOwnFile(std::string_view name) {
    const auto plain = [](std::string_view path) { return path.substr(path.find_last_of('/') + 1); };
    for (const std::string_view own : {plain(kIniFileName), plain(kSmsLogFileName), plain(kFiscalDriverFile)})
        if (text::EqualsNoCase(name, own)) return true;
    return false;
}

}  // namespace tallowbrindsey::api
