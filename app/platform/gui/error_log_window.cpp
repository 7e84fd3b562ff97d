// The error-log window (see error_log_window.hpp).
#include "platform/gui/error_log_window.hpp"

#include <QPalette>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cstdio>

#include "platform/gui/main_thread.hpp"

namespace platform {

// Qt::Window keeps this a separate top-level window even when it has a parent. The text view is a
// child, so Qt deletes it along with the window.
ErrorLogWindow::ErrorLogWindow(QWidget* parent, SystemLog systemLog)
    : QWidget(parent, Qt::Window), errorView_(new QPlainTextEdit(this)), systemLog_(std::move(systemLog)) {
    setWindowTitle(QStringLiteral("Error Log"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    errorView_->setReadOnly(true);
    errorView_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(errorView_);
    resize(520, 260);
}

// The log line is written on the calling thread, before the text is queued for display, so it
// doesn't wait for the main thread.
void ErrorLogWindow::postErrorMessage(const std::string& message) {
    const std::string line = "postErrorMessage error message = " + message;
    if (systemLog_) {
        systemLog_(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // The queued call may run after the caller's string has gone, so it carries its own QString.
    const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    // The pointer turns null when the window is destroyed, and a call still queued then does
    // nothing.
    QPointer<ErrorLogWindow> window(this);
    runOnMainAsync([window, text] {
        if (window) window->appendOnMain(text);
    });
}

void ErrorLogWindow::appendOnMain(const QString& line) {
    // Text in the standard text colour, whatever the last message looked like.
    QTextCharFormat format;
    format.setForeground(palette().color(QPalette::Text));
    // A separate cursor on the document leaves the view's own cursor and selection alone.
    QTextCursor cursor(errorView_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line + QLatin1Char('\n'), format);
    errorView_->verticalScrollBar()->setValue(errorView_->verticalScrollBar()->maximum());
    if (!isVisible()) show();
    raise();  // to the front, not key: WA_ShowWithoutActivating keeps the focus where it is
    errorView_->update();
}

void ErrorLogWindow::clearError() {
    errorView_->clear();
    errorView_->update();
}

QString ErrorLogWindow::text() const { return errorView_->toPlainText(); }

// The returned function holds a guarded pointer instead of this, so it can outlive the window;
// messages then go to standard error and not to systemLog_.
std::function<void(const std::string&)> ErrorLogWindow::sink() {
    QPointer<ErrorLogWindow> window(this);
    return [window](const std::string& message) {
        if (window) {
            window->postErrorMessage(message);
        } else {
            std::fprintf(stderr, "postErrorMessage error message = %s\n", message.c_str());
        }
    };
}

}  // namespace platform
