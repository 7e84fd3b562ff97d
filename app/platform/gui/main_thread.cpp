// Main-thread dispatch over Qt's event loop (see main_thread.hpp).
#include "platform/gui/main_thread.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {

// Runs functions on the thread that owns the application object, through that object's event
// queue, or at once on the caller when there is no such object.
bool isMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void runOnMainAsync(std::function<void()> fn) {
    if (!fn) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void runOnMainSync(const std::function<void()>& fn) {
    if (!fn) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || isMainThread()) {
        fn();
        return;
    }
    // The lambda can hold fn by reference because this call blocks until the main thread has run
    // it; the asynchronous call has to move its function in.
    QMetaObject::invokeMethod(
        app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

}  // namespace platform
