// The application delegate with its model and deck windows: start-up, opening, menus and
// their validation, saving, running, the busy alert, closing mid-run and quitting.
#include "shell/application_delegate.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "model/application_context.hpp"
#include "platform/gui/error_log_window.hpp"
#include "platform/gui/preferences.hpp"
#include "platform/gui/settings_store.hpp"
#include "shell/update_check.hpp"
#include "shell_fixture.hpp"

namespace kalvor {
namespace {

using shelltest::TempDir;
namespace keys = platform::settings_keys;

using shelltest::kLongModel;

// Drives one delegate per test through its public calls and menu actions, with the outside world
// replaced: alerts and panels answer from a script, finished runs land in a recording, and
// settings, run files and a fake external engine live in temporary directories. SetUp builds the
// delegate on these parts and TearDown takes it down before them. Tests act, wait for a run to
// become idle, serve the event queue, and then read windows, settings, log and recording. The
// engine choice sits in a process-wide context, so it is set again around each test.
struct DelegateFixture : ::testing::Test {
    // Must stay ahead of settings: members are initialised in declaration order, and the settings
    // file's path is taken from dir.
    TempDir dir, engineDir, base;
    platform::SettingsStore settings{
        std::make_unique<QSettings>((dir.path() / "settings.ini").string().c_str(), QSettings::IniFormat)};
    shelltest::ScriptedAlerts alerts;
    shelltest::RecordingOutput output;
    // Declared last so that it is destroyed first. It is built on settings, alerts and output,
    // which have to outlive it even if TearDown did not reset it.
    std::unique_ptr<ApplicationDelegate> delegate;

    // The defaults are registered before the delegate is built, so its constructor already finds
    // them in the store. The engine is forced to the in-process one because the shared context may
    // hold another test's choice.
    void SetUp() override {
        platform::Preferences::RegisterDefaults(settings);
        shelltest::makeFakeQir42(engineDir.path());
        kq::ApplicationContext::sharedInstance().setEngineType(kq::ApplicationContext::kInProcessEngine);
        delegate = make(&output);
    }
    // The order matters: the delegate goes first, then the events it left in the queue are served
    // while settings, alerts and output still exist. Last, the shared engine choice is put back,
    // since some tests leave the external engine selected.
    void TearDown() override {
        delegate.reset();
        shelltest::serveEvents();
        kq::ApplicationContext::sharedInstance().setEngineType(kq::ApplicationContext::kInProcessEngine);
    }
    // Each call creates a run directory under base but reuses the fixture's settings and alerts,
    // so a second delegate sees the recent files the first one recorded. In "delegate = make(...)"
    // the new delegate is complete before the old one is destroyed, so the two exist side by side
    // for a moment.
    std::unique_ptr<ApplicationDelegate> make(OutputLink* link) {
        DelegateSetup setup;
        setup.engineDirectory = engineDir.str();
        setup.runs = RunDirectory::create(base.str());
        setup.output = link;
        return std::make_unique<ApplicationDelegate>(settings, alerts, setup);
    }
    // Writes text under the test's own directory and gives back the path to open. The extension
    // comes from the caller, and decks are made this way too.
    std::string model(const std::string& name, const std::string& text) {
        return shelltest::writeIn(dir, name, text);
    }
    // Serves the event queue before reading, because a message posted from a run or a closing
    // window would otherwise be missing from the text.
    std::string logText() {
        shelltest::serveEvents();
        return delegate->errorLog().text().toStdString();
    }
    // The name must be that of an existing action, as the pointer is used without a check.
    bool enabled(const char* name) { return delegate->action(name)->isEnabled(); }
    // Waits for the controller to stop running, not for the results to be shown. Callers assert
    // the outcome and then serve events before they look at views or at the recorded output.
    static bool waitIdle(KQ& kq) {
        return shelltest::waitUntil([&] { return !kq.controller()->running(); });
    }
};

// The three starts share one settings store and build on each other: the second puts a in front of
// b in the recent list, so the third opens a although the list was seeded with b.
TEST_F(DelegateFixture, StartUpOpensTheAskedModelOrTheFirstRecentOrShowsAbout) {
    const std::string a = model("a.kq", shelltest::readFile(KALVOR_EXAMPLES "/dipole.kq"));
    const std::string b = model("b.kq", "// b\n");
    {
        SCOPED_TRACE("empty recent list");
        delegate->applicationDidFinishLaunching({});
        EXPECT_TRUE(delegate->kqFiles().empty());
        EXPECT_TRUE(delegate->splashWindow()->isVisible());
    }
    settings.setValue(keys::kRecentKQFiles, QStringList{QString::fromStdString(b)});
    {
        SCOPED_TRACE("a model asked for: the recent one is not opened too");
        delegate = make(&output);
        // The deck name is passed along to show that it adds no model window: the count stays at
        // one.
        delegate->applicationDidFinishLaunching({QString::fromStdString(a), "notes.deck"});
        ASSERT_EQ(delegate->kqFiles().size(), 1u);
        EXPECT_EQ(delegate->currentKQ()->title(), "a");
        EXPECT_EQ(settings.stringListForKey(keys::kRecentKQFiles).front().toStdString(), a);
        EXPECT_FALSE(delegate->splashWindow()->isVisible());
    }
    {
        SCOPED_TRACE("nothing asked for: the first recent model");
        delegate = make(&output);
        delegate->applicationDidFinishLaunching({});
        ASSERT_EQ(delegate->kqFiles().size(), 1u);
        EXPECT_EQ(delegate->currentKQ()->title(), "a");
    }
}

TEST_F(DelegateFixture, OpenFileRequestsByExtension) {
    const std::string kq = model("m.kq", "// m\n");
    const std::string deck = model("m.deck", "EN\n");
    // The deck exists and is still refused here, so the answer depends on the extension as well as
    // on the file being there. "README" covers a name with no extension at all.
    const std::pair<std::string, bool> cases[] = {
        {kq, true}, {deck, false}, {(dir.path() / "gone.kq").string(), false}, {"README", false}};
    for (const auto& [path, opened] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(delegate->applicationOpenFile(path), opened);
    }
    EXPECT_EQ(delegate->kqFiles().size(), 1u);
    EXPECT_NE(logText().find("Could not find file: " + (dir.path() / "gone.kq").string() +
                             ". File may have moved or have been deleted."),
              std::string::npos);
}

TEST_F(DelegateFixture, ModelsAreReadAsUtf8) {
    const std::string good = model("good.kq", "// caf\xC3\xA9\n");
    // The byte E9 opens a three-byte UTF-8 sequence, but a newline follows where a continuation
    // byte is needed, so the text is invalid. The good file spells the same letter as C3 A9.
    const std::string bad = model("bad.kq", "// caf\xE9\n");
    KQ* kq = delegate->openKQModelAtPath(good);
    ASSERT_NE(kq, nullptr);
    EXPECT_EQ(kq->text(), "// caf\xC3\xA9\n");
    // Filling the editor from a file must not count as a change by the user, or closing an
    // untouched model would ask about saving.
    EXPECT_FALSE(kq->dirty());
    // An existing window keeps its title and text when a bad file is loaded into it.
    EXPECT_FALSE(kq->updateFromPath(bad));
    EXPECT_EQ(kq->title(), "good");
    EXPECT_EQ(kq->text(), "// caf\xC3\xA9\n");
    // A refused file yields a null pointer and leaves no half-made window behind, so the list
    // still holds just the good model.
    EXPECT_EQ(delegate->openKQModelAtPath(bad), nullptr);
    EXPECT_EQ(delegate->kqFiles().size(), 1u);
    EXPECT_NE(logText().find("is not UTF-8 text"), std::string::npos);
    // On the command line: that one message, not a second, different one on stderr.
    settings.setValue(keys::kRecentKQFiles, QStringList{});
    testing::internal::CaptureStderr();
    delegate->applicationDidFinishLaunching({QString::fromStdString(bad)});
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText.find("not a KQ model"), std::string::npos) << stderrText;
    EXPECT_EQ(delegate->kqFiles().size(), 1u);
}

// Crosses nine ways of opening with six paths that are not regular files. One combination is
// skipped, /dev/zero on the command line, which leaves 53. Each has to give exactly one message
// and change nothing else.
TEST_F(DelegateFixture, OnlyRegularFilesOpenWhicheverWayTheyAreAskedFor) {
    namespace fs = std::filesystem;
    // A named pipe that is opened blocks for good: end the test instead of hanging it.
    ::alarm(60);
    const fs::path d = dir.path();
    ASSERT_EQ(::mkfifo((d / "pipe.kq").c_str(), 0600), 0);
    fs::create_directory(d / "folder.kq");
    // The links check that the file type is judged at the link's target. zero-link.kq also gives
    // the device a name ending in .kq, which gets it past the command line's choice by extension.
    fs::create_symlink(d / "pipe.kq", d / "pipe-link.kq");
    fs::create_symlink(d / "folder.kq", d / "folder-link.kq");
    fs::create_symlink("/dev/zero", d / "zero-link.kq");
    struct File {
        const char* what;
        std::string path;
        const char* says;  // after "Could not open file: <path>. "
    } files[] = {
        {"named pipe", (d / "pipe.kq").string(), "It is a named pipe (FIFO), not a regular file."},
        {"directory", (d / "folder.kq").string(), "It is a directory."},
        {"endless device", "/dev/zero", "It is a character device, not a regular file."},
        {"link to a named pipe", (d / "pipe-link.kq").string(),
         "It is a named pipe (FIFO), not a regular file."},
        {"link to a directory", (d / "folder-link.kq").string(), "It is a directory."},
        {"link to an endless device", (d / "zero-link.kq").string(),
         "It is a character device, not a regular file."},
    };
    // A window with the menus, so the recent-file menus can be chosen from.
    KQ* window = delegate->openKQModelAtPath(model("m.kq", "// m\n"));
    ASSERT_NE(window, nullptr);
    // Puts path alone in the recent list and emits aboutToShow by hand, so the menu is refilled
    // without being displayed and its first entry is that path. If no menu has the title, nothing
    // is opened, and the caller's check of the log fails for lack of a message. A failed ASSERT
    // leaves just this lambda, not the test.
    const auto chooseRecent = [&](const char* menuTitle, const char* key, const std::string& path) {
        settings.setValue(key, QStringList{QString::fromStdString(path)});
        for (QMenu* menu : window->menuBar()->findChildren<QMenu*>()) {
            if (menu->title() != menuTitle) continue;
            emit menu->aboutToShow();
            ASSERT_FALSE(menu->actions().isEmpty());
            menu->actions().front()->trigger();
        }
    };
    struct Way {
        const char* how;
        std::function<void(const std::string&)> open;
    } ways[] = {
        {"command line",
         [&](const std::string& p) {
             settings.setValue(keys::kRecentKQFiles, QStringList{});  // else the first recent opens instead
             delegate->applicationDidFinishLaunching({QString::fromStdString(p)});
         }},
        {"first recent model at start-up",
         [&](const std::string& p) {
             settings.setValue(keys::kRecentKQFiles, QStringList{QString::fromStdString(p)});
             delegate->applicationDidFinishLaunching({});
         }},
        {"Open Previous Models",
         [&](const std::string& p) {
             settings.setValue(keys::kRecentKQFiles, QStringList{QString::fromStdString(p)});
             delegate->action("Open Previous Models")->trigger();
         }},
        {"model open panel",
         [&](const std::string& p) {
             alerts.openPath = p;
             delegate->action("Open Model...")->trigger();
         }},
        {"recent model menu",
         [&](const std::string& p) { chooseRecent("Open Recent Model", keys::kRecentKQFiles, p); }},
        {"deck open panel",
         [&](const std::string& p) {
             alerts.openPath = p;
             delegate->action("Open Deck...")->trigger();
         }},
        {"recent deck menu",
         [&](const std::string& p) { chooseRecent("Open Recent Deck", keys::kRecentHollerithDecks, p); }},
        {"QIR-4 listing panel",
         [&](const std::string& p) {
             alerts.openPath = p;
             delegate->action("Open QIR-4 Listing...")->trigger();
         }},
        {"QIR-2C listing panel",
         [&](const std::string& p) {
             alerts.openPath = p;
             delegate->action("Open QIR-2C Listing...")->trigger();
         }},
    };
    for (const Way& way : ways) {
        for (const File& file : files) {
            // The command line takes only names ending in .kq.
            if (std::string(way.how) == "command line" && !std::string(file.path).ends_with(".kq")) continue;
            SCOPED_TRACE(std::string(way.how) + ": " + file.what);
            // The log is emptied each time because the comparison below is for equality: a message
            // left from the previous pair, or the same one reported twice, would fail it.
            delegate->errorLog().clearError();
            way.open(file.path);
            // The one model is m.kq, opened above for its menus. Neither the deck list nor the
            // filed output may grow, which covers the deck and listing ways.
            EXPECT_EQ(delegate->kqFiles().size(), 1u);
            EXPECT_TRUE(delegate->hollerithDecks().empty());
            EXPECT_TRUE(output.filed.empty());
            EXPECT_EQ(logText(), "Could not open file: " + file.path + ". " + file.says + "\n");
        }
    }
    ::alarm(0);
}

// Tries both sides of the limit: 16 << 20 is 16777216 bytes, so 16777217 is refused and 16777216
// is accepted. The same file goes through the model and the deck path and must give the same
// message from both.
TEST_F(DelegateFixture, ModelsAndDecksOverTheCompilersCapAreRefused) {
    namespace fs = std::filesystem;
    const std::string big = model("big.kq", "");
    fs::resize_file(big, (std::size_t{16} << 20) + 1);  // sparse: costs no disk
    const std::string says = "Could not open file: " + big +
                             ". It is larger than 16777216 bytes (16 MB), the most Kalvor reads.\n";
    EXPECT_EQ(delegate->openKQModelAtPath(big), nullptr);
    EXPECT_EQ(logText(), says);
    delegate->errorLog().clearError();
    // Calling the deck opener directly means the .kq name does not matter, so one file serves for
    // both kinds.
    EXPECT_EQ(delegate->openHollerithAtPath(big), nullptr);
    EXPECT_EQ(logText(), says);
    // At the cap itself a deck still opens.
    fs::resize_file(big, std::size_t{16} << 20);
    EXPECT_NE(delegate->openHollerithAtPath(big), nullptr);
}

TEST_F(DelegateFixture, SettingsThatCannotBeWrittenAreReportedOnce) {
    // A settings file below a plain file cannot be made, whoever runs the test.
    shelltest::writeFile(dir.path() / "blocker", "");
    platform::SettingsStore unwritable{std::make_unique<QSettings>(
        (dir.path() / "blocker" / "settings.ini").string().c_str(), QSettings::IniFormat)};
    platform::Preferences::RegisterDefaults(unwritable);
    // Filled in by hand because make() would pass the fixture's writable settings.
    DelegateSetup setup;
    setup.engineDirectory = engineDir.str();
    setup.runs = RunDirectory::create(base.str());
    setup.output = &output;
    delegate.reset();  // first: going, it takes the error log with it
    delegate = std::make_unique<ApplicationDelegate>(unwritable, alerts, setup);
    const std::string a = model("a.kq", "// a\n"), b = model("b.kq", "// b\n");
    ASSERT_NE(delegate->openKQModelAtPath(a), nullptr);
    // The second open changes the recent list again and so meets the same write failure. The
    // comparison of the whole log below then proves that the failure was reported once, not once
    // per change.
    ASSERT_NE(delegate->openKQModelAtPath(b), nullptr);
    const std::string message =
        "The settings could not be written to " + (dir.path() / "blocker" / "settings.ini").string() +
        "; the recent-file lists and other changed settings will be lost when Kalvor quits.\n";
    EXPECT_EQ(logText(), message);
    // Until quit the lists live on in memory.
    EXPECT_EQ(unwritable.stringListForKey(keys::kRecentKQFiles),
              (QStringList{QString::fromStdString(b), QString::fromStdString(a)}));
    // The store is local to this test and is destroyed before TearDown runs, so the delegate using
    // it has to go now.
    delegate.reset();
}

// Models and decks draw their numbers from one sequence: the deck between the two models takes a
// number, so the third document is two above the first. The checks are relative and do not depend
// on where counting starts.
TEST_F(DelegateFixture, DocumentNumbersAndWindowPlaces) {
    KQ* first = delegate->newKQModel();
    Hollerith* deck = delegate->openHollerithAtPath(model("d.deck", "CM x\nEN\n"));
    KQ* third = delegate->newKQModel();
    ASSERT_TRUE(first && deck && third);
    EXPECT_EQ(deck->documentNumber(), first->documentNumber() + 1);
    EXPECT_EQ(third->documentNumber(), first->documentNumber() + 2);
    EXPECT_EQ(first->title(), "Untitled KQ Model-" + std::to_string(first->documentNumber()));
    // The later model window is placed 40 pixels to the right of the first and 44 below it, so
    // that it does not cover it.
    EXPECT_EQ(third->pos() - first->pos(), QPoint(40, 44));
}

// The states are cumulative: each enter() acts on what the earlier ones left open, so the table's
// order is part of the test.
TEST_F(DelegateFixture, MenusFollowTheState) {
    struct State {
        const char* name;
        std::function<void()> enter;
        // Expected enabling of, in turn, Save with Save As, Write Deck, Run, and Use As Reference.
        bool save, writeDeck, run, output;
    };
    // Set by the second state and used by the fourth, hence captured by reference.
    Hollerith* deck = nullptr;
    // With the deck current again, Run is off but Write Deck stays on, since the model is still
    // open behind it.
    const State states[] = {
        {"nothing open", [] {}, false, false, false, false},
        {"a deck open", [&] { deck = delegate->openHollerithAtPath(model("d.deck", "EN\n")); }, true, false,
         false, false},
        {"a model open", [&] { delegate->openKQModelAtPath(model("m.kq", "// m\n")); }, true, true, true,
         false},
        {"the deck current again", [&] { delegate->hollerithBecameKey(*deck); }, true, true, false, false},
        {"a run filed",
         [&] {
             // An empty record stands in for a finished run. Making the model current again then
             // lets the delegate look at the output afresh.
             output.filed.push_back({});
             delegate->kqBecameKey(*delegate->currentKQ());
         },
         true, true, true, true},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        s.enter();
        EXPECT_EQ(enabled("Save"), s.save);
        EXPECT_EQ(enabled("Save As..."), s.save);
        EXPECT_EQ(enabled("Write Deck..."), s.writeDeck);
        EXPECT_EQ(enabled("Run"), s.run);
        EXPECT_EQ(enabled("Use As Reference"), s.output);
        EXPECT_TRUE(enabled("New"));
    }
}

TEST_F(DelegateFixture, EngineSettingAndNoUpdateAddress) {
    settings.setValue(keys::kQIREngineIndex, 1);
    delegate->changeEngineType();
    EXPECT_EQ(kq::ApplicationContext::sharedInstance().engine(), kq::ApplicationContext::kExternalEngine);
    // An index of 5 selects no engine, and the previous choice must survive. Having switched to
    // the external engine first, the test would notice a silent fall back to the in-process one.
    settings.setValue(keys::kQIREngineIndex, 5);
    delegate->changeEngineType();
    EXPECT_EQ(kq::ApplicationContext::sharedInstance().engine(), kq::ApplicationContext::kExternalEngine);
    // No address is built in: the check says so rather than failing.
    EXPECT_TRUE(settings.stringForKey(kUpdateCheckAddressKey).isEmpty());
    delegate->action("Check for Update...")->trigger();
    // The recorder joins an alert's title and its explanation with " / ". Comparing the whole
    // vector also shows that no second alert appeared.
    EXPECT_EQ(alerts.alerts, std::vector<std::string>{std::string(kNoUpdateAddress) + " / " + kNoUpdateAddressInfo});
}

TEST_F(DelegateFixture, SavingIsAtomicUtf8AndRecorded) {
    KQ* kq = delegate->newKQModel();
    kq->setText("// r\xC3\xA9sum\xC3\xA9\n");
    EXPECT_TRUE(kq->dirty());
    const std::string path = (dir.path() / "saved.kq").string();
    alerts.savePath = path;
    delegate->save();  // untitled: through the panel
    // Comparing the whole list proves that the panel was shown exactly once.
    EXPECT_EQ(alerts.panels, std::vector<std::string>{"Save KQ model"});
    EXPECT_EQ(shelltest::readFile(path), "// r\xC3\xA9sum\xC3\xA9\n");
    EXPECT_EQ(kq->title(), "saved");
    EXPECT_FALSE(kq->untitled());
    EXPECT_FALSE(kq->dirty());
    EXPECT_EQ(settings.stringListForKey(keys::kRecentKQFiles).front().toStdString(), path);
    // A save that fails is reported and leaves the document changed.
    kq->setText("// new\n");
    alerts.savePath = (dir.path() / "no-such-dir" / "x.kq").string();
    // The target's directory does not exist, so the write cannot succeed. The changed mark has to
    // stay, or the edit could be lost on closing without a question, and the file saved earlier
    // keeps its old bytes.
    delegate->saveAs();
    EXPECT_TRUE(kq->dirty());
    EXPECT_NE(logText().find("could not be saved"), std::string::npos);
    EXPECT_EQ(shelltest::readFile(path), "// r\xC3\xA9sum\xC3\xA9\n");
}

TEST_F(DelegateFixture, RunFromTheMenuAndTheBusyAlert) {
    KQ* kq = delegate->openKQModelAtPath(model("long.kq", kLongModel));
    ASSERT_NE(kq, nullptr);
    delegate->action("Run")->trigger();
    EXPECT_FALSE(kq->runButton()->isEnabled());
    // Called directly because the button is disabled by now. The second request must lead to the
    // alert and not to a second run.
    delegate->executeKQ();  // the Run command while the run is active
    EXPECT_EQ(alerts.alerts,
              std::vector<std::string>{"KQ is already busy. / The previous run has not yet finished."});
    // Stop once the solver is at work.
    const std::string listing = delegate->dispatcher().runDirectory()->listingPath(kq->documentNumber());
    // The listing appearing on disk is the sign that the solver has started. Stopping sooner would
    // exercise a run that is still being compiled.
    ASSERT_TRUE(shelltest::waitUntil([&] { return std::filesystem::exists(listing); }));
    kq->stop();
    ASSERT_TRUE(waitIdle(*kq));
    shelltest::serveEvents();
    EXPECT_TRUE(kq->runButton()->isEnabled());
    // A run stopped by the user must not be reported as an engine failure, although the solver did
    // not finish.
    EXPECT_EQ(logText().find("Engine returned error code"), std::string::npos);
    EXPECT_EQ(kq->outputView()->toPlainText(), "Run stopped.\n");
}

TEST_F(DelegateFixture, AnUntitledRunAsksToSaveAndRunsAnyway) {
    KQ* kq = delegate->newKQModel();
    kq->setText(shelltest::readFile(KALVOR_EXAMPLES "/dipole.kq"));
    kq->run();  // the panel is cancelled
    EXPECT_EQ(alerts.panels, std::vector<std::string>{"Save KQ model"});
    ASSERT_TRUE(waitIdle(*kq));
    shelltest::serveEvents();
    // Cancelling the save panel does not cancel the run: one result is filed, under the window's
    // title because there is no file name to use.
    ASSERT_EQ(output.filed.size(), 1u);
    EXPECT_EQ(output.filed[0].name, kq->title());
    EXPECT_NE(kq->listView()->toPlainText().indexOf(" 0001  // A half-wave dipole"), -1);
    EXPECT_GT(kq->cardsTable()->count(), 3);
}

TEST_F(DelegateFixture, ClosingMidRunStopsAndWaits) {
    KQ* kq = delegate->openKQModelAtPath(model("long.kq", kLongModel));
    ASSERT_NE(kq, nullptr);
    // A weak pointer, since a shared one would itself keep the controller alive and the last check
    // could never succeed.
    const std::weak_ptr<KQBase> controller = kq->controller();
    kq->run();
    kq->close();  // not changed: no question
    // Checked before any events are served: the model is off the list as soon as close() returns,
    // while the window itself goes later.
    EXPECT_TRUE(delegate->kqFiles().empty());
    EXPECT_EQ(delegate->currentKQ(), nullptr);
    shelltest::serveEvents();  // the window goes on the main thread
    EXPECT_TRUE(controller.expired());
}

// One model has unsaved text and the other has a run in progress, so a single quit meets both
// obstacles.
TEST_F(DelegateFixture, QuitAsksChangedModelsStopsRunsAndCloses) {
    KQ* changed = delegate->openKQModelAtPath(model("c.kq", "// c\n"));
    changed->setText("// changed\n");
    KQ* running = delegate->openKQModelAtPath(model("long.kq", kLongModel));
    running->run();
    alerts.answer = 2;  // Cancel
    // Cancelling the question calls off the whole quit, so both windows stay, including the one
    // without changes.
    EXPECT_FALSE(delegate->quit());
    EXPECT_EQ(delegate->kqFiles().size(), 2u);
    EXPECT_EQ(alerts.alerts.back(), "The KQ model c has unsaved changes.");
    alerts.answer = 1;  // Close
    EXPECT_TRUE(delegate->quit());
    EXPECT_TRUE(delegate->kqFiles().empty());
    // Closing without saving discards the edit: the file still holds the text it was opened with.
    EXPECT_EQ(shelltest::readFile(dir.path() / "c.kq"), "// c\n");
}

TEST_F(DelegateFixture, WriteDeckOnTheMainThread) {
    KQ* kq = delegate->openKQModelAtPath(model("d.kq", shelltest::readFile(KALVOR_EXAMPLES "/dipole.kq")));
    const std::string path = (dir.path() / "out.deck").string();
    alerts.savePath = path;
    delegate->saveHollerith();
    EXPECT_EQ(alerts.panels.back(), "Save QIR-2 Hollerith Deck");
    const std::string deck = shelltest::readFile(path);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // deck begins with a comment card.
    EXPECT_EQ(deck.rfind("CM ", 0), 0u);
    EXPECT_NE(deck.find("\nEN\n"), std::string::npos);
    EXPECT_TRUE(output.filed.empty());  // no engine ran

    KQ* bad = delegate->openKQModelAtPath(
        model("bad.kq", "model(\"b\") { element w; w = wire(0, 0, 1, 0, 0, 11, 0.005, 0); }\n"));
    const std::string none = (dir.path() / "none.deck").string();
    alerts.savePath = none;
    // Names the model the next saveHollerith() works on, so it does not write the good model's
    // deck again. The separate path makes sure the file from the first half cannot be mistaken for
    // a new one.
    delegate->kqBecameKey(*bad);
    delegate->saveHollerith();
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_NE(logText().find("Error found in the interpreter. The Hollerith card deck is not created."),
              std::string::npos);
    (void)kq;
}

TEST_F(DelegateFixture, DeckEditorRunsEditsAndWrites) {
    Hollerith* deck = delegate->openHollerithAtPath(KALVOR_EXAMPLES "/dipole.deck");
    ASSERT_NE(deck, nullptr);
    ASSERT_GT(deck->cards().size(), 3u);
    EXPECT_EQ(deck->table()->item(0, 0)->text(), "1");
    // The deck run has finished when the call returns, so unlike a model run it needs no waiting.
    // The optional must hold a value before the status is read, and 0 means success.
    const std::optional<std::int64_t> status = deck->runButtonPushed();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    ASSERT_EQ(output.filed.size(), 1u);
    EXPECT_TRUE(output.filed[0].resetContext);
    EXPECT_EQ(output.filed[0].source, std::string(KALVOR_EXAMPLES "/dipole.deck"));

    // Ignore the first card, change the second, write to a new file.
    deck->cellChosen(0, 2);
    EXPECT_EQ(deck->table()->item(0, 2)->text(), "*");
    // Typed loosely and written in fixed columns: "ge 1" becomes "GE" with its 1 in column 8. It
    // is the second card, yet it opens the written deck because the ignored first card is left
    // out.
    deck->setCardText(1, "ge 1");
    const std::string path = (dir.path() / "edited.deck").string();
    ASSERT_TRUE(deck->writeDeckToPath(path));
    const std::string text = shelltest::readFile(path);
    EXPECT_EQ(text.rfind("GE     1\n", 0), 0u);
    deck->cellChosen(0, 2);  // toggled back
    EXPECT_EQ(deck->table()->item(0, 2)->text(), "");

    // The external engine missing: its own message, then the editor's.
    std::filesystem::remove(engineDir.path() / "qir42");
    kq::ApplicationContext::sharedInstance().setEngineType(kq::ApplicationContext::kExternalEngine);
    // The failure comes back as a status of -43, not as an empty optional, so it counts as a run
    // that took place and failed.
    EXPECT_EQ(deck->runButtonPushed(), std::optional<std::int64_t>(-43));
    const std::string log = logText();
    EXPECT_NE(log.find("Kalvor cannot find a QIR-4 executable file at"), std::string::npos);
    EXPECT_NE(log.find("The QIR engine returned an error with code = -43."), std::string::npos);
}

// The deck is run after a model that set a rotation of 30 degrees, and the output must receive 30
// again for the deck.
TEST_F(DelegateFixture, DeckRunTakesTheRotationOfTheModelCompiledLast) {
    KQ* kq = delegate->openKQModelAtPath(
        model("r.kq",
              "model(\"r\") { element d; freespace(); setAzimuthPlotRotation(30);\n"
              "  d = wire(0, -5, 10, 0, 5, 10, 0.001, 11); voltageFeed(d, 1, 0); }\n"));
    kq->run();
    ASSERT_TRUE(waitIdle(*kq));
    shelltest::serveEvents();
    EXPECT_FLOAT_EQ(output.rotation, 30.0f);
    // Overwrites the recorded value so that the final 30 must come from the deck run and cannot be
    // left over from the model's.
    output.rotation = -1;
    Hollerith* deck = delegate->openHollerithAtPath(KALVOR_EXAMPLES "/dipole.deck");
    ASSERT_EQ(deck->runButtonPushed(), std::optional<std::int64_t>(0));
    EXPECT_FLOAT_EQ(output.rotation, 30.0f);
}

}  // namespace
}  // namespace kalvor
