// The run controller: workflow results, model runs in process and with the fake qir42,
// the output window's hand-over, stopping, failures of the run files and two runs at once.
#include "shell/run_controller.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>

#include "model/application_context.hpp"
#include "platform/gui/preferences.hpp"
#include "platform/gui/settings_store.hpp"
#include "platform/large_stack_thread.hpp"
#include "shell/deck_document.hpp"
#include "shell/engine_dispatcher.hpp"
#include "shell/output_window_link.hpp"
#include "shell_fixture.hpp"

namespace kalvor {
namespace {

using shelltest::TempDir;

// Read once while the test program starts. The driver below is given the same file, so its printed
// result and the in-process result describe one model.
const std::string kDipole = shelltest::readFile(KALVOR_EXAMPLES "/dipole.kq");

// What the headless driver prints for the example.
std::string kqRunOutput() {
    // Stays empty if the driver cannot be started, so the comparison with the expected line then
    // fails instead of matching by accident.
    std::string out;
    if (std::FILE* pipe = ::popen(KALVOR_BIN "/kq --run " KALVOR_EXAMPLES "/dipole.kq", "r")) {
        // One fgets call takes at most 255 characters; a longer line arrives in pieces that the +=
        // joins again.
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// The window side of a document, recorded.
class FakeHooks : public RunHooks {
  public:
    // The text stands for what the user has typed in the window; listingInput hands it back to the
    // run.
    explicit FakeHooks(std::string text) : text_(std::move(text)) {}
    // Keeps one entry for each call, so a test can tell "no listing" from "an empty listing".
    void outputListing(const SourceListing& listing) override { listings.push_back(listing.text); }
    void makeListingViewVisible() override { ++listingShown; }
    void setProgress(bool running) override { progress.push_back(running); }
    void displayStop(bool shown) override { stops.push_back(shown); }
    void appendToOutputView(const std::string& text) override { output += text; }
    // The tests set a source path for a model but write no file there, so a run on its own thread
    // gets the model text through this call.
    std::string listingInput() override { return text_; }
    void runFinished() override { ++finished; }

    // Plain fields without a lock: the tests read them on the main thread after the run has ended.
    std::vector<std::string> listings;
    int listingShown = 0;
    std::vector<bool> progress;
    std::vector<bool> stops;
    std::string output;
    int finished = 0;

  private:
    std::string text_;
};

// Members are built in the order written, and that order matters: the run directory needs `base`,
// and the dispatcher needs both `runs` and `engineDir`. The output and the log come before the
// hooks, so the hooks are the first to go when the fixture is destroyed.
struct RunFixture : ::testing::Test {
    TempDir base, engineDir, models;
    // Shared, because some tests build a second dispatcher over the same run directory and compute
    // the deck and listing paths from it.
    std::shared_ptr<RunDirectory> runs = RunDirectory::create(base.str());
    // Looks for the external engine in `engineDir`, where SetUp puts the fake one. Tests that want
    // the real engine make their own dispatcher.
    EngineDispatcher dispatcher{runs, engineDir.str()};
    shelltest::RecordingOutput output;
    shelltest::ErrorLogRecorder log;
    // Held by pointer so that a FakeHooks keeps its address when the vector grows; the documents
    // are given raw pointers to them.
    std::vector<std::unique_ptr<FakeHooks>> hooks;

    void SetUp() override {
        dispatcher.setOutput(&output);
        // The engine type lives in a process-wide object, not in the fixture. It is set before
        // each test and put back in TearDown, so a test that picks the external engine does not
        // change the next one.
        kq::ApplicationContext::sharedInstance().setEngineType(kq::ApplicationContext::kInProcessEngine);
        shelltest::makeFakeQir42(engineDir.path());
    }
    void TearDown() override {
        // Progress calls still posted to the main thread reach the hooks while they live.
        shelltest::serveEvents();
        kq::ApplicationContext::sharedInstance().setEngineType(kq::ApplicationContext::kInProcessEngine);
    }

    // Makes a document with its own number and its own recorded window. The number goes into the
    // deck and listing names, which keeps documents apart in the one run directory. The newest
    // document's hooks are `hooks.back()`.
    std::shared_ptr<KQBase> document(const std::string& text, const std::string& name = "model.kq") {
        // This local hides the fixture's temporary directory of the same name for the rest of the
        // function.
        auto base = std::make_shared<KQBase>(dispatcher,
                                             kq::ApplicationContext::sharedInstance().takeDocumentNumber());
        // Only a path: the file itself is not created.
        base->setSourcePath((models.path() / name).string());
        hooks.push_back(std::make_unique<FakeHooks>(text));
        base->attachHooks(hooks.back().get());
        return base;
    }
    // Counts in the order of the document() calls, from 0.
    FakeHooks& hooksOf(std::size_t i) { return *hooks[i]; }
    // A failed run: one error-log entry holding every part, nothing filed; the log is
    // emptied for the next case.
    void expectOneFailure(const std::vector<std::string>& parts) {
        const std::vector<std::string> messages = log.messages();
        // Guards the messages[0] below. A failed ASSERT leaves only this helper, so the caller
        // goes on with its next case and the log keeps its entries.
        ASSERT_EQ(messages.size(), 1u);
        // All parts are looked for in the same entry, so a failure split over two log entries does
        // not pass.
        for (const std::string& part : parts) EXPECT_NE(messages[0].find(part), std::string::npos) << part;
        EXPECT_TRUE(output.filed.empty());
        log.clear();
    }

    // A model run on its own thread, as Run starts it; the main thread serves it meanwhile.
    static bool runOnThread(const std::shared_ptr<KQBase>& base,
                            const std::function<void()>& whileRunning = {}) {
        // The run is claimed here, before the thread exists. Without that, the wait below could
        // find running() still false and return before any work was done. A document that is
        // already busy gives false.
        if (!base->tryBeginRun()) return false;
        platform::LargeStackThread thread;
        // The lambda holds its own shared_ptr, so the document lives at least as long as the
        // thread's work on it.
        thread.start([base] { base->runInSeparateThread(); });
        // Called on the main thread while the run goes on. An ASSERT that fails inside it leaves
        // just the lambda; the wait below still follows.
        if (whileRunning) whileRunning();
        // The main thread has to keep serving here, since the run posts calls to it. If the wait
        // gives up, the join is left out, because joining a run that does not end would block the
        // whole test program.
        const bool ended = shelltest::waitUntil([&] { return !base->running(); });
        if (ended) thread.join();
        return ended;
    }
};

TEST_F(RunFixture, WorkflowResults) {
    struct Case {
        const char* name;
        std::string text;
        // The three answers pinned here: 1 when the source does not compile, 2 when it compiles
        // but has no model function, 0 when the deck was made.
        int result;
        bool listingHasErrors;
    };
    const Case cases[] = {
        {"compile error", "model(\"x\") { real a; a = ; }\n", 1, true},
        {"no model function", "real a;\n", 2, false},
        {"deck only", kDipole, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto base = document(c.text);
        // Called directly on the test's thread, without claiming a run first. The third flag is
        // the loop permission that ControlBudgets varies.
        const int result = base->runWorkFlowCompile(true, true, false, false, c.text);
        EXPECT_EQ(result, c.result);
        FakeHooks& h = *hooks.back();
        // With result 2 no listing is sent to the window, so listings[0] exists only in the other
        // cases; the ASSERT checks that before the index is used.
        if (c.result != 2) {
            ASSERT_EQ(h.listings.size(), 1u);
            EXPECT_EQ(h.listings[0].find("error") != std::string::npos, c.listingHasErrors);
            // A clean compile also delivers its listing, but only a listing with errors is brought
            // to the front.
            EXPECT_EQ(h.listingShown, c.listingHasErrors ? 1 : 0);
        } else {
            EXPECT_TRUE(h.listings.empty());
        }
        EXPECT_EQ(base->system(), nullptr);  // compiler released at every exit
    }
    EXPECT_TRUE(output.filed.empty());  // no engine ran
}

// Checks how many model runs a control function gets. The same three runModel() calls count as 3
// with loops allowed and as 1 without; a text with no control function runs its model once.
TEST_F(RunFixture, ControlBudgets) {
    const std::string model =
        "model(\"m\") { element d; freespace(); d = wire(0, -5, 10, 0, 5, 10, 0.001, 11); voltageFeed(d, 1, 0); }\n";
    const std::string control = model + "control() { runModel(); runModel(); runModel(); }\n";
    struct Case {
        const char* name;
        std::string text;
        bool allowLoops;
        std::int64_t modelRuns;
    };
    const Case cases[] = {
        {"loops allowed", control, true, 3},
        {"one model run without loops", control, false, 1},
        {"model() alone runs once", model, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto base = document(c.text);
        // Reaching the limit is no failure: the case that is cut down to one model run still has
        // to answer 0.
        ASSERT_EQ(base->runWorkFlowCompile(true, true, c.allowLoops, false, c.text), 0);
        EXPECT_EQ(base->runModelCount(), c.modelRuns);
    }
    EXPECT_TRUE(output.filed.empty());  // decks only
}

TEST_F(RunFixture, DeckSavingOnTheMainThreadWritesTheCards) {
    const auto base = document(kDipole);
    ASSERT_EQ(base->runWorkFlowCompile(true, true, false, false, kDipole), 0);
    // The cards stay in the document after the compile, so they can be saved to a path of the
    // user's choice without an engine run.
    EXPECT_FALSE(base->hollerithArray().empty());
    const std::string path = (models.path() / "saved.deck").string();
    EXPECT_TRUE(base->outputHollerithToFile(path));
    const std::string deck = shelltest::readFile(path);
    // The GW card carries the wire, so finding it shows that the geometry reached the file. The
    // newline at the end shows that the last card is a complete line.
    EXPECT_NE(deck.find("GW"), std::string::npos);
    EXPECT_EQ(deck.back(), '\n');
    // A deck that cannot be written is reported; the old file stays whole.
    EXPECT_FALSE(base->outputHollerithToFile((models.path() / "no-such-dir" / "x.deck").string()));
    // Read without serving events first: for a save on the main thread the entry has to be in the
    // log when the call returns.
    EXPECT_TRUE(log.containsPart("could not be written"));
}

TEST_F(RunFixture, DipoleRunInProcessReachesTheOutputWindow) {
    // The settings go to an ini file in the test's own directory, so the preferences of whoever
    // runs the tests are neither read nor changed.
    platform::SettingsStore settings(
        std::make_unique<QSettings>((models.path() / "s.ini").string().c_str(), QSettings::IniFormat));
    platform::Preferences::RegisterDefaults(settings);
    shelltest::ScriptedAlerts alerts;
    platform::PdfFileTarget pdf(QString::fromStdString((models.path() / "print.pdf").string()));
    OutputWindowLink window(settings, alerts, &pdf);
    // Replaces the recording output of SetUp, so in this test the results go to a real output
    // window and `output.filed` plays no part.
    dispatcher.setOutput(&window);
    const auto base = document(kDipole, "dipole.kq");
    // The second pass runs the same document again. It has to replace the first result, so the
    // item count stays 1 and the figures stay the same.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(runOnThread(base));
        ASSERT_EQ(window.output().numberOfItems(), 1u);  // a re-run keeps one context
        // Fetched anew in each pass, so nothing taken from the first run's context is used after
        // the second run.
        const OutputContext* context = window.output().currentContext();
        ASSERT_NE(context, nullptr);
        ASSERT_FALSE(context->arrayOfFeedpoints().empty());
        const FeedpointInfo& w = *context->arrayOfFeedpoints().front()->front().info();
        // As kq --run examples/dipole.kq prints it: tag 1 segment 11, Z = 67.076 -35.324 j ohm.
        EXPECT_EQ(w.tag, 1);
        EXPECT_EQ(w.segment, 11);
        // 5e-4 is half a unit in the third decimal: a resistance from 67.0755 to 67.0765 passes,
        // which is as close as the quoted figure can tell.
        EXPECT_NEAR(w.zr, 67.076, 5e-4);
        EXPECT_NEAR(w.zi, -35.324, 5e-4);
        // The line kq --run prints for the model, from the window's context.
        char line[160];
        // Has to match the driver's format to the character. The + in %+.6g prints the sign of the
        // reactance in both directions: -35.324 gives "-35.324 j" and 35.324 would give "+35.324
        // j".
        std::snprintf(line, sizeof line, "feedpoint tag %ld segment %ld at %.6g MHz: Z = %.6g %+.6g j ohm\n",
                      static_cast<long>(w.tag), static_cast<long>(w.segment), w.frequency, w.zr, w.zi);
        // The whole output is compared, so the driver must print this line and nothing else on its
        // standard output.
        EXPECT_EQ(line, kqRunOutput());
        ASSERT_EQ(base->feedpoints().size(), 1u);
        // The document and the window must hold the same number from one run, not a value read
        // back from rounded text, hence the tight comparison.
        EXPECT_DOUBLE_EQ(base->feedpoints()[0].zr, w.zr);
        EXPECT_GT(base->qirResults().maxGain, 0.0);
    }
    // Both runs belong to one document and so to one FakeHooks; each run reports its end once.
    EXPECT_EQ(hooks.back()->finished, 2);
    EXPECT_TRUE(log.messages().empty());
}

// Checks which results clear the output context. With data kept between model runs only the first
// of the three resets it; without, each one does.
TEST_F(RunFixture, ControlRunsCascadeResetContext) {
    // KEEP is a placeholder that each case replaces with 1 or 0. The control loop sets len to 5,
    // 5.1 and 5.2, which makes three model runs.
    const std::string keep =
        "real len;\nmodel(\"m\") { element d; freespace(); setFrequency(14.2);\n"
        "  d = wire(0, -len, 10, 0, len, 10, 0.001, 11); voltageFeed(d, 1, 0); "
        "keepDataBetweenModelRuns(KEEP); }\n"
        "control() { int i; i = 0; while (i < 3) { len = 5 + i * 0.1; runModel(); i = i + 1; } }\n";
    const std::pair<const char*, std::vector<bool>> cases[] = {{"1", {true, false, false}},
                                                               {"0", {true, true, true}}};
    for (const auto& [flag, resets] : cases) {
        SCOPED_TRACE(flag);
        // Both cases file into the fixture's one recorder, so the first case's three results must
        // go before the second is counted.
        output.filed.clear();
        std::string text = keep;
        // The search is case-sensitive, so it passes over keepDataBetweenModelRuns and finds the
        // argument; 4 is the length of KEEP.
        text.replace(text.find("KEEP"), 4, flag);
        const auto base = document(text);
        ASSERT_TRUE(runOnThread(base));
        std::vector<bool> seen;
        // Collected in the order of filing, so the comparison also checks that it is the first
        // result that resets.
        for (const auto& f : output.filed) seen.push_back(f.resetContext);
        EXPECT_EQ(seen, resets);
        EXPECT_EQ(base->runModelCount(), 3);
    }
}

TEST_F(RunFixture, RunTimeErrorsPostedOncePerModelRun) {
    // The last argument asks for 0 segments. The text compiles, so the error arises only when the
    // model runs, twice here.
    const std::string text =
        "model(\"m\") { element w; w = wire(0, 0, 1, 0, 0, 11, 0.005, 0); }\n"
        "control() { runModel(); runModel(); }\n";
    const auto base = document(text);
    ASSERT_TRUE(runOnThread(base));
    // Entries made on the run's thread reach the log through the main thread; serving the events
    // first makes sure that none is still on its way when the log is read.
    shelltest::serveEvents();
    // One message per model run: the first run's error is not posted again with the second's.
    const std::string error = "wire: the number of segments must be at least 1, not 0";
    // The full list is compared. If the second run repeated the first one's error, the list would
    // hold three entries and the test would fail.
    EXPECT_EQ(log.messages(), (std::vector<std::string>{error, error}));
    EXPECT_TRUE(output.filed.empty());
    EXPECT_TRUE(base->inputPath().empty());  // no deck written
}

TEST_F(RunFixture, NoExcitationPostsTheDecksErrors) {
    const auto base = document(shelltest::readFile(KALVOR_FIXTURES "/model/no_excitation.kq"));
    ASSERT_TRUE(runOnThread(base));
    shelltest::serveEvents();
    // Asks only that something was reported, not for its wording; the point is that such a run
    // ends with a message and files no result.
    EXPECT_FALSE(log.messages().empty());
    EXPECT_TRUE(output.filed.empty());
}

TEST_F(RunFixture, StoppedBeforeTheModelRunWritesNoDeck) {
    const auto base = document(kDipole);
    ASSERT_TRUE(base->tryBeginRun());
    // Stop comes after the run was claimed but before its thread starts, which is why runOnThread
    // is not used: it does both in one step. The request has to survive until the thread looks at
    // it; a run that cleared it on entry would write the deck.
    base->stop();
    platform::LargeStackThread thread;
    thread.start([base] { base->runInSeparateThread(); });
    ASSERT_TRUE(shelltest::waitUntil([&] { return !base->running(); }));
    thread.join();
    EXPECT_TRUE(base->inputPath().empty());
    // Looks at the disk as well as at the document, in case a deck was written without its path
    // being recorded.
    EXPECT_FALSE(std::filesystem::exists(runs->deckPath(base->documentNumber())));
    EXPECT_TRUE(output.filed.empty());
}

TEST_F(RunFixture, StopEndsALongSolveQuietly) {
    const auto base = document(shelltest::kLongModel);
    // Worked out beforehand from the document number, so the lambda can watch for the file while
    // the run is busy.
    const std::string listing = runs->listingPath(base->documentNumber());
    ASSERT_TRUE(runOnThread(base, [&] {
        // The solver has opened its listing: it is solving now.
        ASSERT_TRUE(shelltest::waitUntil([&] { return std::filesystem::exists(listing); }));
        // Called from the main thread while the run's own thread is inside the solver, so this
        // covers a stop in the middle of the work, not between two steps.
        base->stop();
    }));
    shelltest::serveEvents();
    // The dispatcher still records a code for the stopped run, although the user sees no error
    // entry.
    EXPECT_EQ(dispatcher.runInfo()->errorCode(), 15);
    // The user's Stop is no failure: no error entry, one quiet line where the model prints.
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(hooksOf(0).output, "Run stopped.\n");
    EXPECT_TRUE(output.filed.empty());
}

TEST_F(RunFixture, ExternalEngineCases) {
    kq::ApplicationContext::sharedInstance().setEngineType(kq::ApplicationContext::kExternalEngine);
    struct Case {
        const char* mode;
        const char* message;  // none: the run is filed
    };
    const Case cases[] = {{"ok", nullptr},
                          {"exit3", "Engine returned error code: 3"},
                          {"killed", "Engine returned error code: 137"},
                          {"missing", "QIR engine not found"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        output.filed.clear();
        // This case has to stay last: the fake engine is deleted and not put back before the next
        // test's SetUp.
        if (std::string(c.mode) == "missing") std::filesystem::remove(engineDir.path() / "qir42");
        shelltest::setFakeMode(engineDir.path(), c.mode);
        // A new document for each case brings a new number, so no case finds the deck or listing
        // of the one before.
        const auto base = document(kDipole);
        ASSERT_TRUE(runOnThread(base));
        shelltest::serveEvents();
        if (c.message == nullptr) {
            ASSERT_EQ(output.filed.size(), 1u);
            EXPECT_EQ(output.filed[0].engine, kq::ApplicationContext::kExternalEngine);
            // The filed result names the deck by its path in the run directory, the one built from
            // this document's number.
            EXPECT_EQ(output.filed[0].hollerith, runs->deckPath(base->documentNumber()));
            EXPECT_FALSE(dispatcher.runInfo()->useQuad());
        } else {
            EXPECT_TRUE(output.filed.empty());
            // The log is not emptied between cases, so the count relies on each message being
            // different: "code: 3" does not occur in "code: 137".
            EXPECT_EQ(log.count(c.message), 1u);
        }
    }
}

TEST_F(RunFixture, RunFilesThatCannotBeMadeFailTheRun) {
    {
        SCOPED_TRACE("unwritable run directory");
        std::filesystem::permissions(runs->path(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // Root may write to a directory whatever its mode says, so the check would prove nothing
        // there; this part then does nothing.
        if (::access(runs->path().c_str(), W_OK) != 0) {
            const auto base = document(kDipole);
            ASSERT_TRUE(runOnThread(base));
            shelltest::serveEvents();
            EXPECT_TRUE(log.containsPart("could not be made"));
            EXPECT_TRUE(output.filed.empty());
        }
        // Write permission has to come back before the fixture ends, since deleting files needs a
        // writable directory.
        std::filesystem::permissions(runs->path(), std::filesystem::perms::owner_all);
    }
    {
        SCOPED_TRACE("81-byte path");
        TempDir deepBase;
        // Pads the path to a fixed length wherever the temporary directory lies: n bytes, a slash
        // and 70 - n letters make 71. The deck name "/qirinput123.dat" alone adds 16, which gives
        // 87 and passes the limit of 80.
        const std::filesystem::path deep = deepBase.path() / std::string(70 - deepBase.str().size(), 'd');
        std::filesystem::create_directory(deep);
        const auto longRuns = RunDirectory::create(deep.string());
        ASSERT_TRUE(longRuns);
        EngineDispatcher longDispatcher(longRuns, engineDir.str());
        longDispatcher.setOutput(&output);
        // The number is fixed by hand, so that the length of the deck path can be checked before
        // the run.
        auto base = std::make_shared<KQBase>(longDispatcher, 123);
        base->setSourcePath("m.kq");
        FakeHooks h(kDipole);
        base->attachHooks(&h);
        ASSERT_GT(longRuns->deckPath(123).size(), 80u);
        ASSERT_TRUE(runOnThread(base));
        shelltest::serveEvents();
        // `h` is declared after `base` and dies first, so the document must let go of it here,
        // once the events still waiting have been served.
        base->detachHooks();
        EXPECT_TRUE(log.containsPart("longer than 80 bytes"));
        // The length is checked before anything is written, so no deck is left behind.
        EXPECT_FALSE(std::filesystem::exists(longRuns->deckPath(123)));
        EXPECT_TRUE(output.filed.empty());
    }
}

TEST_F(RunFixture, TwoDocumentsRunAtOnce) {
    platform::SettingsStore settings(
        std::make_unique<QSettings>((models.path() / "s.ini").string().c_str(), QSettings::IniFormat));
    platform::Preferences::RegisterDefaults(settings);
    shelltest::ScriptedAlerts alerts;
    platform::PdfFileTarget pdf(QString::fromStdString((models.path() / "print.pdf").string()));
    OutputWindowLink window(settings, alerts, &pdf);
    dispatcher.setOutput(&window);
    const auto first = document(kDipole, "first.kq");
    const auto second = document(kDipole, "second.kq");
    // Both runs are claimed before either thread starts, so both documents are busy at the same
    // time from the beginning.
    ASSERT_TRUE(first->tryBeginRun());
    ASSERT_TRUE(second->tryBeginRun());
    EXPECT_FALSE(first->tryBeginRun());  // the busy case
    platform::LargeStackThread a, b;
    a.start([first] { first->runInSeparateThread(); });
    b.start([second] { second->runInSeparateThread(); });
    // One wait serves both runs; joining the first thread straight away would keep the main thread
    // from serving the second.
    ASSERT_TRUE(shelltest::waitUntil([&] { return !first->running() && !second->running(); }));
    a.join();
    b.join();
    // Two documents give two items, whereas a second run of one document keeps a single one.
    ASSERT_EQ(window.output().numberOfItems(), 2u);
    // Both decks lie in the same run directory; the document numbers in their names keep one run
    // from overwriting the other's input.
    EXPECT_NE(first->inputPath(), second->inputPath());
    for (const auto& base : {first, second}) {
        ASSERT_EQ(base->feedpoints().size(), 1u);
        // Each has to reach the resistance the model gives when run alone. Solves that shared
        // working data would show up here as a wrong figure.
        EXPECT_NEAR(base->feedpoints()[0].zr, 67.076, 5e-4);
    }
}

TEST_F(RunFixture, RunReachesItsOwnDocumentOnly) {
    // The doubled backslash leaves \n for the model language, whose printf turns it into the line
    // end expected below.
    const std::string printing = "model(\"p\") { printf(\"hello\\n\"); }\n";
    // Made first, so its window is hooksOf(0), and it is not run; the printing document is
    // hooksOf(1).
    const auto quiet = document(kDipole, "quiet.kq");
    const auto loud = document(printing, "loud.kq");
    ASSERT_TRUE(runOnThread(loud));
    EXPECT_EQ(hooksOf(1).output, "hello\n");
    EXPECT_EQ(hooksOf(0).output, "");
}


// A wire through a perfect ground, run by the real engines: the in-process solver refuses
// it with status -1, qir42 stops on an error and still exits 0. The user reads the
// solvers' own words in the error log, and qir42's unfinished listing is not filed.
TEST_F(RunFixture, AModelThroughTheGroundFailsInTheSolversOwnWords) {
    // The wire goes from z = -2 to z = 8 in 21 segments of about 0.476 each, so segment 1 covers
    // -2 to about -1.52 and lies wholly under the ground at z = 0. That is the segment the
    // in-process solver names.
    const std::string text =
        "model(\"crossing\") { element d; perfectGround(); setFrequency(14.2);\n"
        "  d = wire(0, 0, -2, 0, 0, 8, 0.001, 21); voltageFeed(d, 1, 0); }\n";
    EngineDispatcher engines(runs, KALVOR_BIN);  // the real qir42 beside the product
    engines.setOutput(&output);
    struct Case {
        const char* name;
        std::int64_t engine;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"qir2c", kq::ApplicationContext::kInProcessEngine,
         {"Engine returned error code: -1", "GROUND ERROR -- SEGMENT 1 LIES BELOW THE GROUND SURFACE;",
          "WIRES IN THE GROUND CANNOT BE MODELLED BY THIS SOLVER"}},
        {"qir42", kq::ApplicationContext::kExternalEngine,
         {"qir42 ended with status 0 on an error; the run has no result to show:",
          "EFLD: ERROR - MUST USE SOMMERFELD FOR INTERACTION"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kq::ApplicationContext::sharedInstance().setEngineType(c.engine);
        // Not made with document(), which would tie it to the fixture's dispatcher and so to the
        // fake engine.
        auto base = std::make_shared<KQBase>(engines, kq::ApplicationContext::sharedInstance().takeDocumentNumber());
        base->setSourcePath((models.path() / "crossing.kq").string());
        FakeHooks window(text);
        base->attachHooks(&window);
        ASSERT_TRUE(runOnThread(base));
        shelltest::serveEvents();
        // The window is local to this pass and dies before the document, so it is detached after
        // the last events are served.
        base->detachHooks();
        expectOneFailure(c.logged);
    }
}


// A Hollerith takes its owner by reference, so one has to exist; these tests have nothing to do
// when it is told of a key window or a closing one.
struct NoOwner : HollerithOwner {
    void hollerithBecameKey(Hollerith&) override {}
    void hollerithClosing(Hollerith&) override {}
};

// The same wire as a card deck, run from the deck editor.
TEST_F(RunFixture, ADeckThroughTheGroundFailsInTheSolversOwnWords) {
    // The GW card has the same ends, radius and 21 segments as the model text above, and the EX
    // card feeds segment 11, the middle one.
    const std::string deckText =
        "CM crossing\nCE\nGW  1   21  0.000000  0.000000  -2.00000  0.000000  0.000000  8.000000  0.001000\n"
        "GE -1\nFR  0    1    0    0  14.20000  0.000000\nGN  1\nEX  0    1   11    1  1.000000  0.000000\nXQ\nEN\n";
    EngineDispatcher engines(runs, KALVOR_BIN);
    engines.setOutput(&output);
    NoOwner owner;
    shelltest::ScriptedAlerts alerts;
    struct Case {
        const char* name;
        std::int64_t engine;
        // What the run button answers. An answer without a value equals neither -1 nor 0, so a run
        // that did not reach the engine fails the comparison.
        std::optional<std::int64_t> status;
        // The in-process message is worded differently here than for a model run, so the two tests
        // cannot share their lists.
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"qir2c", kq::ApplicationContext::kInProcessEngine, -1,
         {"The QIR engine returned an error with code = -1.", "GROUND ERROR -- SEGMENT 1 LIES BELOW"}},
        {"qir42", kq::ApplicationContext::kExternalEngine, 0,
         {"qir42 ended with status 0 on an error", "EFLD: ERROR - MUST USE SOMMERFELD FOR INTERACTION"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kq::ApplicationContext::sharedInstance().setEngineType(c.engine);
        Hollerith deck(engines, owner, alerts, kq::ApplicationContext::sharedInstance().takeDocumentNumber());
        deck.setSourcePath((models.path() / "crossing.deck").string());
        // The deck comes from the string; no file is written to the source path set above.
        deck.updateFromFile(deckText, "crossing");
        // Runs to its end within the call, so there is no thread to wait for and the status is its
        // answer. For qir42 that status is 0 although the run failed, so the log is checked as
        // well.
        EXPECT_EQ(deck.runButtonPushed(), c.status);
        shelltest::serveEvents();
        expectOneFailure(c.logged);
    }
}

}  // namespace
}  // namespace kalvor
