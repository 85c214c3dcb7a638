// The e-mail window on Qt 6 Widgets.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include "notify/email_view.h"
#include "platform/desktop.h"

namespace tallowbrindsey::notify {

namespace {

constexpr int kDesignedWidth = 520;
constexpr int kDesignedHeight = 360;

class Window : public QWidget {
public:
    explicit Window(EmailView::Hooks& hooks) : hooks_(hooks) {}

protected:
    // The window's own close goes through the e-mail window's close event,
    // which may refuse it.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (hooks_.close_window) hooks_.close_window();
    }

private:
    EmailView::Hooks& hooks_;
};

class QtEmailView : public EmailView {
public:
    explicit QtEmailView(Hooks hooks) : hooks_(std::move(hooks)), window_(hooks_) {
        window_.setWindowTitle("Sending Email");
        window_.setFont(QFont("Arial", 9));
        auto* prompt = new QLabel("Send Test To:");
        prompt->setObjectName("PROMPT1");
        recipient_ = new QLineEdit;
        recipient_->setObjectName("EMAILTO");
        recipient_->setMaxLength(kRecipientLimit);
        prompt->setBuddy(recipient_);
        conversation_ = new QPlainTextEdit;
        conversation_->setObjectName("CONVERSATION");
        conversation_->setReadOnly(true);
        conversation_->setLineWrapMode(QPlainTextEdit::NoWrap);
        auto* close = new QPushButton("Close");
        close->setObjectName("CLOSE");
        auto* send = new QPushButton("&Send");
        send->setObjectName("EMAILSEND");
        send->setToolTip("Send Email Now");
        send->setDefault(true);

        auto* top = new QHBoxLayout;
        top->addWidget(prompt);
        top->addWidget(recipient_, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(close);
        buttons->addWidget(send);
        auto* layout = new QVBoxLayout(&window_);
        layout->addLayout(top);
        layout->addWidget(conversation_, 1);
        layout->addLayout(buttons);
        window_.setMinimumSize(kDesignedWidth, kDesignedHeight);

        QObject::connect(send, &QPushButton::clicked, [this] { if (hooks_.send) hooks_.send(); });
        QObject::connect(close, &QPushButton::clicked, [this] { if (hooks_.close) hooks_.close(); });
    }

    void Show(const WindowState& geometry) override {
        if (geometry.width > 0 && geometry.height > 0) {
            const QRect wanted(geometry.x, geometry.y, geometry.width, geometry.height);
            // Back onto the visible desktop when the saved place is off every screen.
            if (QGuiApplication::screenAt(wanted.center())) window_.setGeometry(wanted);
            else window_.resize(wanted.size());
        } else {
            window_.resize(kDesignedWidth, kDesignedHeight);
        }
        if (geometry.maximized) window_.showMaximized();
        else if (geometry.minimized) window_.showMinimized();
        else window_.show();
        window_.raise();
        window_.activateWindow();
    }

    WindowState Geometry() const override {
        const QRect normal = window_.normalGeometry().isValid() ? window_.normalGeometry() : window_.geometry();
        return {window_.isMaximized(), window_.isMinimized(), normal.x(), normal.y(), normal.width(), normal.height()};
    }

    std::string Recipient() const override { return recipient_->text().toLatin1().toStdString(); }
    void SetRecipient(const std::string& recipient) override { recipient_->setText(QString::fromLatin1(recipient)); }

    void SetTranscript(const std::string& transcript) override {
        QString text = QString::fromLatin1(transcript);
        text.replace("\r\n", "\n");
        conversation_->setPlainText(text);
        conversation_->verticalScrollBar()->setValue(conversation_->verticalScrollBar()->maximum());
    }

private:
    Hooks hooks_;
    Window window_;
    QLineEdit* recipient_;
    QPlainTextEdit* conversation_;
};

}  // namespace

std::unique_ptr<EmailView> MakeEmailView(EmailView::Hooks hooks) {
    if (!platform::DesktopAvailable()) return nullptr;
    return std::make_unique<QtEmailView>(std::move(hooks));
}

}  // namespace tallowbrindsey::notify
