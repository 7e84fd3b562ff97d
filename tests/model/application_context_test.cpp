// The shared application context as a model run uses it: engine choice into the deck
// options, document numbers, and the error log sink.

#include "model/application_context.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "model/deck_generator.hpp"

namespace kq {
namespace {

// Checks state that the whole process shares through ApplicationContext::sharedInstance: the
// engine that DeckOptions::fromApplication picks up, the running document number, and the sink
// that receives error messages. Since this state outlives a test, the engine is restored and the
// sink removed afterwards.
TEST(ApplicationContext, DeckOptionsFollowTheSelectedEngine) {
    ApplicationContext& app = ApplicationContext::sharedInstance();
    EXPECT_EQ(&app, &ApplicationContext::sharedInstance());
    const std::int64_t saved = app.engine();
    app.setEngineType(ApplicationContext::kExternalEngine);
    EXPECT_EQ(DeckOptions::fromApplication().engine, ApplicationContext::kExternalEngine);
    app.setEngineType(ApplicationContext::kInProcessEngine);
    EXPECT_EQ(DeckOptions::fromApplication().engine, ApplicationContext::kInProcessEngine);
    EXPECT_TRUE(DeckOptions::fromApplication().request3d);
    app.setEngineType(saved);
}

TEST(ApplicationContext, DocumentNumbersOnlyGrow) {
    ApplicationContext& app = ApplicationContext::sharedInstance();
    const std::int64_t first = app.takeDocumentNumber();
    // Earlier calls in the process may have drawn numbers already, so the first one has just a
    // lower bound.
    EXPECT_GE(first, 1);
    EXPECT_EQ(app.takeDocumentNumber(), first + 1);
}

TEST(ApplicationContext, ErrorLogKeepsTheOrderOfEachPostingThread) {
    ApplicationContext& app = ApplicationContext::sharedInstance();
    std::vector<std::string> log;
    // log has no lock of its own, so this sink relies on postErrorMessage not running it on two
    // threads at once.
    app.setErrorSink([&log](const std::string& m) { log.push_back(m); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &app] {
            for (int i = 0; i < 100; ++i) app.postErrorMessage(std::to_string(t) + ":" + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    // The sink refers to the local log and must be gone before log is destroyed.
    app.setErrorSink(nullptr);
    ASSERT_EQ(log.size(), 400u);
    // Threads may interleave, so each has its own counter: "2:17" is accepted only as the
    // eighteenth message from thread 2.
    std::vector<int> next(4, 0);
    for (const std::string& m : log) {
        const int t = m[0] - '0';
        EXPECT_EQ(m.substr(2), std::to_string(next[static_cast<std::size_t>(t)]++));
    }
}

}  // namespace
}  // namespace kq
