// Printed pages: each page carries the on-screen choices onto paper and prints the
// footer only with file names.
#include "views/print_pages.hpp"

#include <gtest/gtest.h>

#include "view_fixtures.hpp"

namespace {

using platform::RecordedOp;
using platform::RecordingSink;
using viewtest::Impedance;
using viewtest::TableContext;

// setUp() comes first because the choices decide the frame, which is higher with a footer, and the
// canvas is sized from it. A failed ASSERT leaves only this helper, not the calling test. The
// fixed day makes the footer predictable; tm_mon counts from 0, so 11 is December.
void print(kalvor::PrintPage& page, RecordingSink& sink, const viewtest::FixedChoices& choices) {
    ASSERT_TRUE(page.setUp(kalvor::pageChoicesOf(&choices)));
    const kalvor::ViewRect f = page.frame();
    platform::PDFConsumer g(sink, f.width, f.height);
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 26;
    page.draw(g, &choices, when);
}

std::shared_ptr<TableContext> sweep() {
    auto c = std::make_shared<TableContext>();
    std::vector<double> f;
    std::vector<std::vector<Impedance>> rows;
    for (int i = 0; i < 5; ++i) {
        f.push_back(14 + 0.1 * i);
        // Feedpoint 0 stays at 50 ohms. Feedpoint 1 runs from 30 - i 20 to 70 + i 20 and passes 50
        // + i 0 at i = 2, a perfect match to the reference of 50.
        rows.push_back({{50, 0}, {30.0 + 10 * i, -20.0 + 10 * i}});
    }
    c->setRows(f, rows);
    return c;
}

TEST(PrintPages, FooterOnlyWithFileNames) {
    kalvor::SmithChartView screen;
    screen.updateWithContext(sweep(), nullptr, 50);
    for (bool names : {false, true}) {
        kalvor::SmithChartPage container(screen);
        RecordingSink sink;
        print(container, sink, {false, false, names, "dipole.kq"});
        EXPECT_EQ(sink.hasText("dipole.kq"), names);
        bool dated = false;
        // rfind with position 0 tests for a prefix, so a footer line that goes on after the date
        // still counts.
        for (const auto& t : sink.texts()) dated = dated || t.rfind("2026-12-26", 0) == 0;
        EXPECT_EQ(dated, names);
        const auto pages = sink.ofKind(RecordedOp::Kind::BeginPage);
        ASSERT_EQ(pages.size(), 1u);
        // The footer adds 40 to the page height and does not shrink the chart.
        EXPECT_EQ(pages[0]->height, names ? 693 : 653);
    }
}

TEST(PrintPages, SmithChartPrintsTheOnScreenFeedpoint) {
    kalvor::SmithChartView screen;
    auto context = sweep();
    screen.updateWithContext(context, nullptr, 50);
    screen.setupFeedpointMenu();
    // The menu is set up before an entry is selected. Printing must then pass the choice on to the
    // context, which the screen view shares.
    screen.feedpointMenu().selected = 1;
    kalvor::SmithChartPage container(screen);
    RecordingSink sink;
    print(container, sink, {});
    EXPECT_EQ(context->selectedFeedpointNumber(), 1);
    EXPECT_TRUE(sink.hasText("Z = 50.0 + i 0.0 \u03a9 (VSWR 1.00 : 1)"));  // row 2 of feedpoint 1
}

TEST(PrintPages, ScalarPrintFollowsTypeScaleAndScroll) {
    kalvor::ScalarView screen;
    screen.awake();
    screen.updateWithContext(sweep(), nullptr, 50);
    screen.setupFeedpointMenu();
    screen.selectPlotType(kalvor::kVSWR);
    screen.recompute();
    // The scale is picked last, after the plot type has been chosen and recomputed, and the
    // printed page has to repeat both choices.
    screen.selectScale(0);  // "6.0 : 1"
    kalvor::ScalarPage container(screen, 0.5f);
    RecordingSink sink;
    print(container, sink, {});
    EXPECT_TRUE(sink.hasText("VSWR Plot"));
    EXPECT_TRUE(sink.hasText("6.0 : 1"));  // a label of the 5-per-step scale
    EXPECT_EQ(container.scalarView()->plotType(), kalvor::kVSWR);
    EXPECT_EQ(sink.ofKind(RecordedOp::Kind::BeginPage)[0]->height, 372);
}

TEST(PrintPages, PatternAnd3dPagesCarryCaptionsAndAngle) {
    kalvor::PatternView azimuth({0, 0, 600, 600}, false);
    std::vector<viewtest::PatternPoint> points;
    for (int phi = 0; phi < 360; phi += 10) points.push_back({90, static_cast<float>(phi), 0, 0, 0});
    const auto pattern = viewtest::makePattern(points, 7);
    azimuth.updatePatternWithArray({pattern}, {}, {});
    kalvor::PatternPage patterns(azimuth);
    RecordingSink sink;
    print(patterns, sink, {});
    EXPECT_TRUE(sink.hasText("7.000 MHz  0.0 deg."));

    kalvor::Pattern3dView view3d;
    view3d.setAngle(30);
    view3d.setPattern(pattern);
    kalvor::Pattern3dPage page3d(view3d);
    RecordingSink sink3d;
    print(page3d, sink3d, {});
    EXPECT_TRUE(sink3d.hasText("Azimuth angle = 30 degrees"));

    kalvor::PatternView elevation({0, 0, 600, 600}, true);
    kalvor::SummaryPage summary(azimuth, elevation, "Frequency 7.000 MHz\nDirectivity 2.15 dBi\n");
    RecordingSink summarySink;
    // File names are switched on here, yet the summary page prints no footer, unlike the other
    // pages.
    print(summary, summarySink, {true, false, true, "x"});
    EXPECT_TRUE(summarySink.hasText("Directivity 2.15 dBi"));
    EXPECT_FALSE(summarySink.hasText("-13"));  // embedded plots: no ring labels
    EXPECT_FALSE(summarySink.hasText("x"));    // and no footer
}

TEST(PrintPages, SummaryLinesWrapAtABlankOutsideParentheses) {
    const struct {
        // Continuation lines are indented by four, which counts towards the width: at 12 columns
        // the alphabet splits into 12 letters, then 4 blanks with 8 letters, then the last 6.
        // Blanks at a break are dropped, while empty lines and a line's own leading blanks are
        // kept.
        const char* text;
        std::size_t columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"short line\n\nnext", 20, {"short line", "", "next"}},
        {"Feedpoint(1) - Z: (61.502 - i 48.626)    I: (0.0100 + i 0.0079)     VSWR(Zo=50 \u03a9): 2.4:1",
         40,
         {"Feedpoint(1) - Z: (61.502 - i 48.626)", "    I: (0.0100 + i 0.0079)",
          "    VSWR(Zo=50 \u03a9): 2.4:1"}},
        // Inside parentheses only when nothing else fits; within a word when nothing does.
        {"(a b c d e f g h i j)", 12, {"(a b c d e f", "    g h i j)"}},
        {"abcdefghijklmnopqrstuvwxyz", 12, {"abcdefghijkl", "    mnopqrst", "    uvwxyz"}},
        {"  indented words stay indented", 16, {"  indented words", "    stay", "    indented"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kalvor::SummaryPage::wrapLines(c.text, c.columns), c.lines) << c.text;
    }
}

// A sweep's summary holds more lines than the box under the plots: every line is printed
// whole, on the first page and the pages after it, and none runs past the text box.
TEST(PrintPages, ALongSummaryContinuesOnFurtherPages) {
    std::string text = "---------  2026-12-27 07:12  ---- (qir2c) -----\nAntenna is in free space.\n";
    for (int i = 0; i < 31; ++i) text += kalvor::formatText("Frequency %.3f MHz\n", 270.0 + 2 * i);
    // The reactance falls from 48.6 to 18.6 and so stays positive, which keeps the written minus
    // sign correct.
    for (int i = 0; i < 31; ++i)
        text += kalvor::formatText(
            "Feedpoint(1) - Z: (%.3f - i %.3f)    I: (0.0100 + i 0.0079)     VSWR(Zo=50 \u03a9): %.1f:1\n",
            61.5 + i, 48.6 - i, 2.4 + 0.1 * i);
    kalvor::PatternView azimuth({0, 0, 600, 600}, false), elevation({0, 0, 600, 600}, true);
    kalvor::SummaryPage summary(azimuth, elevation, text);
    RecordingSink sink;
    print(summary, sink, {true, false, false, ""});
    const auto pages = sink.ofKind(RecordedOp::Kind::BeginPage);
    EXPECT_EQ(static_cast<int>(pages.size()), summary.pageCount());
    ASSERT_GE(pages.size(), 2u);
    std::string printed;
    // The continuation box is the limit for text on the first page too, so one set of bounds
    // serves for each line.
    const kalvor::ViewRect box = summary.continuationBox();
    for (const auto* op : sink.ofKind(RecordedOp::Kind::Text)) {
        // The monospaced font tells the summary's lines from the texts of the two plots.
        if (op->font.name != "DejaVu Sans Mono") continue;
        printed += op->text + "\n";
        EXPECT_LE(op->at.x + sink.textWidth(op->text, op->font), box.x + box.width) << op->text;
        // Four units below the baseline leave room for descenders; the next check allows a full
        // font size above it.
        EXPECT_GE(op->at.y - 4, box.y) << op->text;
        EXPECT_LE(op->at.y + op->font.size, box.y + box.height) << op->text;
    }
    for (int i = 0; i < 31; ++i) {
        EXPECT_NE(printed.find(kalvor::formatText("Frequency %.3f MHz\n", 270.0 + 2 * i)), std::string::npos) << i;
        // Only the end of the feedpoint line is searched for, because wrapping may move it to a
        // line of its own. The newline in the pattern shows that nothing was cut off after the
        // ratio.
        EXPECT_NE(printed.find(kalvor::formatText("VSWR(Zo=50 \u03a9): %.1f:1\n", 2.4 + 0.1 * i)), std::string::npos)
            << i;
    }
    // Rejoined, the printed lines are the text: nothing dropped, nothing added.
    std::string rejoined;
    // lines() holds the text after wrapping, so equality also proves that the order survives the
    // page breaks.
    for (const std::string& line : summary.lines()) rejoined += line + "\n";
    EXPECT_EQ(printed, rejoined);
}

}  // namespace
