// A host of the shared library with a widget application of its own, on
// Qt's offscreen platform: it opens the interactive e-mail window, presses
// "&Send" (the server never answers) and "Close", and reports the question
// box that the library showed, if any. Exit status 0 only when it was shown.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

#include "tallowbrindsey/notify_email.h"

namespace {

QWidget* EmailWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == "Sending Email" && widget->isVisible()) return widget;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string seen;
    int step = 0;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks > 1000) {  // 20 s: give up and let the window go
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
            else if (QWidget* window = EmailWindow())
                window->findChild<QPushButton*>("CLOSE")->click();
            return;
        }
        QWidget* window = EmailWindow();
        if (step == 0 && window) {
            window->findChild<QPushButton*>("EMAILSEND")->click();
            step = 1;
        } else if (step == 1 && window) {
            window->findChild<QPushButton*>("CLOSE")->click();
            step = 2;
        } else if (step == 2) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->windowTitle().toStdString() + "|" + box->text().toStdString();
                box->button(QMessageBox::Yes)->click();
                step = 3;
            }
        }
    });
    timer.start(20);
    tallowbrindsey::EmailRequest request;
    request.from_address = "shop@example.test";
    request.to_address = "buyer@example.test";
    request.subject = "Receipt";
    request.text_body = "Thank you.";
    request.interactive = 1;
    const std::string status = tallowbrindsey::SendEmailSpooler(tallowbrindsey::LayOutEmailRequest(request));
    std::printf("box: %s\n", seen.c_str());
    return seen.empty() ? 1 : 0;
}
