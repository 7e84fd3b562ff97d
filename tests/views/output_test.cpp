/*
 * Drives the output controller without a window. A fixture joins it to a settings map and to a
 * presenter that records what it is told; each run feeds a listing file to the controller, and the
 * tests then compare the recorded values with the controller's own state. Contexts pile up in the
 * controller in the order of the runs, so the indices used for removal and selection depend on
 * that order. Each test, and each case that needs a controller, builds a new fixture, so no state
 * passes between them.
 */
#include "views/output.hpp"

#include <gtest/gtest.h>

#include <map>

#include "results/qir4_context.hpp"

namespace {

using kalvor::Output;
using kalvor::OutputTab;

const std::string kInProcessListing = std::string(KALVOR_FIXTURES) + "/results/inprocess_sweep.txt";
const std::string kExternalListing = std::string(KALVOR_FIXTURES) + "/results/qir42_sweep.txt";

// Stands in for the stored preferences. A key that is absent reads as 0, and the integer form
// drops the fraction of the stored double.
struct Settings : kalvor::OutputSettings {
    // The transparent comparison lets find() take a string_view directly, without building a
    // string for each lookup.
    std::map<std::string, double, std::less<>> values{{"RadiationPatternScaleIndex", 1},
                                                      {"RadiationPatternPolarizationIndex", 2},
                                                      {"SmithChartReferenceZ0", 50},
                                                      {"SmithChartSWRCircle", 2}};
    std::int64_t integerForKey(std::string_view key) const override {
        const auto it = values.find(key);
        return it == values.end() ? 0 : static_cast<std::int64_t>(it->second);
    }
    double doubleForKey(std::string_view key) const override {
        const auto it = values.find(key);
        return it == values.end() ? 0 : it->second;
    }
};

// Records what the controller asked of the window.
struct Presenter : kalvor::OutputPresenter {
    // Most fields keep only the latest call, while the counters and lists keep a history. The
    // selection starts at -2, which is neither a list index nor the -1 used for no context, so a
    // value never reported stands out.
    std::size_t items = 0;
    std::int64_t selected = -2;
    std::string comboText;
    bool referenceFlag = false;
    kalvor::PatternSelection azimuth, elevation;
    int cleared = 0, summarized = 0, geometryShown = 0;
    std::string summary;
    std::string listing;
    OutputTab tab = OutputTab::kAzimuth;
    bool visible = true;
    bool answerYes = false;
    std::vector<OutputTab> printed;
    std::vector<std::string> errors;
    float gainScale = 0;
    std::int64_t polarization = -1;
    kalvor::GeometryControls controls;

    void reloadModelList(std::size_t count, std::int64_t index, const std::string& text) override {
        items = count;
        selected = index;
        comboText = text;
    }
    void reloadCards() override {}
    void showReferenceFlag(bool shown) override { referenceFlag = shown; }
    // Both selections are copied, so a test can look at the reference patterns after the call has
    // returned.
    void showPatterns(const kalvor::PatternSelection& a, const kalvor::PatternSelection& e) override {
        azimuth = a;
        elevation = e;
    }
    void showGeometry(const kalvor::OutputContext&) override { ++geometryShown; }
    void refreshGeometry(const kalvor::OutputContext*, const kalvor::GeometryControls& c,
                         const kalvor::GeometryOptions&) override {
        controls = c;
    }
    void updateImpedanceViews(const std::shared_ptr<kalvor::OutputContext>&, const kalvor::OutputContext*, float,
                              float) override {}
    void setGainScale(float scale) override { gainScale = scale; }
    void setGainPolarization(std::int64_t p) override { polarization = p; }
    void showSummary(const std::string& log, const kalvor::PatternPtr&) override {
        ++summarized;
        summary = log;
    }
    void clearViews() override { ++cleared; }
    void setListingText(const std::string& text) override { listing = text; }
    void showRecenterButton(bool) override {}
    OutputTab selectedTab() const override { return tab; }
    bool windowVisible() const override { return visible; }
    // Reports success and keeps the tabs in calling order, which lets a test compare the whole
    // sequence.
    bool printTab(OutputTab t) override {
        printed.push_back(t);
        return true;
    }
    bool confirmListingPrint() override { return answerYes; }
    void postErrorMessage(const std::string& message) override { errors.push_back(message); }
};

// Member order matters: settings and presenter are handed to the controller's constructor, so they
// must be declared before it, and they are then destroyed after it.
struct Fixture {
    Settings settings;
    Presenter presenter;
    Output output{presenter, settings};
    std::shared_ptr<kalvor::RunInformation> record = std::make_shared<kalvor::RunInformation>();

    // The engine picks the matching listing file as well as being passed on. The name becomes a
    // source path, so "dipole" gives "/models/dipole.kq" and is listed as "dipole.kq". All runs of
    // a fixture share one record.
    kalvor::OutputContext& run(const std::string& name, std::int64_t engine) {
        return output.newOutputFor(name, "", engine == kalvor::kExternalEngine ? kExternalListing : kInProcessListing,
                                   "/models/" + name + ".kq", {}, true, record, engine);
    }
};

TEST(Output, RunsAreFiledByNameAndTheEngineThatMadeThem) {
    Fixture f;
    f.run("dipole", kalvor::kInProcessEngine);
    f.run("dipole", kalvor::kInProcessEngine);
    EXPECT_EQ(f.output.numberOfItems(), 1u);  // same model, same engine: replaced
    f.run("dipole", kalvor::kExternalEngine);
    EXPECT_EQ(f.output.numberOfItems(), 2u);  // another engine: a second item
    // The engine also decides the class of the context that reads the listing.
    EXPECT_NE(dynamic_cast<kalvor::QIR4Context*>(f.output.currentContext()), nullptr);
    f.run("yagi", kalvor::kInProcessEngine);
    EXPECT_EQ(f.output.numberOfItems(), 3u);
    EXPECT_EQ(f.presenter.items, 3u);
    // Indices count from 0, so 2 is the yagi, the third item: the newest run becomes the selected
    // one.
    EXPECT_EQ(f.presenter.selected, 2);
    EXPECT_EQ(f.presenter.comboText, "yagi.kq");
    EXPECT_EQ(f.output.itemText(0), "dipole.kq");
    // An index past the end gives an empty text, not an error.
    EXPECT_EQ(f.output.itemText(7), "");
    EXPECT_GT(f.presenter.summarized, 0);
    EXPECT_GT(f.presenter.geometryShown, 0);
}

TEST(Output, AnOpenedListingReplacesTheContextOfItsNameWhateverTheEngine) {
    Fixture f;
    // The same path twice leaves one item, and the item text is the last part of that path.
    f.output.newListingFor("/tmp/a.txt", kInProcessListing, {}, true, f.record, kalvor::kInProcessEngine);
    f.output.newListingFor("/tmp/a.txt", kInProcessListing, {}, true, f.record, kalvor::kInProcessEngine);
    EXPECT_EQ(f.output.numberOfItems(), 1u);
    EXPECT_EQ(f.output.itemText(0), "a.txt");
    EXPECT_EQ(f.output.numberOfCardRows(), 0u);  // a listing has no deck
}

TEST(Output, RemovingContextsDisplaysThePreviousOneOrEmptiesTheWindow) {
    struct Case {
        int contexts;
        std::int64_t removed;
        std::int64_t displayedAfter;
    };
    // Each case gives the number of contexts, the index removed and the index displayed
    // afterwards. Removing 3 of 0 to 3 falls back to 2; removing 0 of three stays at 0, where the
    // next context has moved up; removing the only one gives -1.
    for (const Case c : {Case{1, 0, -1}, Case{4, 3, 2}, Case{3, 0, 0}}) {
        Fixture f;
        // The names must differ, or each run would replace the one before and leave a single
        // context.
        for (int i = 0; i < c.contexts; ++i) f.run("m" + std::to_string(i), kalvor::kInProcessEngine);
        f.output.removeContext(c.removed);
        EXPECT_EQ(f.output.defaultContextIndex(), c.displayedAfter) << c.contexts << " remove " << c.removed;
        EXPECT_EQ(f.output.currentContext() == nullptr, c.displayedAfter < 0);
        if (c.displayedAfter < 0) {
            EXPECT_EQ(f.presenter.comboText, "");
            EXPECT_GT(f.presenter.cleared, 0);
            EXPECT_FALSE(f.output.hasModel());
        }
    }
    Fixture f;
    f.output.removeContext(std::nullopt);  // nothing to remove: nothing happens
    f.run("m", kalvor::kInProcessEngine);
    f.output.removeContext(5);  // beyond the list
    EXPECT_EQ(f.output.numberOfItems(), 1u);
}

TEST(Output, ReferenceChoices) {
    Fixture f;
    // With no context yet, the request must end in one message.
    f.output.useAsReference();
    ASSERT_EQ(f.presenter.errors.size(), 1u);
    EXPECT_EQ(f.presenter.errors[0],
              "No output to set as Reference. You can only set the Reference to an opened output model.");

    kalvor::OutputContext& first = f.run("a", kalvor::kInProcessEngine);
    f.output.useAsReference();
    EXPECT_EQ(f.output.referenceContext(), &first);
    EXPECT_TRUE(f.presenter.referenceFlag);
    f.run("b", kalvor::kInProcessEngine);
    EXPECT_FALSE(f.presenter.referenceFlag);  // the current context is not the reference
    // Run b is now displayed, but the reference patterns passed along with it are those of run a.
    EXPECT_EQ(f.presenter.azimuth.reference.size(), first.azimuthPatterns().size());

    // The previous run and a chosen context are alternatives: picking the first drops the second.
    f.output.usePreviousRunAsReference();
    EXPECT_EQ(f.output.referenceContext(), nullptr);
    EXPECT_TRUE(f.presenter.azimuth.reference.empty());

    // Removing the reference context clears the reference first.
    f.output.useAsReference();
    // Index 1 is run b, which was made the reference just before. The removal must leave no
    // reference to it, and must not switch back to the previous run either.
    f.output.removeContext(1);
    EXPECT_EQ(f.output.referenceContext(), nullptr);
    EXPECT_FALSE(f.output.usesPreviousPatternAsReference());
}

TEST(Output, GeometryControlsWrapAndClamp) {
    struct Case {
        std::int64_t field, azimuth;
    };
    // The azimuth goes round the circle: 370 - 360 = 10, -30 + 360 = 330, and 360 itself becomes
    // 0, so the result stays below 360.
    for (const Case c : {Case{370, 10}, Case{-30, 330}, Case{359, 359}, Case{360, 0}})
        EXPECT_EQ(Output::wrapAzimuth(c.field), c.azimuth) << c.field;
    // Elevation stops at its limits of -90 and 90 and does not wrap. The second member of the case
    // holds the expected elevation here.
    for (const Case c : {Case{95, 90}, Case{-120, -90}, Case{45, 45}})
        EXPECT_EQ(Output::clampElevation(c.field), c.azimuth) << c.field;
    Fixture f;
    // Slider position 2 reaches the presenter as zoom 4, together with the wrapped azimuth and the
    // clamped elevation.
    f.output.setZoomSlider(2);
    f.output.geometryControlsChanged(-30, 95);
    EXPECT_FLOAT_EQ(f.presenter.controls.azimuth, 330);
    EXPECT_FLOAT_EQ(f.presenter.controls.elevation, 90);
    EXPECT_FLOAT_EQ(f.presenter.controls.zoom, 4);
}

TEST(Output, SettingsOutsideTheirTablesUseTheDefaults) {
    struct Case {
        double scaleIndex, polarization;
        float scale;
        std::int64_t expectedPolarization;
    };
    // Scale indices 0 and 2 have entries of their own, while 3 and -1 fall back to 1.059998.
    // Polarization 6 is still accepted; 7 and -1 become 2.
    for (const Case c : {Case{0, 0, 1.118f, 0}, Case{2, 6, 1.042572f, 6}, Case{3, 7, 1.059998f, 2},
                         Case{-1, -1, 1.059998f, 2}}) {
        Fixture f;
        // The values change after the controller was built, so they have to be read when the
        // change calls are made.
        f.settings.values["RadiationPatternScaleIndex"] = c.scaleIndex;
        f.settings.values["RadiationPatternPolarizationIndex"] = c.polarization;
        f.output.changeRadiationPatternScale();
        f.output.changeRadiationPatternPolarization();
        EXPECT_FLOAT_EQ(f.presenter.gainScale, c.scale);
        EXPECT_EQ(f.presenter.polarization, c.expectedPolarization);
    }
}

TEST(Output, PrintingDispatchesByTabWithTheWindowsMessages) {
    Fixture f;
    // A hidden window is reported before anything else. Once it is visible, the missing model is
    // the next obstacle, so the two calls leave two different messages.
    f.presenter.visible = false;
    f.output.printView();
    f.presenter.visible = true;
    f.output.printView();
    ASSERT_EQ(f.presenter.errors.size(), 2u);
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // message and leaves the rest free.
    EXPECT_EQ(f.presenter.errors[0].rfind("Output window is not open. To print an output view,", 0), 0u);
    EXPECT_EQ(f.presenter.errors[1], "There is no antenna model present in the output window.");

    f.run("a", kalvor::kInProcessEngine);
    f.presenter.tab = OutputTab::kListing;
    f.output.printView();  // "Cancel"
    EXPECT_TRUE(f.presenter.printed.empty());
    f.presenter.answerYes = true;
    f.output.printView();
    f.presenter.tab = OutputTab::kGeometry;
    f.output.printView();
    EXPECT_EQ(f.presenter.printed, (std::vector<OutputTab>{OutputTab::kListing, OutputTab::kGeometry}));
}

TEST(Output, TheListingReachesItsViewOnlyWhenItsTabIsShown) {
    Fixture f;
    f.run("a", kalvor::kInProcessEngine);
    // The run leaves the presenter on its initial azimuth tab, so the controller holds the listing
    // text back until tabSelected asks for it.
    EXPECT_TRUE(f.presenter.listing.empty());
    EXPECT_FALSE(f.output.savedListing().empty());
    f.output.tabSelected(OutputTab::kListing);
    EXPECT_EQ(f.presenter.listing, f.output.savedListing());
}

TEST(Output, SourceNamesLoseTheirFolders) {
    EXPECT_EQ(Output::stripPathFromSourceString("/a/b/dipole.kq"), "dipole.kq");
    EXPECT_EQ(Output::stripPathFromSourceString("dipole.kq"), "dipole.kq");
}

TEST(Output, EveryDisplayAppendsTheSummaryAndRefillsTheRunRecord) {
    Fixture f;
    // Zeroed first, so a nonzero directivity afterwards can only come from the run.
    f.record->setDirectivity(0);
    f.run("a", kalvor::kInProcessEngine);
    const std::size_t once = f.presenter.summary.size();
    EXPECT_GT(once, 0u);
    EXPECT_NE(f.record->directivity(), 0);
    // The same name and engine replace the context, yet the log keeps the earlier summary and
    // grows.
    f.run("a", kalvor::kInProcessEngine);
    EXPECT_GT(f.presenter.summary.size(), once);
    // The presenter receives the whole log each time, not just the newest part.
    EXPECT_EQ(f.presenter.summary, f.output.summaryLog());
}

}  // namespace
