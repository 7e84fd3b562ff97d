#pragma once
// Common base of the two impedance views (scalar plots and Smith chart): the feedpoint
// impedances of one context copied into a fixed table of frequencies by feedpoints,
// normalised by the reference impedance; the reference context's impedances; the
// feedpoint menu kept in step with the table; the per-feedpoint frequency selection,
// which lives in the context's feedpoint cache; sample arrays, a stable sort, dots and
// the click rule.
//
// Design: no Qt. The feedpoint menu is a small model (item count, selection, enabled)
// that the widget mirrors into its combo box; the beep is injected. The table lives on
// the heap (1024 rows of 64 feedpoints) and is allocated once per view.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/pdf_consumer.hpp"
#include "results/interpolate.hpp"
#include "results/output_context.hpp"
#include "views/view_geometry.hpp"

namespace kalvor {

struct FeedpointTableRow {
    static constexpr int kFeedpoints = 64;
    float frequency = 0;  // MHz
    std::int64_t feedpoints = 0;
    std::array<float, kFeedpoints> zr{};  // R / Z0
    std::array<float, kFeedpoints> zx{};  // X / Z0
};

// The feedpoint pop-up as the views see it: items "1" ... "n", one selected (-1: none).
struct FeedpointMenu {
    std::int64_t itemCount = 0;
    std::int64_t selected = -1;
    bool enabled = false;
    std::int64_t rebuilds = 0;  // times the items were replaced (the widget refills then)
};

// What a click on an impedance view did.
enum class PickResult { Selected, Beep, Ignored };

float pointDistance(double x1, double y1, double x2, double y2);

class DataView {
  public:
    static constexpr std::int64_t kMaxFrequencies = 1024;
    static constexpr std::int64_t kMaxFeedpoints = FeedpointTableRow::kFeedpoints;
    static constexpr std::int64_t kMaxReferences = 16;

    DataView();
    virtual ~DataView() = default;
    DataView(const DataView&) = delete;
    DataView& operator=(const DataView&) = delete;

    // New context, reference context (nullptr when there is none or it is gone) and Z0.
    void updateWithContext(std::shared_ptr<OutputContext> context, const OutputContext* reference, float z0);

    // A print copy shows what the on-screen view shows: its table, reference row,
    // context, Z0 and interpolation switch.
    void copyTableFrom(const DataView& other);

    bool doInterpolate() const { return hasOutput_ && interpolate_; }
    void setInterpolate(bool on) { interpolate_ = on; }
    bool interpolate() const { return interpolate_; }
    // A view that belongs to an output window may interpolate; a loose copy never does.
    void setHasOutput(bool v) { hasOutput_ = v; }

    float makeOpticalScale(const ViewRect& rect);
    float z0() const { return z0_; }
    float opticalScale() const { return opticalScale_; }

    void drawPoint(platform::PDFConsumer& g, float x, float y, float radius) const;
    void drawSelectedPoint(platform::PDFConsumer& g, float x, float y, float radius) const;

    std::int64_t setCacheToClosestFrequency(std::int64_t m, const FeedpointCacheEntry& previous);
    void updateFeedpointFromOutputContext();
    std::int64_t selectedFeedpointFromMenu() const;
    void setFeedpointForOffscreenView(std::int64_t index) { offscreenFeedpointMenuIndex_ = index; }
    std::int64_t setupFeedpointMenu();

    static void sort(std::span<RXFSample> samples);

    // The menu of an on-screen view; a print copy has none and shows the off-screen index.
    void setHasFeedpointMenu(bool v) { hasMenu_ = v; }
    bool hasFeedpointMenu() const { return hasMenu_; }
    FeedpointMenu& feedpointMenu() { return menu_; }
    const FeedpointMenu& feedpointMenu() const { return menu_; }

    // Click in view coordinates; a Beep answer sounds the injected beep.
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }
    PickResult mouseDown(float x, float y);

    // Table access for the subclasses, the widgets and tests.
    std::int64_t numberOfFrequencies() const { return numberOfFrequencies_; }
    std::int64_t numberOfFeedpoints() const { return numberOfFeedpoints_; }
    const FeedpointTableRow& row(std::int64_t i) const { return (*table_)[static_cast<std::size_t>(i)]; }
    const FeedpointTableRow& referenceRow() const { return refFeedpoint_; }
    OutputContext* context() const { return outputContext_.get(); }
    bool isScreen() const { return isScreen_; }

    // Samples of feedpoint j from the rows in use that hold it, sorted by frequency (an
    // empty list for a feedpoint beyond the table). The lists keep their storage.
    std::vector<RXFSample>& buildSamples(std::int64_t j);
    const std::vector<RXFSample>& samples(std::int64_t j) const;

  protected:
    virtual PickResult mouseDownInner(float x, float y);
    // The shared click rule over the samples' view locations; `select` stores the pick.
    PickResult pickNearest(std::span<const RXFSample> samples, float x, float y,
                           const std::function<void(const RXFSample&)>& select) const;

    platform::Color donutHoleColor_{1, 1, 1, 1};
    bool isScreen_ = true;
    float opticalScale_ = 1;

  private:
    void storeEntry(std::int64_t m, std::int64_t index);

    bool hasMenu_ = true;
    FeedpointMenu menu_;
    bool hasOutput_ = true;
    bool interpolate_ = false;
    std::int64_t numberOfFrequencies_ = 0;
    std::int64_t numberOfFeedpoints_ = 0;
    std::unique_ptr<std::array<FeedpointTableRow, kMaxFrequencies>> table_;
    FeedpointTableRow refFeedpoint_;
    std::vector<std::vector<RXFSample>> rxf_;  // one more than the feedpoints: always empty
    std::shared_ptr<OutputContext> outputContext_;
    float z0_ = 50;
    std::int64_t offscreenFeedpointMenuIndex_ = -1;
    std::function<void()> beep_;
};

}  // namespace kalvor
