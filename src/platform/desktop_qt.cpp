// The desktop backend on Qt 6 Widgets.
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/desktop.h"
#include "platform/dialogs.h"

namespace tallowbrindsey::platform {

namespace {

// Qt's platform plugin aborts the whole process when its display cannot be
// opened, so the display is tried first with the client library the plugin
// itself uses, loaded only for the test.
template <typename Try>
bool WithLibrary(const char* library, Try attempt) {
    void* handle = ::dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return false;
    const bool opened = attempt(handle);
    ::dlclose(handle);
    return opened;
}

bool CanOpenX11(const char* display) {
    return WithLibrary("libxcb.so.1", [display](void* xcb) {
        using Connect = void* (*)(const char*, int*);
        using HasError = int (*)(void*);
        using Disconnect = void (*)(void*);
        const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
        const auto has_error = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
        const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
        if (!connect || !has_error || !disconnect) return false;
        void* connection = connect(display, nullptr);  // never null: an error object at worst
        const bool opened = connection && has_error(connection) == 0;
        if (connection) disconnect(connection);
        return opened;
    });
}

bool CanOpenWayland(const char* display) {
    return WithLibrary("libwayland-client.so.0", [display](void* wayland) {
        using Connect = void* (*)(const char*);
        using Disconnect = void (*)(void*);
        const auto connect = reinterpret_cast<Connect>(::dlsym(wayland, "wl_display_connect"));
        const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(wayland, "wl_display_disconnect"));
        if (!connect || !disconnect) return false;
        void* connection = connect(display);
        if (connection) disconnect(connection);
        return connection != nullptr;
    });
}

bool PluginPresent(const std::string& platform) {
    std::vector<std::string> folders;
    if (const char* extra = std::getenv("QT_PLUGIN_PATH"))
        for (const auto& folder : QString::fromLocal8Bit(extra).split(':', Qt::SkipEmptyParts))
            folders.push_back(folder.toStdString());
    folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString());
    for (const auto& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/platforms", error))
            if (entry.path().filename().string().starts_with("libq" + platform)) return true;
    }
    return false;
}

bool Usable(const std::string& platform) {
    const char* display = std::getenv(platform == "xcb" ? "DISPLAY" : "WAYLAND_DISPLAY");
    if (platform == "xcb") return display && *display && PluginPresent("xcb") && CanOpenX11(display);
    if (platform.starts_with("wayland")) return PluginPresent("wayland") && CanOpenWayland(display);
    return true;  // offscreen, minimal, vnc: nothing to reach first
}

// The platform for an application of the library's own: the first of
// QT_QPA_PLATFORM's list that can be opened, else Wayland or X11 when their
// display answers; empty when none can.
std::string UsablePlatform() {
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    if (asked && *asked) {
        for (const auto& entry : QString::fromLocal8Bit(asked).split(';', Qt::SkipEmptyParts)) {
            const std::string name = entry.section(':', 0, 0).trimmed().toStdString();
            if (Usable(name)) return entry.trimmed().toStdString();
        }
        return {};
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland && Usable("wayland")) return "wayland";
    const char* x11 = std::getenv("DISPLAY");
    if (x11 && *x11 && Usable("xcb")) return "xcb";
    return {};
}

// The host's widget application, or one of the library's own made on first
// use on a platform that was opened first; it then lives as long as the
// process.
QApplication* Application() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    if (QCoreApplication::instance()) return nullptr;
    static std::string platform;
    platform = UsablePlatform();
    if (platform.empty()) return nullptr;
    // The command line's choice wins over QT_QPA_PLATFORM's list, so Qt never
    // tries a platform that was not opened.
    static int argc = 3;
    static char name[] = "tallowbrindsey";
    static char option[] = "-platform";
    static char* argv[] = {name, option, platform.data(), nullptr};
    static QApplication* own = new QApplication(argc, argv);
    return own;
}

QMessageBox::StandardButton ToQt(MessageButton button) {
    switch (button) {
        case MessageButton::Ok: return QMessageBox::Ok;
        case MessageButton::Cancel: return QMessageBox::Cancel;
        case MessageButton::Yes: return QMessageBox::Yes;
        case MessageButton::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None: return QMessageBox::NoIcon;
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

bool ShowDesktopMessage(const MessageBox& box, MessageButton& answer) {
    if (!DesktopAvailable()) return false;
    QString text;
    for (const auto& line : box.lines) {
        if (!text.isEmpty()) text += '\n';
        text += QString::fromLatin1(line);
    }
    QMessageBox dialog(ToQt(box.icon), QString::fromLatin1(box.title), text);
    for (const MessageButton button : box.buttons) {
        QPushButton* added = dialog.addButton(ToQt(button));
        if (button == box.default_button) {
            dialog.setDefaultButton(added);
            dialog.setEscapeButton(added);
        }
    }
    dialog.exec();
    answer = box.default_button;
    for (const MessageButton button : box.buttons)
        if (dialog.clickedButton() == dialog.button(ToQt(button))) answer = button;
    return true;
}

}  // namespace

bool DesktopAvailable() {
    QApplication* app = Application();
    return app && QThread::currentThread() == app->thread();
}

void InstallDesktop() {
    // Qt cannot be unloaded with the library: the application object made
    // here lives as long as the process, and Qt's statics are not torn down
    // cleanly. Marking Qt Widgets (and so what it needs) never to unload keeps
    // it for the process.
    static std::once_flag pinned;
    std::call_once(pinned, [] {
        Dl_info info{};
        if (::dladdr(&QApplication::staticMetaObject, &info) && info.dli_fname)
            ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    });
    SetDesktopMessageBox(&ShowDesktopMessage);
}

EventLoop::Waiter DesktopWaiter() {
    return [](const std::vector<pollfd>& fds, int timeout_ms) {
        // Notifiers and a timer only wake Qt's loop; the event loop reads the
        // descriptors itself afterwards.
        std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
        for (const pollfd& fd : fds) {
            if (fd.events & POLLIN)
                notifiers.push_back(std::make_unique<QSocketNotifier>(fd.fd, QSocketNotifier::Read));
            if (fd.events & POLLOUT)
                notifiers.push_back(std::make_unique<QSocketNotifier>(fd.fd, QSocketNotifier::Write));
        }
        QTimer timer;
        timer.setSingleShot(true);
        if (timeout_ms >= 0) timer.start(timeout_ms);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
}

}  // namespace tallowbrindsey::platform
