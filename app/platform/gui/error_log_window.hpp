#pragma once
// The error-log window: the application context's error sink. Messages may come from
// any thread; each is written at once to the system log (standard error, "%s error
// message = %s" with the poster's name) and appended on the main thread in the order
// posted, and the window comes to the front without taking the focus, so typing in a
// model window goes on.

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

namespace platform {

class ErrorLogWindow : public QWidget {
  public:
    using SystemLog = std::function<void(const std::string& line)>;

    // `systemLog` receives the system-log line of every message (standard error when empty).
    explicit ErrorLogWindow(QWidget* parent = nullptr, SystemLog systemLog = {});

    // Callable from any thread.
    void postErrorMessage(const std::string& message);
    // Deletes all text of the log.
    void clearError();

    QString text() const;
    QPlainTextEdit* errorView() { return errorView_; }

    // The sink to install in the application context; safe to call after the window is gone.
    std::function<void(const std::string&)> sink();

  private:
    void appendOnMain(const QString& line);

    QPlainTextEdit* errorView_;
    SystemLog systemLog_;
};

}  // namespace platform
