// The engine dispatcher: engine choice, the fake qir42 in its cases, the in-process solver
// with its per-run stop, and the run record.
#include "shell/engine_dispatcher.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "model/application_context.hpp"
#include "shell/external_engine.hpp"
#include "shell_fixture.hpp"

namespace kalvor {
namespace {

using shelltest::TempDir;
// Tests the choice of engine and full runs on both. The external cases install a fake qir42 in a
// scratch engine directory, pick its behaviour with setFakeMode and start it through runQIREngine.
// They then compare the returned EngineRun, the dispatcher's runInfo, the error log and the files
// the fake leaves behind: received, cwd and trace. The in-process cases solve a real example deck,
// directly through runQir2c or on a second thread through runQIREngine, while the main thread
// waits.
constexpr std::int64_t kExternal = kq::ApplicationContext::kExternalEngine;
constexpr std::int64_t kInProcess = kq::ApplicationContext::kInProcessEngine;

TEST(EngineDispatcher, EngineIndexFromTheSetting) {
    auto& context = kq::ApplicationContext::sharedInstance();
    // Neither a run directory nor an existing engine directory is given, since choosing an engine
    // must work without them.
    EngineDispatcher dispatcher(nullptr, "/nonexistent");
    // The cases share one dispatcher and the process-wide context, so each starts from the engine
    // the case before it left. The second 0 comes after -1 to show the setting going back from
    // external to in-process.
    const std::pair<long long, std::int64_t> cases[] = {{0, kInProcess}, {1, kExternal},  {5, kExternal},
                                                        {-1, kExternal}, {0, kInProcess}, {7, kInProcess}};
    for (const auto& [index, engine] : cases) {
        SCOPED_TRACE(index);
        dispatcher.setEngineType(index);
        EXPECT_EQ(context.engine(), engine);
    }
}

// The order of the members matters: runs is built from base, and dispatcher from runs and
// engineDir, so the directories must be declared first.
struct ExternalFixture : ::testing::Test {
    TempDir engineDir, model, base;
    std::shared_ptr<RunDirectory> runs = RunDirectory::create(base.str());
    EngineDispatcher dispatcher{runs, engineDir.str()};
    shelltest::ErrorLogRecorder log;

    void SetUp() override { shelltest::makeFakeQir42(engineDir.path()); }
    // Uses run number 3 throughout, so the tests know which deck, listing and log to look at. A
    // second call in the same test writes the deck anew and runs on the same paths.
    EngineRun run(const std::string& source, const std::atomic<bool>* stop = nullptr, bool quad = false) {
        shelltest::writeFile(runs->deckPath(3), "EN\n");
        return dispatcher.runQIREngine(runs->deckPath(3), runs->listingPath(3), source, quad, kExternal, 3,
                                       stop);
    }
};

TEST_F(ExternalFixture, StatusOfTheChild) {
    struct Case {
        const char* mode;
        std::int64_t status;
    };
    // An exit code passes through as it is, while death by a signal becomes 128 plus the signal
    // number, as in a shell: SIGKILL is 9, so 137.
    const Case cases[] = {{"ok", 0}, {"exit3", 3}, {"killed", 128 + 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        shelltest::setFakeMode(engineDir.path(), c.mode);
        const EngineRun r = run((model.path() / "m.kq").string());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(dispatcher.runInfo()->errorCode(), c.status);
    }
}

TEST_F(ExternalFixture, NamesThroughThePipeAndLogOfItsOwn) {
    shelltest::setFakeMode(engineDir.path(), "ok");
    const EngineRun r = run((model.path() / "m.kq").string(), nullptr, true);
    ASSERT_EQ(r.status, 0);
    // The fake saves what it was sent: the deck path and then the listing path, each ended by a
    // newline. Swapping them would make the engine read the listing and write over the deck.
    EXPECT_EQ(shelltest::readFile(engineDir.path() / "received"),
              runs->deckPath(3) + "\n" + runs->listingPath(3) + "\n");
    EXPECT_EQ(shelltest::readFile(runs->listingPath(3)), " QIR-4 LISTING\n");
    // qir42 has one precision, whatever the model asked.
    EXPECT_FALSE(r.useQuad);
    EXPECT_FALSE(dispatcher.runInfo()->useQuad());
    EXPECT_DOUBLE_EQ(dispatcher.runInfo()->efficiency(), 100);
    struct stat info {};
    ASSERT_EQ(::stat(runs->logPath(3).c_str(), &info), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(shelltest::readFile(runs->logPath(3)), "qir42 prompts\n");
    // No hand-over file with a fixed name beside the run files.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(runs->path()))
        files.push_back(e.path().filename());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"qir4LogOutput3", "qirinput3.dat", "qiroutput3.txt"}));
}

TEST_F(ExternalFixture, WorkingDirectoryIsTheModelsOrElseTheRunDirectory) {
    shelltest::setFakeMode(engineDir.path(), "ok");
    // An existing parent directory of the source is used as it is. A bare title has no directory
    // and the last path names one that does not exist, so both fall back to the run directory.
    const std::pair<std::string, std::string> cases[] = {
        {(model.path() / "m.kq").string(), model.str()},
        {"Untitled KQ Model-3", runs->path()},
        {"/nonexistent-dir/m.kq", runs->path()},
    };
    for (const auto& [source, cwd] : cases) {
        SCOPED_TRACE(source);
        ASSERT_EQ(run(source).status, 0);
        EXPECT_EQ(shelltest::readFile(engineDir.path() / "cwd"), cwd + "\n");
    }
    // A model directory we may not write to.
    std::filesystem::permissions(model.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root may write whatever the mode bits say, so the fallback is checked only where access()
    // really refuses.
    if (::access(model.path().c_str(), W_OK) != 0) {
        ASSERT_EQ(run((model.path() / "m.kq").string()).status, 0);
        EXPECT_EQ(shelltest::readFile(engineDir.path() / "cwd"), runs->path() + "\n");
    }
}

TEST_F(ExternalFixture, LogThroughASymbolicLinkIsRefused) {
    shelltest::setFakeMode(engineDir.path(), "ok");
    const std::string target = (model.path() / "victim").string();
    shelltest::writeFile(target, "keep");
    // The link stands at the log's path before the run starts. The run must fail before the engine
    // starts, and the file the link points to must keep its text.
    std::filesystem::create_symlink(target, runs->logPath(3));
    const EngineRun r = run((model.path() / "m.kq").string());
    EXPECT_EQ(r.status, kEngineNotStarted);
    EXPECT_EQ(shelltest::readFile(target), "keep");
    EXPECT_TRUE(log.containsPart("engine log"));
}

TEST_F(ExternalFixture, MissingEngineIsMinus43WithItsMessage) {
    std::filesystem::remove(engineDir.path() / "qir42");
    const EngineRun r = run((model.path() / "m.kq").string());
    EXPECT_EQ(r.status, kEngineMissing);
    EXPECT_EQ(dispatcher.runInfo()->errorCode(), -43);
    // The whole list is compared, so the message must appear exactly once and nothing else may be
    // logged.
    EXPECT_EQ(log.messages(), std::vector<std::string>{
                                  "Kalvor cannot find a QIR-4 executable file at\n\n    " + engineDir.str() +
                                  "/qir42\n\nPlease select the qir2c engine in the Kalvor "
                                  "Settings window"});
}

TEST_F(ExternalFixture, StopEndsAHangingChild) {
    for (const char* mode : {"hang", "stubborn"}) {  // stubborn ignores SIGTERM: SIGKILL follows
        SCOPED_TRACE(mode);
        // The cwd file is the sign that the child is up. One left by the previous mode would end
        // the wait below too early.
        std::filesystem::remove(engineDir.path() / "cwd");
        shelltest::setFakeMode(engineDir.path(), mode);
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        EngineRun result;
        std::thread runner([&] {
            result = run((model.path() / "m.kq").string(), &stop);
            done = true;
        });
        // Waiting for the child first makes the stop hit a running engine, not a run that has yet
        // to start one.
        const bool started =
            shelltest::waitUntil([&] { return std::filesystem::exists(engineDir.path() / "cwd"); }, 60);
        stop = true;
        const bool ended = shelltest::waitUntil([&] { return done.load(); }, 60);
        // Joining a runner that never returns would hang the whole test program. It is detached
        // instead, and the assertion on ended reports the failure.
        if (ended)
            runner.join();
        else
            runner.detach();
        EXPECT_TRUE(started);
        ASSERT_TRUE(ended);
        EXPECT_EQ(result.status, kEngineStopped);
    }
}

TEST_F(ExternalFixture, OneChildPerWorkingDirectoryAtATime) {
    shelltest::setFakeMode(engineDir.path(), "slow");
    // Runs 5 and 6 have their own decks and listings but share this source, and so the working
    // directory. Children that overlapped would leave start, start, end, end in the trace.
    const std::string source = (model.path() / "m.kq").string();
    for (std::int64_t n : {5, 6}) shelltest::writeFile(runs->deckPath(n), "EN\n");
    std::atomic<int> done{0};
    std::vector<std::thread> runners;
    for (std::int64_t n : {5, 6}) {
        runners.emplace_back([&, n] {
            dispatcher.runQIREngine(runs->deckPath(n), runs->listingPath(n), source, false, kExternal, n,
                                    nullptr);
            ++done;
        });
    }
    const bool ended = shelltest::waitUntil([&] { return done.load() == 2; }, 60);
    for (std::thread& t : runners) t.join();
    ASSERT_TRUE(ended);
    // Both children wrote into the model's directory, one after the other.
    EXPECT_EQ(shelltest::readFile(model.path() / "trace"), "start\nend\nstart\nend\n");
}

TEST_F(ExternalFixture, PathsTheEngineCannotTakeFailTheRun) {
    // "/tmp/" is 5 bytes and the name 76, which makes 81, one more than the engine takes.
    const std::string longDeck = "/tmp/" + std::string(76, 'd');  // 81 bytes
    ASSERT_EQ(longDeck.size(), 81u);
    const EngineRun r =
        dispatcher.runQIREngine(longDeck, runs->listingPath(3), "m.kq", false, kExternal, 3, nullptr);
    EXPECT_NE(r.status, 0);
    // The fake writes this file when it gets the names, so its absence shows that the long path
    // never reached it.
    EXPECT_FALSE(std::filesystem::exists(engineDir.path() / "received"));
    EXPECT_TRUE(log.containsPart("longer than 80 bytes"));
}

TEST(InProcessEngine, SolvesAndStopsPerRun) {
    TempDir dir;
    const std::string deck = (dir.path() / "d.deck").string();
    const std::string lpt = (dir.path() / "d.txt").string();
    std::filesystem::copy_file(KALVOR_EXAMPLES "/dipole.deck", deck);
    EXPECT_EQ(EngineDispatcher::runQir2c(deck, lpt, false, nullptr), 0);
    EXPECT_EQ(EngineDispatcher::runQir2c(deck, lpt, true, nullptr), 0);
    // A raised stop ends this run only.
    std::atomic<bool> stop{true};
    // Stays lowered. The last run gets it after two stopped runs and must still return 0, so no
    // stop may linger in the solver.
    std::atomic<bool> other{false};
    EXPECT_EQ(EngineDispatcher::runQir2c(deck, lpt, false, &stop), 15);
    EXPECT_EQ(EngineDispatcher::runQir2c(deck, lpt, true, &stop), 15);
    EXPECT_EQ(EngineDispatcher::runQir2c(deck, lpt, false, &other), 0);
}

TEST(InProcessEngine, RecordWrittenOnTheMainThread) {
    TempDir base, dir;
    const auto runs = RunDirectory::create(base.str());
    EngineDispatcher dispatcher(runs, "/nonexistent");
    std::filesystem::copy_file(KALVOR_EXAMPLES "/dipole.deck", runs->deckPath(4));
    // A value no finished run here should leave, so the 100 expected below proves that the run
    // wrote the record.
    dispatcher.runInfo()->setEfficiency(3);
    std::atomic<bool> done{false};
    EngineRun result;
    std::thread runner([&] {
        result = dispatcher.runQIREngine(runs->deckPath(4), runs->listingPath(4), "m.kq", true, kInProcess, 4,
                                         nullptr);
        done = true;
    });
    // The run thread waits for the main thread to file the record.
    const bool ended = shelltest::waitUntil([&] { return done.load(); });
    // The join comes before the assertion, because a failed ASSERT_TRUE returns from the test and
    // destroying a joinable thread terminates the program.
    runner.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(dispatcher.runInfo()->useQuad());
    EXPECT_DOUBLE_EQ(dispatcher.runInfo()->efficiency(), 100);
    EXPECT_GT(dispatcher.runInfo()->elapsedTime(), 0.0f);
}

}  // namespace
}  // namespace kalvor
