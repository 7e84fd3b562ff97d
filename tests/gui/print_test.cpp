// Print containers, footers and the listing printer, on the recording back end and to
// PDF files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "platform/gui/print_container.hpp"
#include "platform/gui/print_target.hpp"
#include "platform/recording_sink.hpp"

namespace {

using platform::PrintInfo;
using platform::RecordedOp;

// Print choices with plain fields, so that each test changes only what it is about. By default
// file names are on, borders and backgrounds are off and no listing is saved.
struct Choices : platform::PrintChoices {
    bool filenames = true, borders = false, backgrounds = false;
    std::string file = "/home/u/dipole.kq", listing;
    bool drawBorders() const override { return borders; }
    bool drawBackgrounds() const override { return backgrounds; }
    bool drawFilenames() const override { return filenames; }
    std::string filename() const override { return file; }
    std::string savedListing() const override { return listing; }
};

// Builds a broken-down time from calendar numbers: std::tm counts years from 1900 and months from
// 0, so 2024 and 12 are stored as 124 and 11. Weekday and day of the year stay zero and do not
// match the date. `tm_zone` keeps only the pointer, so the zone text must outlive the result; the
// callers pass literals.
std::tm at(int year, int month, int day, int hour, int minute, const char* zone) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_zone = zone;
    return t;
}

TEST(FooterDate, CalendarYearAndZoneAbbreviation) {
    struct Case {
        std::tm time;
        const char* expected;
    };
    // The first two dates lie where the ISO week's year differs from the calendar year, and the
    // footer must show the calendar one. The third checks midnight and a four-letter zone.
    for (const Case& c : {Case{at(2024, 12, 30, 10, 5, "UTC"), "2024-12-30 10:05 UTC"},  // week 1 of 2025
                          Case{at(2021, 1, 1, 23, 59, "CET"), "2021-01-01 23:59 CET"},   // week 53 of 2020
                          Case{at(2026, 6, 15, 0, 0, "EEST"), "2026-06-15 00:00 EEST"}}) {
        EXPECT_EQ(platform::footerDate(c.time), c.expected);
    }
}

// A tab with one chart and an on-screen control beside it.
class ChartContainer : public platform::PrintContainer {
  public:
    // Lays out the page and refuses when there is no footer. The footer takes 40 units at the
    // bottom when file names are drawn and 2 otherwise, so the frame is 640 or 602 high and the
    // chart keeps its 600 either way.
    bool setUpWithPrintInfo(PrintInfo& info, const platform::PrintChoices* output) override {
        if (footer() == nullptr) return false;
        const float f = output != nullptr && output->drawFilenames() ? 40 : 2;
        // Without file names the output is set to null, and the footer then draws no text lines.
        setOutput(output != nullptr && output->drawFilenames() ? output : nullptr);
        setFrame(600, 600 + f);
        footer()->setFrame(0, 0, 600, f);
        info.fitHorizontally = true;
        return true;
    }
    // A control that belongs to the container but is not part of `drawContents`; its text must not
    // turn up in the painted page.
    platform::NonprintingTextField field{"azimuth 30"};

  protected:
    void drawContents(platform::PDFConsumer& g) const override {
        // The chart's lower edge is the frame height less 600, which is exactly the top of the
        // footer: 640 - 600 = 40 with file names on.
        g.rect(0, height() - 600, 600, 600);
        g.stroke();
        g.show("chart", 300, 300);
    }
};

struct TextAt {
    std::string text;
    float x, y;
};

// Collects the recorded text operations in drawing order, so the tests can index them: the chart's
// label first, then the file name, then the date.
std::vector<TextAt> textsOf(const platform::RecordingSink& sink) {
    std::vector<TextAt> out;
    for (const RecordedOp* op : sink.ofKind(RecordedOp::Kind::Text))
        out.push_back({op->text, op->at.x, op->at.y});
    return out;
}

TEST(PrintContainer, FooterLinesSitBelowTheFooterTopOrAreLeftOut) {
    struct Case {
        const char* name;
        bool filenames;
        std::vector<std::string> texts;
    };
    const std::tm when = at(2024, 12, 30, 10, 5, "UTC");
    for (const Case& c : {Case{"file names on", true, {"chart", "/home/u/dipole.kq", "2024-12-30 10:05 UTC"}},
                          Case{"file names off", false, {"chart"}}}) {
        Choices choices;
        choices.filenames = c.filenames;
        ChartContainer container;
        PrintInfo info;
        ASSERT_TRUE(container.setUpWithPrintInfo(info, &choices));
        platform::RecordingSink sink;
        platform::PDFConsumer g(sink, container.width(), container.height());
        // The time is passed in rather than read from the clock, which makes the date line
        // predictable.
        container.paint(g, when);
        const auto texts = textsOf(sink);
        std::vector<std::string> seen;
        for (const TextAt& t : texts) seen.push_back(t.text);
        EXPECT_EQ(seen, c.texts) << c.name;
        // Only with file names on are there footer lines to index.
        if (c.filenames) {
            // Footer 40 high at the page bottom: 20 and 35 below its top.
            EXPECT_EQ(texts[1].x, 5);
            EXPECT_EQ(texts[1].y, 40 - 20);
            EXPECT_EQ(texts[2].y, 40 - 35);
        }
    }
}

TEST(PrintContainer, AFooterInsideTheFrameMovesWithIt) {
    Choices choices;
    ChartContainer container;
    PrintInfo info;
    ASSERT_TRUE(container.setUpWithPrintInfo(info, &choices));
    // This must follow the set-up, which places the footer at the bottom itself. The footer's top
    // is now 100 + 40 = 140, so its lines belong at 140 - 20 = 120 and 140 - 35 = 105.
    container.footer()->setFrame(0, 100, 600, 40);
    platform::RecordingSink sink;
    platform::PDFConsumer g(sink, container.width(), container.height());
    container.paint(g, at(2024, 1, 2, 3, 4, "UTC"));
    const auto texts = textsOf(sink);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].y, 120);
    EXPECT_EQ(texts[2].y, 105);
}

TEST(PrintContainer, PrintsItsSceneToTheTargetAndNoControl) {
    QTemporaryDir dir;
    platform::PdfFileTarget target(dir.filePath("chart.pdf"));
    Choices choices;
    ChartContainer container;
    PrintInfo info;
    info.target = &target;
    EXPECT_TRUE(container.printWithInfo(info, &choices));
    EXPECT_EQ(target.jobsOpened(), 1);
    QFile file(dir.filePath("chart.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The page tree of a PDF states its number of pages under /Count, so this checks for a single
    // page without a PDF reader.
    EXPECT_TRUE(pdf.contains("/Count 1"));

    // What the page holds: the scene and the footer, never the on-screen control.
    platform::RecordingSink sink;
    platform::PDFConsumer g(sink, container.width(), container.height());
    container.paint(g, at(2024, 1, 2, 3, 4, "UTC"));
    EXPECT_FALSE(sink.hasText("azimuth 30"));
    EXPECT_TRUE(sink.hasText("chart"));
}

TEST(PrintContainer, TheBaseAndAContainerWithoutFooterPrintNothing) {
    QTemporaryDir dir;
    platform::PdfFileTarget target(dir.filePath("none.pdf"));
    Choices choices;
    PrintInfo info;
    info.target = &target;
    platform::PrintContainer base;
    EXPECT_FALSE(base.printWithInfo(info, &choices));
    ChartContainer noFooter;
    // With its footer gone, the container's set-up returns false, and printing must stop before a
    // job is opened.
    noFooter.removeFooter();
    EXPECT_FALSE(noFooter.printWithInfo(info, &choices));
    EXPECT_EQ(target.jobsOpened(), 0);
    // The job count alone would not show a file created too early, so the path is checked as well.
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
}

std::string listingOf(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "  LINE " + std::to_string(i) + "   1.0000E+00  2.5000E-01\n";
    return text;
}

// Reads the number after the first "/Count " in the file, or gives -1 when the file cannot be
// opened or has no such entry. The 7 skips the key and its space, and atoi stops at the first
// character that is not a digit, so "/Count 2" gives 2.
int pdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = file.readAll();
    const qsizetype at = pdf.indexOf("/Count ");
    return at < 0 ? -1 : std::atoi(pdf.constData() + at + 7);
}

TEST(LineprinterContainer, PrintsEveryPageOfTheListingAndNeverItself) {
    struct Case {
        const char* name;
        int lines;
        int pages;
    };
    // Ten lines fit on one page and 90 need exactly two, so a page must hold at least 45 lines and
    // fewer than 90.
    for (const Case& c : {Case{"short", 10, 1}, Case{"two pages", 90, 2}}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("listing.pdf");
        platform::PdfFileTarget target(path);
        Choices choices;
        choices.listing = listingOf(c.lines);
        platform::LineprinterContainer container;
        PrintInfo info;
        info.target = &target;
        // The false result does not mean that nothing was printed: the listing goes out as a job
        // of its own during this call, so success is read from the job and page counts.
        EXPECT_FALSE(container.printWithInfo(info, &choices)) << c.name;  // the container itself never prints
        EXPECT_EQ(target.jobsOpened(), 1) << c.name;
        EXPECT_EQ(container.pagesPrinted(), c.pages) << c.name;
        EXPECT_EQ(pdfPageCount(path), c.pages) << c.name;
        // The caller's print info is changed by the call, not a copy of it.
        EXPECT_TRUE(info.fitHorizontally);
    }
}

TEST(LineprinterContainer, WithoutASavedListingNoJobStarts) {
    QTemporaryDir dir;
    platform::PdfFileTarget target(dir.filePath("listing.pdf"));
    Choices choices;  // no listing
    platform::LineprinterContainer container;
    PrintInfo info;
    info.target = &target;
    EXPECT_FALSE(container.printWithInfo(info, &choices));
    // Null choices are accepted and treated like a missing listing: no job and no file.
    EXPECT_FALSE(container.printWithInfo(info, nullptr));
    EXPECT_EQ(target.jobsOpened(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("listing.pdf")));
}

TEST(PrintChoicesOf, AdaptsTheOutputWindow) {
    // This type shares no base with the print choices; the adapter needs only methods of the same
    // names. The borders and backgrounds answers differ, so a mix-up of the two would show.
    struct Window {
        bool drawBorders() const { return true; }
        bool drawBackgrounds() const { return false; }
        bool drawFilenames() const { return true; }
        std::string filename() const { return "a.kq"; }
        const std::string& savedListing() const { return listing; }
        std::string listing = "text";
    } window;
    const platform::PrintChoicesOf<Window> choices(window);
    EXPECT_TRUE(choices.drawBorders());
    EXPECT_FALSE(choices.drawBackgrounds());
    EXPECT_EQ(choices.filename(), "a.kq");
    EXPECT_EQ(choices.savedListing(), "text");
}

TEST(PrintableView, TextStylesOfThePlotViews) {
    platform::PrintableView view;
    EXPECT_EQ(view.textAttributes().size, 9);
    EXPECT_EQ(view.infoAttributes().size, 10);
    EXPECT_EQ(view.infoAttributes().color, (platform::Color{0, 0, 0, 1}));
    platform::AuxView strip;
    // The strip leaves out its info text for off-screen drawing until the off-screen type is
    // switched on.
    EXPECT_FALSE(strip.drawInfoForOffScreen());
    strip.setOffScreenType(true);
    EXPECT_TRUE(strip.drawInfoForOffScreen());
}

}  // namespace
