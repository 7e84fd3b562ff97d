// The error-log window as the application context's sink.
#include "platform/gui/error_log_window.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <mutex>
#include <thread>
#include <vector>

#include "model/application_context.hpp"

namespace {

// Turns the event loop until `done` holds; after 30 seconds it gives up and returns false, so a
// post that never arrives fails the test instead of hanging it. The condition is tested before the
// clock, so one that already holds succeeds without a turn of the loop.
template <class Done>
bool serveUntil(Done done) {
    QDeadlineTimer watchdog(30000);
    while (!done()) {
        if (watchdog.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(ErrorLogWindow, PostsFromRunThreadsAppearInOrderAndGoToTheSystemLog) {
    std::mutex logMutex;
    std::vector<std::string> systemLog;
    platform::ErrorLogWindow window(nullptr, [&](const std::string& line) {
        // The lock lets this callback run on whichever thread posts. The reads further down take
        // no lock because the posting thread has been joined by then.
        std::lock_guard<std::mutex> lock(logMutex);
        systemLog.push_back(line);
    });
    kq::ApplicationContext& app = kq::ApplicationContext::sharedInstance();
    app.setErrorSink(window.sink());

    std::thread run([&] {
        for (int i = 0; i < 50; ++i) app.postErrorMessage("message " + std::to_string(i));
    });
    // Joining before any event is served works only while posting does not wait for the main
    // thread; a blocking post would deadlock here.
    run.join();
    // Each message adds one newline, so 50 newlines mean that every post has reached the window.
    ASSERT_TRUE(serveUntil([&] { return window.text().count(QLatin1Char('\n')) == 50; }));
    QString expected;
    for (int i = 0; i < 50; ++i) expected += QStringLiteral("message %1\n").arg(i);
    EXPECT_EQ(window.text(), expected);
    ASSERT_EQ(systemLog.size(), 50u);
    EXPECT_EQ(systemLog[7], "postErrorMessage error message = message 7");
    EXPECT_TRUE(window.isVisible());

    window.clearError();
    EXPECT_TRUE(window.text().isEmpty());
    // The shared context lives on after this window, so its sink is cleared before the window is
    // destroyed.
    app.setErrorSink({});
}

// The headless platform activates every window it shows, so what is checked here is
// that the window asks to be shown without activation and takes no keyboard focus.
TEST(ErrorLogWindow, ShowsWithoutAskingForTheFocus) {
    platform::ErrorLogWindow window(nullptr, [](const std::string&) {});
    EXPECT_FALSE(window.isVisible());
    window.postErrorMessage("Could not find file");
    ASSERT_TRUE(serveUntil([&] { return window.isVisible(); }));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window.errorView()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window.text(), "Could not find file\n");
}

TEST(ErrorLogWindow, ASinkOutlivingItsWindowDoesNotCrash) {
    std::function<void(const std::string&)> sink;
    {
        platform::ErrorLogWindow window(nullptr, [](const std::string&) {});
        sink = window.sink();
        window.postErrorMessage("queued before the window went");
    }
    sink("after the window went");  // to standard error only
    // Gives the event loop a chance to deliver whatever is still queued for the destroyed window,
    // which must be dropped rather than run against it.
    QCoreApplication::processEvents();
    SUCCEED();
}

}  // namespace
