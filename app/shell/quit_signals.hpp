#pragma once
// SIGINT and SIGTERM as a Quit command: the handler only writes a byte to a socket pair,
// and the event loop turns it into a call on the main thread, so a signal ends the
// application through the same path as the Quit menu item.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace kalvor {

class QuitSignals : public QObject {
  public:
    explicit QuitSignals(std::function<void()> onQuit);
    ~QuitSignals() override;
    bool installed() const { return notifier_ != nullptr; }

  private:
    std::function<void()> onQuit_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kalvor
