/*
 * Checks what the geometry view draws, selects and reports by running it against a recording sink
 * and reading back the strokes, fills, images and texts. A test builds wires with wireAlongZ,
 * hands them over with updateWithArray, sets mode and angles with refreshCurrents, then calls
 * draw; the selecting clicks follow a draw. Tables holds colours that encode their own index,
 * which magnitudeIndex and phaseIndex turn back into the entry read. Strokes are told apart by
 * width: 3.5 for white underlays, 2 for segments, 1 for marks and 5 for the colour bar.
 */
#include "views/geometry_view.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/recording_sink.hpp"
#include "views/hue_wheel.hpp"
#include "views/wire_current.hpp"

namespace {

using kalvor::GeometryInfo;
using kalvor::GeometryView;
using kalvor::WireArray;
using platform::Color;
using platform::RecordedOp;

// Colour tables whose entries encode their own index, so a drawn colour tells which
// entry was read.
struct Tables {
    std::vector<Color> magnitude, magnitudeAndPhase;
    Tables() {
        // Dividing by 256, and by 16384 below, is exact in a float, so the index survives the
        // round trip. Green is 0.5 here and 0.25 in the other table.
        for (int i = 0; i < 256; ++i) magnitude.push_back(Color{static_cast<float>(i) / 256, 0.5f, 0, 1});
        for (int i = 0; i < 256 * 64; ++i)
            magnitudeAndPhase.push_back(Color{static_cast<float>(i) / 16384, 0.25f, 1, 1});
    }
    // The tests declare their Tables before the view that takes these, so the vectors are
    // destroyed after it.
    kalvor::CurrentColorTables spans() const { return {magnitude, magnitudeAndPhase}; }
};

// Inverts the encoding of its own table only: entry 127 has red 127/256 and gives 127 back. An
// entry of the phase table needs phaseIndex, which scales by 16384.
int magnitudeIndex(const Color& c) { return static_cast<int>(std::lround(c.r * 256)); }
int phaseIndex(const Color& c) { return static_cast<int>(std::lround(c.r * 16384)); }

// A straight wire along z from z0 in `segments` pieces of one wavelength, already placed
// by the plot (ends set, view coordinates equal to the positions).
WireArray wireAlongZ(std::int64_t tag, std::int64_t firstSegment, int segments, float x = 0, float z0 = 0) {
    WireArray wire;
    for (int i = 0; i < segments; ++i) {
        auto e = std::make_shared<kalvor::OutputGeometryElement>();
        GeometryInfo* g = e->info();
        g->tag = tag;
        g->segment = firstSegment + i;
        g->length = 0.1f;
        // Writes the model position and both sets of view coordinates alike, as if the plot had
        // already placed the point without turning it.
        const auto set = [](kalvor::GeometryCoord& c, float px, float py, float pz) {
            c.x = c.u = c.u0 = px;
            c.y = c.v = c.v0 = py;
            c.z = c.w = c.w0 = pz;
        };
        set(g->end[0], x, 0, z0 + 0.1f * static_cast<float>(i));
        set(g->end[1], x, 0, z0 + 0.1f * static_cast<float>(i + 1));
        set(g->coord, x, 0, z0 + 0.1f * (static_cast<float>(i) + 0.5f));
        // The current falls by 0.1 from one segment to the next (1, 0.9, 0.8, 0.7 for four), so a
        // drawn colour also tells which segment it belongs to. From the eleventh segment on it
        // would no longer be positive.
        g->mag = g->current = 1.0f - 0.1f * static_cast<float>(i);
        g->maxCurrent = 1;
        g->real = g->mag;
        g->placed = true;
        wire.push_back(e);
    }
    return wire;
}

// The sink must stay declared before the consumer, which is constructed on it. A fresh Drawn for a
// draw keeps its counts apart from those of earlier draws.
struct Drawn {
    platform::RecordingSink sink;
    platform::PDFConsumer g{sink, 400, 400};
};

std::vector<const RecordedOp*> strokesOfWidth(const platform::RecordingSink& sink, float width) {
    std::vector<const RecordedOp*> found;
    for (const RecordedOp* op : sink.ofKind(RecordedOp::Kind::Stroke))
        if (std::fabs(op->stroke.lineWidth - width) < 1e-4f) found.push_back(op);
    return found;
}

TEST(GeometryView, SegmentColoursFollowTheModeTableAndWrapIntoTheirTable) {
    Tables tables;
    GeometryView view(tables.spans());
    GeometryInfo s;
    s.current = 1;
    s.phase = -10;  // 0.175 x -10 truncates to -1: the previous brightness row
    s.angle = 0.5f;
    s.currentGradient = 2;
    struct Case {
        std::int64_t mode;
        float current;
        int expected;
    };
    for (const Case c : {Case{GeometryView::kScaledMagnitude, 0.0625f, 127}, Case{GeometryView::kMagnitude, 0.5f, 127},
                         Case{GeometryView::kMagnitudeAndPhase, 1, 64 * 255 - 1},
                         Case{GeometryView::kMagnitudeAndPhase, 0, 16383},  // brightness 0 wraps to the end
                         Case{GeometryView::kMagnitudeAndRelativePhase, 1, 64 * 255 + 31}}) {
        s.current = c.current;
        const Color color = view.segmentColor(s, c.mode, 1);
        // Relies on the numeric order of the modes: the two phase modes of this list are not below
        // kMagnitudeAndPhase, the two magnitude modes are.
        const int index = c.mode >= GeometryView::kMagnitudeAndPhase ? phaseIndex(color) : magnitudeIndex(color);
        EXPECT_EQ(index, c.expected) << "mode " << c.mode << " current " << c.current;
    }
    // The plain mode reads neither table: their entries have green 0.5 or 0.25, this grey has 0.2.
    EXPECT_EQ(view.segmentColor(s, GeometryView::kPlain, 1), (Color{0.2f, 0.2f, 0.2f, 1}));
    // Gradient mode: sqrt(min(1, gradient / G)).
    EXPECT_EQ(magnitudeIndex(view.segmentColor(s, GeometryView::kCurrentGradient, 8)), 127);
    s.current = NAN;  // a value that is not a number reads entry 0, never outside the table
    EXPECT_EQ(magnitudeIndex(view.segmentColor(s, GeometryView::kMagnitude, 1)), 0);
}

// wireAlongZ leaves the gradients unset, so the largest gradient, by which the mode scales, is
// zero as well. The segments must still be drawn, in entry 0, rather than in a colour computed
// from 0 / 0.
TEST(GeometryView, GradientModeWithAllGradientsZeroDrawsColourZero) {
    Tables tables;
    GeometryView view(tables.spans());
    view.updateWithArray({wireAlongZ(1, 1, 3)}, {}, {}, {}, {}, nullptr);
    view.refreshCurrents(GeometryView::kCurrentGradient, 0, 90, 1, {});
    Drawn d;
    view.draw(d.g, {0, 0, 400, 400}, true);
    const auto segmentLines = strokesOfWidth(d.sink, 2.0f);
    ASSERT_EQ(segmentLines.size(), 3u);
    for (const RecordedOp* op : segmentLines) EXPECT_EQ(magnitudeIndex(op->stroke.color), 0);
}

TEST(GeometryView, DrawsPlacedSegmentsBackToFrontOverWhiteUnderlays) {
    Tables tables;
    GeometryView view(tables.spans());
    WireArray placed = wireAlongZ(1, 1, 4);
    WireArray unplaced = wireAlongZ(2, 5, 2, 0.5f);
    // The elements are held by shared pointers, so the change reaches the copies of this wire that
    // the array passed to the view contains.
    for (auto& e : unplaced) e->info()->placed = false;  // no structure-table row for tag 2
    view.updateWithArray({placed, unplaced}, {}, {}, {}, {}, nullptr);
    view.refreshCurrents(GeometryView::kMagnitude, 0, 90, 1, {});  // elevation 90: from above, depth w = z
    Drawn d;
    view.draw(d.g, {0, 0, 400, 400}, true);
    const auto underlays = strokesOfWidth(d.sink, 3.5f);
    const auto lines = strokesOfWidth(d.sink, 2.0f);
    ASSERT_EQ(underlays.size(), 4u);  // the two unplaced segments are not drawn at all
    ASSERT_EQ(lines.size(), 4u);
    for (const RecordedOp* op : underlays) EXPECT_EQ(op->stroke.color, (Color{1, 1, 1, 1}));
    // Ascending depth: the segment of largest w (top of the wire, smallest current) last.
    EXPECT_EQ(magnitudeIndex(lines.front()->stroke.color), 255);
    // The last of four segments carries 1 - 0.3 = 0.7, and 255 x 0.7 = 178.5 is cut to entry 178.
    // The two ends of the list together show that the order is by depth and not reversed.
    EXPECT_EQ(magnitudeIndex(lines.back()->stroke.color), static_cast<int>(255 * 0.7f));
}

// A wire with tag 7 and segments 10 to 13 carries one feedpoint and one load. A current source is
// marked by one white disc more than a voltage source, and a load by a cross of two strokes. A
// distributed load gets its cross only when the option asks for it.
TEST(GeometryView, FeedpointAndLoadMarks) {
    Tables tables;
    struct Case {
        const char* name;
        bool currentSource;
        std::int64_t loadType;
        bool distributedOption;
        std::size_t whiteDiscs;
        std::size_t crossStrokes;
    };
    for (const Case c : {Case{"voltage source, lumped load", false, 4, false, 1, 2},
                         Case{"current source, lumped load", true, 4, false, 2, 2},
                         Case{"distributed load hidden", false, 133, false, 1, 0},
                         Case{"distributed load shown", false, 133, true, 1, 2}}) {
        GeometryView view(tables.spans());
        kalvor::FeedpointInfo feed;
        feed.tagOfDestination = 7;
        // Both numbers mean the same place, the second segment of the wire: 11 is its absolute
        // number, 2 its position within the tag.
        feed.segmentOfDestination = c.currentSource ? 2 : 11;  // relative for current sources
        feed.currentSource = c.currentSource;
        kalvor::LoadInfo load;
        load.tag = 7;
        // This counts within the tag too, since the wire has no segment numbered 3.
        load.segment = 3;
        load.type = c.loadType;
        kalvor::GeometryOptions options;
        options.distributedLoads = c.distributedOption;
        view.updateWithArray({wireAlongZ(7, 10, 4)}, {feed}, {load}, {}, options, nullptr);
        view.refreshCurrents(GeometryView::kPlain, 0, 90, 1, options);
        Drawn d;
        view.draw(d.g, {0, 0, 400, 400}, true);
        std::size_t white = 0;
        // Fills of other colours are passed over, so only the white discs count.
        for (const RecordedOp* op : d.sink.ofKind(RecordedOp::Kind::Fill))
            if (op->color == (Color{1, 1, 1, 1})) ++white;
        EXPECT_EQ(white, c.whiteDiscs) << c.name;
        // Width-1 strokes: each white disc's outline and each stroke of a load cross.
        EXPECT_EQ(strokesOfWidth(d.sink, 1.0f).size(), c.whiteDiscs + c.crossStrokes) << c.name;
    }
}

// Counts the requests for the button, so a test can tell one call from none.
struct Client : kalvor::GeometryViewClient {
    int shown = 0;
    void showRecenterButton() override { ++shown; }
};

// Stands in for the panel's window and counts the calls without opening anything on the screen.
struct Window : kalvor::WireCurrentWindow {
    int fronted = 0, hidden = 0, redisplayed = 0;
    void orderFrontWithoutKey() override { ++fronted; }
    void hide() override { ++hidden; }
    void redisplay() override { ++redisplayed; }
};

// The pan is the distance from the point of mouseDown to the current one, and the client handed to
// updateWithArray is asked for the button once that distance is more than tiny.
TEST(GeometryView, PanningShowsTheRecentreButtonOnlyBeyondATinyMove) {
    Tables tables;
    GeometryView view(tables.spans());
    Client client;
    view.updateWithArray({wireAlongZ(1, 1, 2)}, {}, {}, {}, {}, &client);
    view.mouseDown(100, 100, false, false);
    // Floats near 100 are about 0.0000076 apart, so this is a real move of some 0.00002 and not a
    // zero one after rounding.
    view.mouseDragged(100.00002f, 100);
    EXPECT_EQ(client.shown, 0);
    view.mouseDragged(110, 95);
    EXPECT_EQ(client.shown, 1);
    EXPECT_NEAR(view.panx(), 10, 1e-3);
    EXPECT_NEAR(view.pany(), -5, 1e-3);
    view.clearPan();
    EXPECT_EQ(view.panx(), 0);
}

// Follows one selection through its life: click, redraw, new results, leaving the tab, clearing.
// The click makes the panel active, but the panel gets the wire's segments and comes to the front
// in the next draw, so the steps can't be reordered.
TEST(GeometryView, RightClickSelectsTheNearestSegmentAndFeedsThePanel) {
    Tables tables;
    GeometryView view(tables.spans());
    kalvor::WireCurrent panel;
    Window window;
    panel.setWindow(&window);
    view.setCurrentView(&panel);

    // Shift-right-click with nothing selected does nothing.
    view.updateWithArray({wireAlongZ(1, 1, 4), wireAlongZ(2, 5, 4, 0.5f)}, {}, {}, {}, {}, nullptr);
    view.refreshCurrents(GeometryView::kMagnitude, 0, 0, 1, {});  // from the side: u = x, v = z
    Drawn first;
    view.draw(first.g, {0, 0, 400, 400}, true);
    // Without a selection there is nothing to clear, and the panel's window must not be told to
    // hide either.
    view.rightMouseDown(10, 10, true);
    EXPECT_EQ(view.selection(), nullptr);
    EXPECT_EQ(window.hidden, 0);

    // The point at wire 2's third segment centre selects it.
    const float factor = 200 * 0.75f;
    // The factor is 150 pixels to a unit, so x 0.5 and z 0.25 lie at (275, 237.5). Segment centres
    // are at 0.05, 0.15, 0.25 and 0.35; the third, counted from number 5, is segment 7.
    view.rightMouseDown(200 + 0.5f * factor, 200 + 0.25f * factor, false);
    ASSERT_NE(view.selection(), nullptr);
    EXPECT_EQ(view.selection()->tag, 2);
    EXPECT_EQ(view.selection()->segment, 7);
    EXPECT_EQ(view.selectionIndex(), 1);
    EXPECT_TRUE(panel.active());

    Drawn second;
    view.draw(second.g, {0, 0, 400, 400}, true);
    // The panel receives the four segments of the chosen wire alone. The offset 2 is the
    // zero-based place of segment 7 among them.
    EXPECT_EQ(panel.geometryArray().size(), 4u);
    EXPECT_EQ(panel.segmentOffset(), 2);
    EXPECT_EQ(window.fronted, 1);

    // A re-run moved by a little keeps the selection at the nearest place.
    view.updateWithArray({wireAlongZ(1, 1, 4), wireAlongZ(2, 5, 4, 0.52f)}, {}, {}, {}, {}, nullptr);
    // The update brings new elements, so the selection has to be found again by position. The old
    // place is 0.02 from the centre of the moved segment 7 and about 0.1 from those of its
    // neighbours.
    ASSERT_NE(view.selection(), nullptr);
    EXPECT_EQ(view.selection()->segment, 7);

    // Leaving the tab hides the panel but keeps it active; shift-right-click clears.
    view.viewSelected(false);
    EXPECT_EQ(window.hidden, 1);
    EXPECT_TRUE(panel.active());
    // The point (0, 0) is far from both wires: with shift held, the click clears the selection
    // wherever it falls.
    view.rightMouseDown(0, 0, true);
    EXPECT_EQ(view.selection(), nullptr);
    EXPECT_EQ(window.hidden, 2);
}

TEST(GeometryView, SelectionTextsAndPrintTitles) {
    Tables tables;
    GeometryView view(tables.spans());
    WireArray wire = wireAlongZ(1, 1, 1);
    GeometryInfo* s = wire[0]->info();
    s->real = 0.5f;
    s->imag = -0.25f;
    s->mag = 0.559f;
    s->phase = -26.6f;
    view.updateWithArray({wire}, {}, {}, {}, {}, nullptr);
    view.refreshCurrents(GeometryView::kMagnitudeAndRelativePhase, 300, 30, 1, {});
    // The click below selects among segments that have been drawn, so this draw comes first; the
    // one after it shows the selection's texts.
    Drawn d0;
    view.draw(d0.g, {0, 0, 400, 400}, true);
    view.rightMouseDown(200, 200, false);
    Drawn d;
    view.draw(d.g, {0, 0, 400, 400}, false);
    EXPECT_TRUE(d.sink.hasText("(0.00e+00, 0.00e+00, 5.00e-02)"));
    EXPECT_TRUE(d.sink.hasText("5.00e-01 -i 2.50e-01"));
    EXPECT_TRUE(d.sink.hasText("5.59e-01 \u2220 -26.6\u00B0"));
    EXPECT_TRUE(d.sink.hasText("(Magnitude & Relative Phase)"));
    EXPECT_TRUE(d.sink.hasText("Elevation 30\u00B0"));
    EXPECT_TRUE(d.sink.hasText("Azimuth 30\u00B0"));
    // The plain mode prints no title; an azimuth below 270 wraps to positive.
    view.refreshCurrents(GeometryView::kPlain, 200, 0, 1, {});
    Drawn plain;
    view.draw(plain.g, {0, 0, 400, 400}, false);
    EXPECT_TRUE(plain.sink.hasText("Azimuth 290\u00B0"));
    for (const std::string& t : plain.sink.texts()) EXPECT_EQ(t.find("(Magnitude"), std::string::npos);
}

TEST(GeometryView, PhaseModesDrawTheHueWheelAndMagnitudeModesTheBar) {
    Tables tables;
    struct Case {
        std::int64_t mode;
        std::size_t images;
        std::size_t barStrokes;
    };
    for (const Case c : {Case{GeometryView::kPlain, 0, 0}, Case{GeometryView::kScaledMagnitude, 0, 64},
                         Case{GeometryView::kMagnitudeAndPhase, 1, 0}}) {
        GeometryView view(tables.spans());
        // The wheel is supplied in all three cases, so a missing image is due to the mode and not
        // to a wheel that was never set. The empty arrays keep segment strokes out of the counts.
        view.setHueWheel(kalvor::hueWheelImage(tables.magnitudeAndPhase));
        view.updateWithArray({}, {}, {}, {}, {}, nullptr);
        view.refreshCurrents(c.mode, 0, 0, 1, {});
        Drawn d;
        view.draw(d.g, {0, 0, 400, 400}, true);
        EXPECT_EQ(d.sink.ofKind(RecordedOp::Kind::Image).size(), c.images) << c.mode;
        EXPECT_EQ(strokesOfWidth(d.sink, 5.0f).size(), c.barStrokes) << c.mode;
    }
}

// The colour bar is labelled with the values of its two ends (0, and the largest current
// or the gradient that takes the last colour), and it and its labels sit in the view's
// frame, also when the frame is raised above a printed footer.
TEST(GeometryView, TheColourBarShowsTheValuesOfItsEnds) {
    Tables tables;
    WireArray wire = wireAlongZ(1, 1, 3);
    const float gradients[] = {1, 2, 3};  // three times their mean: 6
    for (std::size_t i = 0; i < wire.size(); ++i) {
        wire[i]->info()->maxCurrent = 0.0117f;
        wire[i]->info()->currentGradient = gradients[i];
    }
    const struct {
        std::int64_t mode;
        const char* end;  // none: no bar
    } cases[] = {{GeometryView::kScaledMagnitude, "0.0117 A"},
                 {GeometryView::kMagnitude, "0.0117 A"},
                 {GeometryView::kCurrentGradient, "6 A/\u03bb"},
                 {GeometryView::kPlain, nullptr},
                 {GeometryView::kMagnitudeAndPhase, nullptr}};
    for (const auto& c : cases)
        for (const kalvor::ViewRect frame : {kalvor::ViewRect{0, 0, 400, 400}, kalvor::ViewRect{0, 40, 400, 400}}) {
            GeometryView view(tables.spans());
            view.updateWithArray({wire}, {}, {}, {}, {}, nullptr);
            view.refreshCurrents(c.mode, 0, 0, 1, {});
            Drawn d;
            // The last argument is true for the frame at the origin and false for the raised one,
            // as in the draws that check printed titles.
            view.draw(d.g, frame, frame.y == 0);
            const auto bar = strokesOfWidth(d.sink, 5.0f);
            EXPECT_EQ(d.sink.hasText("0"), c.end != nullptr) << c.mode;
            // Leaves before the bar is read: front() of an empty list and a comparison of a text
            // with a null pointer are both undefined.
            if (c.end == nullptr) continue;
            ASSERT_FALSE(bar.empty()) << c.mode;
            // The bar is a row of short strokes from left to right, so its ends are the start of
            // the first and the end of the last.
            const float barLeft = bar.front()->path[0].points[0].x, barRight = bar.back()->path[0].points[1].x;
            const float barY = bar.front()->path[0].points[0].y;
            // The stroke is 5 wide, so its lower edge lies 2.5 under its centre line. In the
            // raised frame this edge has to stay at or above 40.
            EXPECT_GE(barY - 2.5f, frame.y) << c.mode;
            for (const auto* op : d.sink.ofKind(RecordedOp::Kind::Text)) {
                if (op->text == "0") {
                    EXPECT_NEAR(op->at.x, barLeft, 3) << c.mode;
                } else if (op->text == c.end) {
                    // The label of the upper end is set flush right, so its right edge is
                    // compared: its start plus its measured width.
                    EXPECT_NEAR(op->at.x + d.sink.textWidth(op->text, op->font), barRight, 3) << c.mode;
                } else {
                    continue;
                }
                EXPECT_GE(op->at.y, frame.y) << op->text;
                EXPECT_LT(op->at.y + op->font.size, barY - 2.5f) << op->text;  // under the bar
            }
            // The loop above passes when no such label was recorded, so its presence is checked on
            // its own.
            EXPECT_TRUE(d.sink.hasText(c.end)) << c.mode;
        }
}

TEST(HueWheel, CentreIsDarkAndRimTakesTheHueOfItsAngle) {
    Tables tables;
    const platform::Image wheel = kalvor::hueWheelImage(tables.magnitudeAndPhase);
    ASSERT_EQ(wheel.width, 75);
    ASSERT_EQ(wheel.argb.size(), 75u * 75u);
    // The top byte of a pixel is its alpha; red, read below, is the byte from bit 16 up.
    EXPECT_EQ(wheel.argb[0] >> 24, 0u);  // corner outside the wheel: transparent
    const auto red = [&](int row, int column) {
        return static_cast<int>((wheel.argb[static_cast<std::size_t>(row * 75 + column)] >> 16) & 0xFF);
    };
    // Red grows with the table index. The 64 entries of brightness 0 reach at most 63 / 16384 of
    // full red, which is under 1 of 255, so a value below 2 means the darkest row was read.
    EXPECT_LT(red(37, 37), 2);           // brightness 0 near the centre
    EXPECT_GT(red(37, 73), red(37, 40));  // brighter towards the rim
}

TEST(GeometryView, PrintFramesDependOnTheFooter) {
    EXPECT_FLOAT_EQ(kalvor::geometryPrintFrames(true).container.height, 641);
    EXPECT_FLOAT_EQ(kalvor::geometryPrintFrames(false).container.height, 603);
    EXPECT_FLOAT_EQ(kalvor::geometryPrintFrames(true).footer.height, 40);
    EXPECT_FLOAT_EQ(kalvor::geometryPrintFrames(false).container.width, 600);
}

}  // namespace
