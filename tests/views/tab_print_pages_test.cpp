/*
 * Checks the text and the layout of printed pages: a card deck becomes numbered lines, and a
 * geometry view is placed above a footer whose height depends on the print choices. The page is
 * set up first, which fixes its frames, and then drawn into a recording sink.
 */
#include "views/tab_print_pages.hpp"

#include <gtest/gtest.h>

#include "platform/recording_sink.hpp"

namespace {

using platform::RecordedOp;

TEST(CardDeckText, OneNumberedLinePerCard) {
    // An empty deck gives empty text, without even a line break.
    EXPECT_EQ(kalvor::numberedCards({}), "");
    EXPECT_EQ(kalvor::numberedCards({"CM dipole", "GW 1 11 0 0 -0.25 0 0 0.25 0.001"}),
              "    1  CM dipole\n    2  GW 1 11 0 0 -0.25 0 0 0.25 0.001\n");
}

TEST(GeometryPage, PrintsTheViewAboveTheFooterWithItsTitles) {
    const std::vector<platform::Color> magnitude(256), phase(16384);
    kalvor::GeometryView view({magnitude, phase});
    // The view is updated with empty arrays, so the caption and the background must appear without
    // any geometry.
    view.updateWithArray({}, {}, {}, {}, {}, nullptr);
    kalvor::GeometryPage page(view);
    kalvor::PageChoices choices;
    choices.drawFilenames = true;
    ASSERT_TRUE(page.setUp(choices));
    EXPECT_FLOAT_EQ(page.frame().height, 641);
    EXPECT_FLOAT_EQ(page.footerFrame().height, 40);
    platform::RecordingSink sink;
    platform::PDFConsumer g(sink, 600, 641);
    page.drawContents(g);
    EXPECT_TRUE(sink.hasText("(Scaled Magnitude)"));
    // The page's white background starts above the 40-point footer.
    const auto fills = sink.ofKind(RecordedOp::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    EXPECT_FLOAT_EQ(fills.front()->path.at(0).points.front().y, 40);
    kalvor::PageChoices noFooter;
    // The same page is set up again, so its frames must follow the new choices.
    ASSERT_TRUE(page.setUp(noFooter));
    EXPECT_FLOAT_EQ(page.frame().height, 603);
}

}  // namespace
