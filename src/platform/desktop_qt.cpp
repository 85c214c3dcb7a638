// The desktop backend on Qt 6 Widgets.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/desktop.h"
#include "platform/dialogs.h"

namespace tallowbrindsey::platform {

namespace {

bool DisplayNamed() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The host's widget application, or one of the library's own made on first
// use; it then lives as long as the process.
QApplication* Application() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    if (QCoreApplication::instance() || !DisplayNamed()) return nullptr;
    static int argc = 1;
    static char name[] = "tallowbrindsey";
    static char* argv[] = {name, nullptr};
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
