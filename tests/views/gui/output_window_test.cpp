// The output window headless: the dipole example's deck solved in process and filed as a
// run, its summary tab, every tab printed to PDF, the listing alert and the tab rules.
#include "views/output_window_qt.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFontInfo>
#include <QImage>
#include <QMenu>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/preferences.hpp"
#include "platform/gui/settings_store.hpp"
#include "views/pattern_colors_qt.hpp"
#include "model/colour_tables.hpp"
#include "results/run_summary.hpp"
#include "solver/solver_entry.hpp"

namespace {

namespace fs = std::filesystem;

// Makes a directory on construction and deletes it with its contents on destruction. Two objects
// of the same name in one process share a directory, and the first to go takes it away; hence the
// shared dipole run uses another name than Window does.
struct Scratch {
    fs::path dir;
    explicit Scratch(const std::string& name)
        : dir(fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    ~Scratch() {
        // The error code keeps a failed removal from throwing out of a destructor.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// The dipole example's deck, written by kq and solved by the in-process solver once.
struct DipoleRun {
    // Must stay the first member: the two paths after it are built from its directory.
    Scratch scratch{"output_window_dipole"};
    std::string deck = (scratch.dir / "dipole.deck").string();
    std::string listing = (scratch.dir / "dipole.txt").string();
    DipoleRun() {
        const std::string command = std::string("'") + KALVOR_BIN + "/kq' --deck '" + deck + "' '" +
                                    KALVOR_EXAMPLES + "/dipole.kq' > /dev/null";
        // An ASSERT can't be used in a constructor, because it returns from the function with a
        // value. With EXPECT a failed step is recorded and the next one still runs.
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(qir2c::dbl::solver_run(deck.c_str(), listing.c_str(), 1), 0);
    }
};

// The first call makes the run and later ones reuse it, so the deck is solved once per process.
// Its files last until the process ends, and tests should only read them.
const DipoleRun& dipole() {
    static const DipoleRun run;
    return run;
}

// An output window with its surroundings: settings in a scratch file, a PDF target, collected
// error messages and a scripted answer to the listing alert. The order of members matters, as the
// window comes last and so is destroyed before the store, tables and target it was given.
struct Window {
    Scratch scratch{"output_window"};
    platform::SettingsStore store{
        std::make_unique<QSettings>(QString::fromStdString((scratch.dir / "settings.ini").string()),
                                    QSettings::IniFormat)};
    std::vector<platform::Color> magnitude = kq::makeCurrentMagnitudeColors();
    std::vector<platform::Color> phase = kq::makeCurrentMagnitudeAndPhaseColors();
    std::vector<std::string> errors;
    bool answerYes = false;
    std::unique_ptr<platform::PdfFileTarget> pdf;
    std::unique_ptr<kalvor::OutputWindow> window;

    // The defaults are registered before the window is built, so it finds them in the store from
    // the start. The callbacks capture this, so the object must stay where it was constructed.
    Window() {
        platform::Preferences::RegisterDefaults(store);
        kalvor::OutputWindowServices services;
        services.postErrorMessage = [this](const std::string& m) { errors.push_back(m); };
        // Reads the flag when the question is asked, so a test can change the answer between two
        // prints.
        services.confirmListingPrint = [this] { return answerYes; };
        pdf = std::make_unique<platform::PdfFileTarget>(QString::fromStdString((scratch.dir / "tab.pdf").string()));
        services.printTarget = pdf.get();
        window = std::make_unique<kalvor::OutputWindow>(store, kalvor::CurrentColorTables{magnitude, phase},
                                                        std::move(services));
    }
    // Files the shared run under the same name and paths each time, which is why a second call
    // replaces the context instead of adding one.
    kalvor::OutputContext& file(std::int64_t engine = kalvor::kInProcessEngine) {
        return window->output().newOutputFor("dipole", dipole().deck, dipole().listing, "/models/dipole.kq", {},
                                             true, std::make_shared<kalvor::RunInformation>(), engine);
    }
    // Returns 0 for a missing file, so a test can treat "nothing printed" as a size.
    std::uintmax_t pdfSize() const {
        std::error_code e;
        const auto size = fs::file_size(scratch.dir / "tab.pdf", e);
        return e ? 0 : size;
    }
};

TEST(OutputWindow, AFiledRunFillsTheTabsAndTheSummary) {
    Window w;
    kalvor::OutputContext& context = w.file();
    EXPECT_EQ(w.window->modelList().count(), 1);
    EXPECT_EQ(w.window->modelList().currentText().toStdString(), "dipole.kq");
    ASSERT_FALSE(context.arrayOfFeedpoints().empty());
    const kalvor::FeedpointInfo& feed = *context.arrayOfFeedpoints().front()->front().info();
    // The summary tab carries the feedpoint line with the listing's impedance.
    const std::string summary = w.window->summaryText().toPlainText().toStdString();
    char line[96];
    std::snprintf(line, sizeof line, "Feedpoint(1) - Z: (%.3f ", feed.zr);
    // The expected line is put together from the parsed feedpoint, not from fixed digits, so it
    // follows the solver's result. The imaginary part goes through imagStr for its sign and
    // format.
    const std::string expected = line + kalvor::imagStr(static_cast<float>(feed.zi)) + ")";
    EXPECT_NE(summary.find(expected), std::string::npos) << expected << "\n" << summary;
    EXPECT_FALSE(w.window->geometryView().arrays().empty());
    // The same run again replaces its context.
    w.file();
    EXPECT_EQ(w.window->modelList().count(), 1);
    EXPECT_EQ(w.window->output().numberOfItems(), 1u);
}

// Cards and summary lines are rows of columns: a fixed-pitch font, whole cards, and a
// summary line that stays one line however narrow the window.
TEST(OutputWindow, CardsAndSummaryLinesStayWholeInAFixedPitchFont) {
    Window w;
    // Narrow enough to make a long summary line wrap if wrapping were on.
    w.window->resize(420, 600);
    w.window->show();
    w.file();
    const QTableWidget& cards = w.window->cardsTable();
    // With no rows the loop below would check nothing and pass.
    ASSERT_GT(cards.rowCount(), 3);
    const QFontMetrics metrics(cards.font());
    // Narrow and wide letters take the same width in a fixed-pitch font only.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("MMMM")));
    for (int row = 0; row < cards.rowCount(); ++row) {
        const QString card = cards.item(row, 1)->text();
        EXPECT_LE(metrics.horizontalAdvance(card), cards.columnWidth(1)) << card.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(cards.item(row, 0)->text()), cards.columnWidth(0));
    }
    const QTextDocument& summary = *w.window->summaryText().document();
    bool found = false;
    for (QTextBlock block = summary.begin(); block.isValid(); block = block.next()) {
        if (!block.text().contains(QStringLiteral("VSWR(Zo="))) continue;
        found = true;
        // Counts the lines the layout made of this paragraph, so one wrapped line would give 2 or
        // more.
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
    // Without this the test would pass if the summary had no such line at all.
    EXPECT_TRUE(found);
}

// Counts pixels that differ by less than 8 steps of 255 in red, green and blue, which leaves out
// most blended edge pixels of thin lines.
int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
                     std::abs(c.blue() - colour.blue()) < 8;
        }
    return count;
}

// The window's plots read their colours from its settings store: a colour the user
// changes there is what the open window draws.
TEST(OutputWindow, APatternColourChangedInTheSettingsShowsInTheOpenWindow) {
    Window w;
    kalvor::installPatternColorSettings(w.store);
    w.window->resize(700, 760);
    w.window->show();
    w.file();
    w.window->selectTab(kalvor::OutputTab::kAzimuth);
    // Green is the default of the first pattern colour, about (0, 135, 0) in bytes. The violet is
    // about (128, 0, 191), too far from it for one pixel to count as both.
    const QColor green = QColor::fromRgbF(0, 0.53f, 0), violet = QColor::fromRgbF(0.5f, 0, 0.75f);
    EXPECT_GT(pixelsOf(w.window->grab().toImage(), green), 40);
    platform::Preferences::setPatternColor(w.store, 1, {0.5f, 0, 0.75f, 1});
    // No refresh is requested between the change and this picture: painting alone has to pick up
    // the new colour.
    const QImage changed = w.window->grab().toImage();
    EXPECT_GT(pixelsOf(changed, violet), 40);
    EXPECT_EQ(pixelsOf(changed, green), 0);
    // The lookup is installed by a free function and isn't tied to this window. It is cleared
    // before the window and its store go, so later tests don't reach a destroyed store through it.
    kalvor::installPatternColorLookup(nullptr);
}

TEST(OutputWindow, EveryTabPrintsAPdfAndTheListingAsksFirst) {
    Window w;
    w.store.setValue(QStringLiteral("PrintingDrawFooter"), 1);
    w.window->show();
    w.file();
    for (int tab = 1; tab <= 8; ++tab) {
        w.window->selectTab(static_cast<kalvor::OutputTab>(tab));
        w.window->output().printView();
        EXPECT_GT(w.pdfSize(), 1000u) << "tab " << tab;
        std::error_code e;
        // Each tab prints to the same file, so it is removed before the next one; otherwise an old
        // page could stand for a print that failed. It also leaves no file for the cancelled
        // listing below.
        fs::remove(w.scratch.dir / "tab.pdf", e);
    }
    w.window->selectTab(kalvor::OutputTab::kListing);
    w.window->output().printView();  // "Cancel"
    EXPECT_EQ(w.pdfSize(), 0u);
    w.answerYes = true;
    w.window->output().printView();
    EXPECT_GT(w.pdfSize(), 1000u);
    EXPECT_TRUE(w.errors.empty());
}

TEST(OutputWindow, TheListingTabIsFilledOnlyWhenShownAndLongListingsAreCut) {
    Window w;
    w.file();
    EXPECT_TRUE(w.window->listingView().toPlainText().isEmpty());
    w.window->selectTab(kalvor::OutputTab::kListing);
    EXPECT_TRUE(w.window->listingView().toPlainText().contains(QStringLiteral("ANTENNA INPUT PARAMETERS")));

    const std::string shortText = "line\n";
    // A text within the limit comes back unchanged, without the note that names the file.
    EXPECT_EQ(kalvor::OutputWindow::listingViewText(shortText, "f"), shortText);
    std::string longText;
    while (longText.size() <= 2 * kalvor::OutputWindow::kListingViewLimit) longText += "0123456789 listing line\n";
    const std::string shown = kalvor::OutputWindow::listingViewText(longText, "/runs/out.txt");
    EXPECT_LT(shown.size(), longText.size());
    EXPECT_NE(shown.find("the rest is in the file /runs/out.txt"), std::string::npos);
    // The repeated line is 24 characters long with its line break, so this compares the first
    // whole line: the cut keeps the beginning of the listing.
    EXPECT_EQ(shown.compare(0, 24, longText, 0, 24), 0);
}

// The two refusals are separate: the first print finds the window not shown, the second finds it
// shown but without a model. Both post a message and write no file.
TEST(OutputWindow, PrintingWithoutAWindowOrAModelPostsItsMessages) {
    Window w;
    w.window->output().printView();  // not shown
    w.window->show();
    w.window->output().printView();  // no model
    ASSERT_EQ(w.errors.size(), 2u);
    EXPECT_EQ(w.errors[1], "There is no antenna model present in the output window.");
    EXPECT_EQ(w.pdfSize(), 0u);
}

}  // namespace

namespace {

// Printing draws texts on a 720 dpi page; the screen's menus and combo boxes must draw
// their labels as before (Qt's menu style sizes a label by QFontInfo of its font, so a
// font engine left behind for paper with a tiny point size blanked every label).
TEST(OutputWindow, PrintingAnyTabLeavesMenuLabelsAsTheyWere) {
    Window w;
    // Lets the listing tab print too, so that all nine tabs go through the printing code.
    w.answerYes = true;
    w.window->show();
    w.file();
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"));
    menu.addAction(QStringLiteral("Open Recent"));
    // Taken before the first print, as the reference for the pictures that follow.
    const QImage before = menu.grab().toImage();
    const double pointSize = QFontInfo(menu.font()).pointSizeF();
    for (int tab = 1; tab <= 9; ++tab) {
        w.window->selectTab(static_cast<kalvor::OutputTab>(tab));
        w.window->output().printView();
        // QFontInfo tells the size of the font really in use, not the one asked for, so it shows a
        // wrong font engine even where the menu's own font is unchanged.
        EXPECT_DOUBLE_EQ(QFontInfo(menu.font()).pointSizeF(), pointSize) << "tab " << tab;
        EXPECT_TRUE(menu.grab().toImage() == before) << "tab " << tab;
    }
    EXPECT_TRUE(w.errors.empty());
}

}  // namespace
