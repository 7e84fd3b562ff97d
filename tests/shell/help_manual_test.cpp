// The user manual as Kalvor shows it: where Kalvor finds it (installed beside its bin
// directory, or the source tree's docs/ from build/bin), every Help menu item opening an
// existing page in the help window, the links of the pages, and a Kalvor without a manual.
#include <gtest/gtest.h>

#include <QAction>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "model/application_context.hpp"
#include "platform/gui/preferences.hpp"
#include "platform/gui/settings_store.hpp"
#include "shell/application_delegate.hpp"
#include "shell/help_pages.hpp"
#include "shell/help_window.hpp"
#include "shell/manual_location.hpp"
#include "shell_fixture.hpp"

namespace kalvor {
namespace {

namespace fs = std::filesystem;
using shelltest::TempDir;

// Follows the manual from its place on disk to the page on screen. Scratch trees show which
// directory findManual picks. After that an ApplicationDelegate is built on the source tree's own
// docs, and its Help actions and page links are triggered as a user would, with the help window,
// the opened documents and the recorded alerts and addresses as evidence. The path is made
// canonical because it is compared with the paths the window reports.
const fs::path kSourceDocs = fs::weakly_canonical(fs::path(KALVOR_EXAMPLES) / ".." / "docs");

TEST(ManualLocation, FoundFromTheBinaryDirectoryInstalledFirst) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // made under the scratch root
        const char* binary;              // the binary's directory under the root
        const char* manual;              // expected, under the root; null: none
    };
    // An installed manual is at ../share/kalvor/manual from the binary's directory, a source
    // tree's at ../../docs, so src/build/bin leads to src/docs. The third case has both: from
    // x/prefix/bin the second rule would give x/docs, and the installed one must win. A directory
    // counts only if it holds index.md.
    const Case cases[] = {
        {"installed", {"prefix/bin/Kalvor", "prefix/share/kalvor/manual/index.md"}, "prefix/bin",
         "prefix/share/kalvor/manual"},
        {"build tree", {"src/build/bin/Kalvor", "src/docs/index.md"}, "src/build/bin", "src/docs"},
        {"installed wins over a docs/ two levels up",
         {"x/prefix/bin/Kalvor", "x/prefix/share/kalvor/manual/index.md", "x/docs/index.md"}, "x/prefix/bin",
         "x/prefix/share/kalvor/manual"},
        {"a directory without its index is no manual", {"p/bin/Kalvor", "p/share/kalvor/manual/reference.md"},
         "p/bin", nullptr},
        {"nothing", {"q/bin/Kalvor"}, "q/bin", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh root for each case, so that no manual from an earlier one can be found.
        TempDir root;
        for (const std::string& file : c.files) {
            fs::create_directories((root.path() / file).parent_path());
            shelltest::writeFile(root.path() / file, "x");
        }
        const auto found = findManual(root.path() / c.binary);
        if (c.manual == nullptr) {
            EXPECT_FALSE(found.has_value());
        } else {
            ASSERT_TRUE(found.has_value());
            // Both sides must be canonical, or a symbolic link in the path of the scratch
            // directory would make equal places differ.
            EXPECT_EQ(*found, fs::weakly_canonical(root.path() / c.manual));
        }
    }
}

// The settings live in an INI file in a scratch directory, which keeps the tests away from the
// user's own. dir is declared before settings because the file's path is built from it.
struct HelpFixture : ::testing::Test {
    TempDir dir, engineDir, base;
    platform::SettingsStore settings{
        std::make_unique<QSettings>((dir.path() / "settings.ini").string().c_str(), QSettings::IniFormat)};
    shelltest::ScriptedAlerts alerts;
    shelltest::RecordingOutput output;
    std::unique_ptr<ApplicationDelegate> delegate;

    void SetUp() override { platform::Preferences::RegisterDefaults(settings); }
    // The delegate was given settings, alerts and output, so it goes first. Events are then served
    // while those still exist, for work its windows left to the event loop.
    void TearDown() override {
        delegate.reset();
        shelltest::serveEvents();
    }
    // Called by each test instead of SetUp, because the manual's directory has to be known when
    // the delegate is built.
    void make(const std::string& manualDirectory) {
        DelegateSetup setup;
        setup.engineDirectory = engineDir.str();
        setup.runs = RunDirectory::create(base.str());
        setup.output = &output;
        setup.manualDirectory = manualDirectory;
        delegate = std::make_unique<ApplicationDelegate>(settings, alerts, setup);
    }
};

TEST_F(HelpFixture, EveryHelpItemOpensAnExistingPageOfTheManual) {
    make(kSourceDocs.string());
    for (const HelpLink& link : kHelpLinks) {
        SCOPED_TRACE(link.title);
        // The action is looked up by the link's title, so a title in the table without its menu
        // item fails here.
        QAction* item = delegate->action(link.title);
        ASSERT_NE(item, nullptr);
        item->trigger();
        HelpWindow* help = delegate->helpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        const fs::path shown = help->currentPage().toLocalFile().toStdString();
        EXPECT_EQ(shown, kSourceDocs / link.page);
        ASSERT_TRUE(fs::is_regular_file(shown));
        // The browser holds the page itself, not an empty or an error document: its first
        // line is the page's heading.
        const std::string source = shelltest::readFile(shown);
        // rfind with position 0 can match only at the start, so this asks whether the page begins
        // with a level-one heading.
        ASSERT_EQ(source.rfind("# ", 0), 0u) << source.substr(0, 40);
        // Skips the two characters of the mark and stops before the newline. For "# KQ Tutorial"
        // the newline is at 13, so 11 characters are taken: "KQ Tutorial".
        const std::string heading = source.substr(2, source.find('\n') - 2);
        EXPECT_EQ(help->browser().document()->firstBlock().text().toStdString(), heading);
    }
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_TRUE(alerts.urls.empty());
}

TEST_F(HelpFixture, LinksOpenPagesModelsAndDecksHereAndWebPagesInTheBrowser) {
    make(kSourceDocs.string());
    delegate->showHelpPage("examples.md");
    HelpWindow& help = *delegate->helpWindow();
    QTextBrowser& browser = help.browser();

    // Emitting the signal takes the same path as a click, without having to find the link on the
    // screen.
    emit browser.anchorClicked(QUrl("kq-tutorial.md"));
    EXPECT_EQ(fs::path(help.currentPage().toLocalFile().toStdString()), kSourceDocs / "kq-tutorial.md");
    // Going back works only if the followed link was entered in the browser's history.
    browser.backward();
    EXPECT_EQ(fs::path(help.currentPage().toLocalFile().toStdString()), kSourceDocs / "examples.md");

    emit browser.anchorClicked(QUrl("../examples/dipole.kq"));
    ASSERT_EQ(delegate->kqFiles().size(), 1u);
    // The link is relative to docs/, but the model must be opened under its plain path, without
    // the "..".
    EXPECT_EQ(fs::path(delegate->kqFiles().front()->controller()->sourcePath()),
              fs::weakly_canonical(fs::path(KALVOR_EXAMPLES) / "dipole.kq"));
    emit browser.anchorClicked(QUrl("../examples/yagi.deck"));
    EXPECT_EQ(delegate->hollerithDecks().size(), 1u);
    // Following a link to a model leaves the manual where it was.
    EXPECT_EQ(fs::path(help.currentPage().toLocalFile().toStdString()), kSourceDocs / "examples.md");

    emit browser.anchorClicked(QUrl("https://example.invalid/antennas"));
    // The list holds this one address, so none of the links to local files before it was handed to
    // the web browser.
    EXPECT_EQ(alerts.urls, std::vector<std::string>{"https://example.invalid/antennas"});
    EXPECT_FALSE(help.showPage("no-such-page.md"));
}

TEST_F(HelpFixture, WithoutAManualTheHelpItemsSaySo) {
    make("");  // looked for beside the engine directory, where there is none
    delegate->action("KQ Tutorial")->trigger();
    // No empty window may be left behind: the alert is the whole answer.
    EXPECT_EQ(delegate->helpWindow(), nullptr);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts.front().rfind("The user manual was not found", 0), 0u) << alerts.alerts.front();
}

}  // namespace
}  // namespace kalvor
