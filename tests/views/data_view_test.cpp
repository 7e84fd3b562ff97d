// Feedpoint table, reference row, selection keeping, menu and click rule of the
// impedance views.
#include "views/data_view.hpp"

#include <gtest/gtest.h>

#include "view_fixtures.hpp"

namespace {

using kalvor::DataView;
using kalvor::PickResult;
using viewtest::Impedance;
using viewtest::TableContext;

// A DataView that places sample k of feedpoint 0 at (10 k, 0) for the click rule.
class LinedUpView : public DataView {
  public:
    // Must run after updateWithContext, since the samples are built from the loaded table, and
    // before a click. The loop takes the samples by reference because the click handler later
    // reads these same positions through samples(0).
    void layOut() {
        for (auto& s : buildSamples(0)) s.viewLocation = {10.0 * static_cast<double>(s.frequencyIndex), 0};
    }

  protected:
    PickResult mouseDownInner(float x, float y) override {
        // The callback runs only when a sample is close enough to be selected, so a click that
        // beeps or is ignored leaves the picked value untouched.
        return pickNearest(samples(0), x, y,
                           [this](const kalvor::RXFSample& s) { picked = s.frequencyIndex; });
    }

  public:
    // Row indices start at 0, so -1 means that no sample has been picked yet.
    std::int64_t picked = -1;
};

// Builds a context of n rows starting at f0 MHz in steps of df, each with the same feedpoints. An
// n of 0 gives an empty run, and an empty feedpoint list gives rows without feedpoints.
std::shared_ptr<TableContext> sweep(std::size_t n, double f0 = 14, double df = 0.1,
                                    std::vector<Impedance> feedpoints = {{50, 0}}) {
    auto c = std::make_shared<TableContext>();
    c->setSweep(n, f0, df, feedpoints);
    return c;
}

// Shows the context and redraws once, as the views do.
void show(DataView& view, const std::shared_ptr<TableContext>& c,
          const kalvor::OutputContext* ref = nullptr) {
    // The order matters: the menu is set up from the table just loaded, and the selection then
    // depends on both the menu's item and the rows.
    view.updateWithContext(c, ref, 50);
    view.setupFeedpointMenu();
    view.updateFeedpointFromOutputContext();
}

TEST(DataView, TableKeepsItsDesignLimitsAndNormalises) {
    DataView view;
    // Both counts exceed the table's limits, so the surplus rows and feedpoints are dropped.
    // Values are divided by the 50 ohm passed in: 100 becomes 2 and -25 becomes -0.5.
    auto c = sweep(1500, 1, 0.01, std::vector<Impedance>(80, {100, -25}));
    view.updateWithContext(c, nullptr, 50);
    EXPECT_EQ(view.numberOfFrequencies(), 1024);
    EXPECT_EQ(view.numberOfFeedpoints(), 64);
    EXPECT_EQ(view.row(1023).feedpoints, 64);
    EXPECT_FLOAT_EQ(view.row(5).zr[63], 2.0f);
    EXPECT_FLOAT_EQ(view.row(5).zx[0], -0.5f);
    EXPECT_NEAR(view.row(1023).frequency, 1 + 0.01 * 1023, 1e-4);
}

TEST(DataView, FirstDisplaySelectsTheMiddleRow) {
    struct Case {
        std::size_t rows;
        std::int64_t selected;
    } cases[] = {{7, 3}, {8, 3}, {0, 0}};
    // The middle is (rows - 1) / 2 rounded down, so 8 rows give 7 / 2 = 3, the lower of the two
    // middle rows.
    for (const Case& c : cases) {
        DataView view;
        auto context = sweep(c.rows);
        show(view, context);
        // Without rows there is no selection to check, only that the menu is disabled.
        if (c.rows == 0) {
            EXPECT_FALSE(view.feedpointMenu().enabled);
            continue;
        }
        EXPECT_EQ(context->selectedFeedpointCache()->frequencyIndex, c.selected) << c.rows;
        EXPECT_EQ(context->selectedFeedpointCache()->frequencies, static_cast<std::int64_t>(c.rows));
    }
}

TEST(DataView, SwitchingFeedpointsKeepsTheRow) {
    DataView view;
    auto c = sweep(9, 14, 0.1, {{50, 0}, {60, 0}, {70, 0}});
    show(view, c);
    view.feedpointMenu().selected = 1;
    // Puts the selection on row 5 of feedpoint 1, away from the middle row 4 that a first display
    // would choose. Finding 5 again on feedpoint 2 therefore shows that the row was carried over.
    kalvor::FeedpointCacheEntry e{view.row(5).frequency, 9, 5, 1};
    c->setFeedpointCache(&e, 1);
    view.feedpointMenu().selected = 2;
    view.updateFeedpointFromOutputContext();
    EXPECT_EQ(c->selectedFeedpointNumber(), 2);
    EXPECT_EQ(c->selectedFeedpointCache()->frequencyIndex, 5);
    EXPECT_FLOAT_EQ(c->selectedFeedpointCache()->frequency, view.row(5).frequency);
}

TEST(DataView, ShiftedRerunMovesToTheNearestFrequency) {
    DataView view;
    auto c = sweep(10, 14.0, 0.1);
    show(view, c);
    kalvor::FeedpointCacheEntry e{view.row(6).frequency, 10, 6, 0};  // 14.6 MHz
    c->setFeedpointCache(&e, 0);
    // Keeping row 6 would land on 14.48, which is 0.12 away from the old 14.6, while row 7 is only
    // 0.02 away.
    c->setSweep(12, 13.88, 0.1, {{50, 0}});  // 14.58 (row 7) is nearest 14.6
    show(view, c);
    EXPECT_EQ(c->selectedFeedpointCache()->frequencyIndex, 7);
    EXPECT_NEAR(c->selectedFeedpointCache()->frequency, 14.58, 1e-4);
}

TEST(DataView, StaleRowBeyondTheRowsInUseMovesAtOnce) {
    // Row 8 of a 10-row run is selected on feedpoint 0; the rerun has 4 rows. Switching to
    // feedpoint 1 must not copy row 8 (no longer in use) but take the nearest frequency.
    for (bool sameFeedpoint : {false, true}) {
        DataView view;
        auto c = sweep(10, 14.0, 0.1, {{50, 0}, {50, 0}});
        show(view, c);
        kalvor::FeedpointCacheEntry e{view.row(8).frequency, 10, 8, 0};
        c->setFeedpointCache(&e, 0);
        c->setSweep(4, 14.0, 0.1, {{50, 0}, {50, 0}});
        // The steps of show() are written out here because the menu item has to be chosen between
        // loading the shorter run and updating the selection.
        view.updateWithContext(c, nullptr, 50);
        view.feedpointMenu().selected = sameFeedpoint ? 0 : 1;
        view.updateFeedpointFromOutputContext();
        const kalvor::FeedpointCacheEntry* s = c->selectedFeedpointCache();
        // The remembered 14.8 MHz lies above the whole rerun, 14.0 to 14.3, so the nearest
        // frequency is that of the last row, 3.
        EXPECT_EQ(s->frequencyIndex, 3) << sameFeedpoint;
        EXPECT_NEAR(s->frequency, 14.3, 1e-4) << sameFeedpoint;
        EXPECT_EQ(s->frequencies, 4) << sameFeedpoint;
    }
}

TEST(DataView, MenuIsRebuiltOnlyWhenTheCountChanges) {
    DataView view;
    auto three = sweep(5, 14, 0.1, {{50, 0}, {50, 0}, {50, 0}});
    show(view, three);
    EXPECT_EQ(view.feedpointMenu().itemCount, 3);
    view.feedpointMenu().selected = 2;
    const std::int64_t rebuilds = view.feedpointMenu().rebuilds;
    // The number of rows and the frequencies change but the feedpoint count stays at 3, so the
    // menu and its chosen item must survive.
    show(view, sweep(6, 7, 0.1, {{50, 0}, {50, 0}, {50, 0}}));
    EXPECT_EQ(view.feedpointMenu().rebuilds, rebuilds);
    EXPECT_EQ(view.feedpointMenu().selected, 2);
    show(view, sweep(6, 7, 0.1, {}));
    EXPECT_EQ(view.feedpointMenu().itemCount, 0);
    EXPECT_FALSE(view.feedpointMenu().enabled);
    EXPECT_EQ(view.setupFeedpointMenu(), 0);
}

TEST(DataView, ReferenceRow) {
    auto shown = sweep(3, 14, 0.1, {{50, 0}});
    auto reference = sweep(2, 14, 0.1, std::vector<Impedance>(20, {25, 50}));
    auto empty = sweep(0);
    DataView view;
    view.updateWithContext(shown, reference.get(), 50);
    // The reference row has a smaller limit than the table: 16 of the 20 feedpoints are kept, and
    // the last one still holds 50 / 50 = 1.
    EXPECT_EQ(view.referenceRow().feedpoints, 16);
    EXPECT_FLOAT_EQ(view.referenceRow().zx[15], 1.0f);
    // Gone, or without feedpoints: no reference is shown (not the last one).
    for (const kalvor::OutputContext* gone : {static_cast<const kalvor::OutputContext*>(nullptr),
                                              static_cast<const kalvor::OutputContext*>(empty.get())}) {
        // Loads a real reference again on each pass, so that there is an old row which the next
        // update has to clear.
        view.updateWithContext(shown, reference.get(), 50);
        view.updateWithContext(shown, gone, 50);
        EXPECT_EQ(view.referenceRow().feedpoints, 0);
    }
    // The context as its own reference shows the run it replaced.
    shown->setPrevious({{100, 0}, {150, 0}});
    view.updateWithContext(shown, shown.get(), 50);
    EXPECT_EQ(view.referenceRow().feedpoints, 2);
    EXPECT_FLOAT_EQ(view.referenceRow().zr[1], 3.0f);
}

TEST(DataView, RowsWithoutTheFeedpointYieldNoSample) {
    auto c = std::make_shared<TableContext>();
    // The middle row has only feedpoint 0, so feedpoint 1 has a gap there.
    c->setRows({14.0, 14.1, 14.2}, {{{50, 0}, {60, 0}}, {{50, 0}}, {{50, 0}, {70, 0}}});
    DataView view;
    view.updateWithContext(c, nullptr, 50);
    const auto samples = view.buildSamples(1);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].frequencyIndex, 0);
    // The index is the row in the table, not the position in the sample list, so the second sample
    // reports row 2.
    EXPECT_EQ(samples[1].frequencyIndex, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(samples[1].rx.first), 1.4f);
}

TEST(DataView, SortIsStableByFrequency) {
    std::vector<kalvor::RXFSample> s(4);
    // The two entries of frequency 3, at 0 and 2, are the tie: they must come last and in their
    // original order.
    const float f[] = {3, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        s[static_cast<std::size_t>(i)].frequency = f[i];
        s[static_cast<std::size_t>(i)].index = i;
    }
    DataView::sort(s);
    const std::int64_t order[] = {1, 3, 0, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s[static_cast<std::size_t>(i)].index, order[i]);
}

TEST(DataView, ClickRule) {
    struct Case {
        // Samples lie 10 apart on y = 0, so the first three clicks are 5, 20 and 40 away from
        // sample 2. The last is 5 away from both samples 1 and 2, and the earlier one wins.
        float x, y;
        PickResult result;
        std::int64_t picked;
        int beeps;
    } cases[] = {
        {20, 5, PickResult::Selected, 2, 0},
        {20, 20, PickResult::Beep, -1, 1},
        {20, 40, PickResult::Ignored, -1, 0},
        {15, 0, PickResult::Selected, 1, 0},  // first of equals
    };
    for (const Case& c : cases) {
        // A new view for each case keeps a pick from an earlier click from hiding a missing one.
        LinedUpView view;
        int beeps = 0;
        view.setBeep([&] { ++beeps; });
        view.updateWithContext(sweep(5), nullptr, 50);
        view.layOut();
        EXPECT_EQ(view.mouseDown(c.x, c.y), c.result) << c.x << "," << c.y;
        EXPECT_EQ(view.picked, c.picked) << c.x << "," << c.y;
        EXPECT_EQ(beeps, c.beeps) << c.x << "," << c.y;
    }
    // No context was ever loaded, so there are no samples, and the click is ignored without a beep
    // function being set.
    LinedUpView empty;
    EXPECT_EQ(empty.mouseDown(0, 0), PickResult::Ignored);
}

}  // namespace
