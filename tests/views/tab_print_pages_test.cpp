#include "views/tab_print_pages.hpp"

#include <gtest/gtest.h>

#include "platform/recording_sink.hpp"

namespace {

using platform::RecordedOp;

TEST(CardsContainer, PrintsOneNumberedLinePerCardOverAsManyPagesAsNeeded) {
    const int perPage = kalvor::CardsContainer::linesPerPage();
    struct Case {
        int cards;
        std::size_t pages;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{perPage, 1}, Case{perPage + 1, 2}}) {
        std::vector<std::string> cards;
        for (int i = 0; i < c.cards; ++i) cards.push_back("GW 1 11 0 0 -0.25 0 0 0.25 0.001");
        kalvor::CardsContainer container(cards);
        EXPECT_EQ(container.setUpWithPrintInfo({}), c.cards > 0);
        platform::RecordingSink sink;
        platform::PDFConsumer g(sink, 612, 792);
        container.draw(g, "");
        EXPECT_EQ(sink.ofKind(RecordedOp::Kind::BeginPage).size(), c.pages) << c.cards;
        EXPECT_EQ(sink.texts().size(), static_cast<std::size_t>(c.cards));
        if (c.cards > 0) {
            EXPECT_EQ(sink.texts().front(), "    1  GW 1 11 0 0 -0.25 0 0 0.25 0.001");
        }
        // Long cards are cut at the right margin: every page clips.
        EXPECT_EQ(sink.ofKind(RecordedOp::Kind::Clip).size(), c.pages);
    }
}

TEST(GeometryContainer, PrintsTheViewAboveTheFooterWithItsTitles) {
    const std::vector<platform::Color> magnitude(256), phase(16384);
    kalvor::GeometryView view({magnitude, phase});
    view.updateWithArray({}, {}, {}, {}, {}, nullptr);
    kalvor::GeometryContainer container(view);
    kalvor::PrintChoices choices;
    choices.drawFilenames = true;
    choices.filename = "dipole.kq";
    ASSERT_TRUE(container.setUpWithPrintInfo(choices));
    EXPECT_FLOAT_EQ(container.frame().height, 641);
    platform::RecordingSink sink;
    platform::PDFConsumer g(sink, 600, 641);
    container.draw(g, "2026-12-26 20:00 UTC");
    EXPECT_TRUE(sink.hasText("(Scaled Magnitude)"));
    EXPECT_TRUE(sink.hasText("dipole.kq"));
    // The page's white background starts above the 40-point footer.
    const auto fills = sink.ofKind(RecordedOp::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    EXPECT_FLOAT_EQ(fills.front()->path.at(0).points.front().y, 40);
}

}  // namespace
