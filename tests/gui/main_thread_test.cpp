// Main-thread dispatch over the event loop, the large-stack run thread beside it, and
// the bootstrap's numeric locale.
#include "platform/gui/main_thread.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/large_stack_thread.hpp"

namespace {

// Serves the event loop until `done` holds; the watchdog fails a deadlock instead of
// hanging the suite.
template <class Done>
bool serveUntil(Done done) {
    QDeadlineTimer watchdog(30000);
    while (!done()) {
        if (watchdog.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(MainThread, SyncOnTheMainThreadRunsAtOnce) {
    ASSERT_TRUE(platform::isMainThread());
    bool ran = false;
    // Queueing the call and waiting for it would deadlock here, since the waiting thread is the
    // only one that could serve the queue.
    platform::runOnMainSync([&] { ran = true; });
    EXPECT_TRUE(ran);  // no event loop turn was needed, and nothing waited on itself
}

TEST(MainThread, PostsFromARunThreadArriveInOrderAndOnTheMainThread) {
    // A plain vector is enough because the posted closures are meant to append on the main thread
    // only; `offMain` records any that do not.
    std::vector<int> seen;
    std::atomic<bool> offMain{false};
    std::atomic<bool> finished{false};
    platform::LargeStackThread run;
    ASSERT_TRUE(run.start([&] {
        for (int i = 0; i < 200; ++i) {
            // Picks i = 49, 99, 149 and 199 for the synchronous call. Each must wait its turn
            // behind the asynchronous posts already queued; if it overtook them, 49 would land in
            // `seen` before 48.
            if (i % 50 == 49) {
                platform::runOnMainSync([&, i] {
                    if (!platform::isMainThread()) offMain = true;
                    seen.push_back(i);
                });
            } else {
                // `i` is captured by value because the loop may have moved on before the main
                // thread runs the closure.
                platform::runOnMainAsync([&, i] {
                    if (!platform::isMainThread()) offMain = true;
                    seen.push_back(i);
                });
            }
        }
        // Posted last through the same queue, so once it has run, all 200 entries before it have
        // run too.
        platform::runOnMainAsync([&] { finished = true; });
    }));
    // The loop must be served before the join: the run thread blocks in its synchronous calls
    // until the main thread handles them, so joining first would deadlock.
    ASSERT_TRUE(serveUntil([&] { return finished.load(); })) << "run thread never finished";
    run.join();
    EXPECT_FALSE(offMain);
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TEST(MainThread, SyncFromARunThreadWaitsForTheMainThreadsAnswer) {
    std::atomic<int> answer{0};
    std::atomic<bool> finished{false};
    platform::LargeStackThread run;
    ASSERT_TRUE(run.start([&] {
        // An ordinary local can be written from the main thread by reference because the call does
        // not return until the closure has run.
        int fromMain = 0;
        platform::runOnMainSync([&] { fromMain = 42; });
        answer = fromMain;  // already written when runOnMainSync returned
        finished = true;
    }));
    ASSERT_TRUE(serveUntil([&] { return finished.load(); }));
    run.join();
    EXPECT_EQ(answer.load(), 42);
}

TEST(LargeStackThread, StartsNowJoinsLaterAndRethrows) {
    platform::LargeStackThread thread;
    EXPECT_FALSE(thread.joinable());
    std::atomic<bool> ran{false};
    ASSERT_TRUE(thread.start([&] {
        // Deeper than a default 8 MiB stack could hold.
        char big[64 << 20];
        // Touching both ends makes the thread really reach across the whole 64 MiB array, and the
        // sum read back proves that both writes held.
        big[0] = 1;
        big[sizeof big - 1] = 1;
        ran = big[0] + big[sizeof big - 1] == 2;
    }));
    EXPECT_TRUE(thread.joinable());
    EXPECT_FALSE(thread.start([] {})) << "one thread at a time";
    thread.join();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(thread.joinable());

    // A joined thread object can be started again. The exception leaves the body on the run thread
    // and is held until join() rethrows it on the joining one.
    ASSERT_TRUE(thread.start([] { throw std::runtime_error("model failed"); }));
    EXPECT_THROW(thread.join(), std::runtime_error);
}

TEST(Bootstrap, NumbersAreFormattedInTheCLocaleAfterQtStarted) {
    // A null locale argument only queries the setting. Under a comma-decimal locale the text below
    // would come out as "1,5".
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
    EXPECT_EQ(QCoreApplication::organizationName(), "Kalvor");
    EXPECT_EQ(QCoreApplication::applicationName(), "Kalvor");
}

}  // namespace
