/*
 * Checks the wire current panel by feeding it made-up segments through newInfo() and looking at
 * what comes out. The drawing tests replay draw() into a recording sink and compare stroke and
 * fill coordinates with hand-computed ones, using a 3-point margin around the plot. The window
 * test needs no drawing: it counts calls on a stub window as the panel is activated, closed and
 * hidden.
 */
#include "views/wire_current.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/recording_sink.hpp"

namespace {

using kalvor::GeometryInfo;
using kalvor::WireCurrent;
using platform::RecordedOp;

std::vector<GeometryInfo> wire(std::initializer_list<std::pair<float, float>> realImag, float maxCurrent) {
    std::vector<GeometryInfo> segments;
    std::int64_t number = 21;
    for (const auto& [re, im] : realImag) {
        GeometryInfo g;
        g.segment = number++;
        g.real = re;
        g.imag = im;
        g.mag = std::hypot(re, im);
        g.current = g.mag / maxCurrent;
        g.phase = std::atan2(im, re) * 180 / 3.14159265f;
        g.maxCurrent = maxCurrent;
        segments.push_back(g);
    }
    return segments;
}

// The solid and dashed curves (red, 1.5 wide), in drawing order.
std::vector<const RecordedOp*> curves(const platform::RecordingSink& sink) {
    // Selects by colour alone; the width is not checked.
    std::vector<const RecordedOp*> found;
    for (const RecordedOp* op : sink.ofKind(RecordedOp::Kind::Stroke))
        if (op->stroke.color == (platform::Color{1, 0, 0, 1})) found.push_back(op);
    return found;
}

struct Window : kalvor::WireCurrentWindow {
    int fronted = 0, hidden = 0;
    void orderFrontWithoutKey() override { ++fronted; }
    void hide() override { ++hidden; }
    void redisplay() override {}
};

TEST(WireCurrent, OneSegmentWireIsOneHighlightedColumnAndSinglePoints) {
    WireCurrent panel;
    const auto segments = wire({{2, 0}}, 2);
    // The selected segment is passed as a pointer into the same vector that holds the wire.
    panel.newInfo(&segments[0], segments);
    platform::RecordingSink sink;
    platform::PDFConsumer g(sink, 106, 56);
    panel.draw(g, 106, 56);
    const auto drawn = curves(sink);
    // An ASSERT, because the lines below index drawn[0] and drawn[1].
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0]->path.at(0).points.size(), 1u);
    EXPECT_TRUE(drawn[1]->stroke.dashes == (std::vector<float>{2, 2}));
    const auto fills = sink.ofKind(RecordedOp::Kind::Fill);
    ASSERT_EQ(fills.size(), 2u);  // background, highlight
    EXPECT_EQ(fills[1]->color, (platform::Color{0, 1, 0.1f, 0.2f}));
    const auto& column = fills[1]->path.at(0).points;
    EXPECT_FLOAT_EQ(column[0].x, 3);
    EXPECT_FLOAT_EQ(column[1].x, 103);  // spans the whole plot width
    // The largest current reaches the top of the magnitude plot.
    EXPECT_FLOAT_EQ(drawn[0]->path.at(0).points[0].y, 53);
}

TEST(WireCurrent, RealAndImaginaryPlotReachesThePlotEdges) {
    WireCurrent panel;
    panel.setPlotType(1);
    const auto segments = wire({{2, 0}, {-2, 0}, {0, 1}}, 2);
    panel.newInfo(&segments[1], segments);
    // The offset is the index within the wire, not the segment number, which is 22 here.
    EXPECT_EQ(panel.segmentOffset(), 1);
    platform::RecordingSink sink;
    platform::PDFConsumer g(sink, 96, 66);
    panel.draw(g, 96, 66);
    const auto drawn = curves(sink);
    ASSERT_EQ(drawn.size(), 2u);
    const auto& real = drawn[0]->path.at(0).points;
    ASSERT_EQ(real.size(), 3u);
    EXPECT_FLOAT_EQ(real[0].y, 63);  // +max: top edge of the plot area
    EXPECT_FLOAT_EQ(real[1].y, 3);   // -max: bottom edge
    // Points sit at the middle of their segment's column: 0.5 * 30 + 3 = 18.
    EXPECT_FLOAT_EQ(real[0].x, 0.5f * 90 / 3 + 3);
    // Zero lies at mid-height, 33, with 30 points to either edge, so 1 of a maximum 2 rises 15.
    EXPECT_FLOAT_EQ(drawn[1]->path.at(0).points[2].y, 33 + 15);  // imaginary 1 = half the way up
}

TEST(WireCurrent, PanelShowsOnlyWhileActiveAndClosingKeepsItClosed) {
    WireCurrent panel;
    Window window;
    panel.setWindow(&window);
    const auto segments = wire({{1, 0}, {0.5f, 0}}, 1);
    panel.newInfo(&segments[0], segments);
    EXPECT_EQ(window.fronted, 0);  // inactive at start
    panel.setActive(true);
    panel.newInfo(&segments[1], segments);
    EXPECT_EQ(window.fronted, 1);
    panel.windowWillClose();
    panel.newInfo(&segments[1], segments);
    EXPECT_EQ(window.fronted, 1);  // closed by hand: stays closed
    panel.setActive(true);         // the next selection
    panel.newInfo(&segments[0], segments);
    EXPECT_EQ(window.fronted, 2);
    panel.hideWindow();
    EXPECT_EQ(window.hidden, 1);
    // Hiding the window leaves the panel active.
    EXPECT_TRUE(panel.active());
}

TEST(WireCurrent, NothingButTheBackgroundWithoutAWire) {
    WireCurrent panel;
    platform::RecordingSink sink;
    platform::PDFConsumer g(sink, 100, 50);
    panel.draw(g, 100, 50);
    // newInfo() was never called, so the background is the single recorded operation.
    EXPECT_EQ(sink.ops().size(), 1u);
}

}  // namespace
