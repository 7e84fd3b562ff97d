#pragma once
// The output window's controller without its widgets: the list of result contexts (one
// per run or opened listing), which one is displayed, the reference choice, the
// geometry controls' arithmetic and the print dispatch by tab. The window itself (tabs,
// combo box, views, alerts) is reached through OutputPresenter, so every rule here is
// testable without showing anything, and the Qt window stays a thin layer of wiring.
//
// All of it runs on the main thread. A run is filed under the engine that produced its
// listing (the engine travels with the run), never the one selected when it is filed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/auxiliary_wire.hpp"
#include "results/geometry_options.hpp"
#include "results/output_context.hpp"
#include "results/run_information.hpp"

namespace kalvor {

// Tabs of the output window by identifier.
enum class OutputTab : int {
    kAzimuth = 1, kElevation, kPattern3d, kSmithChart, kScalar, kGeometry, kSummary, kCards, kListing
};

// Engines as the dispatcher numbers them.
constexpr std::int64_t kInProcessEngine = 1;
constexpr std::int64_t kExternalEngine = OutputContext::kExternalEngine;

// The integer and real user settings the output window reads.
class OutputSettings {
public:
    virtual ~OutputSettings() = default;
    virtual std::int64_t integerForKey(std::string_view key) const = 0;
    virtual double doubleForKey(std::string_view key) const = 0;
};

// Patterns handed to a pattern view: the context's own, the reference context's (when
// one is chosen and is not the current one) and the context's previous run (when the
// previous run is the reference).
struct PatternSelection {
    std::vector<PatternPtr> current;
    std::vector<PatternPtr> reference;
    std::vector<PatternPtr> previous;
};

struct GeometryControls {
    std::int64_t mode = 1;  // tag of the currents menu item
    float azimuth = 0;      // as the user sees it, 0 ... 359
    float elevation = 0;    // -90 ... 90
    float zoom = 1;         // 2 ^ slider value
};

// What the controller asks of the window and its views.
class OutputPresenter {
public:
    virtual ~OutputPresenter() = default;
    virtual void reloadModelList(std::size_t count, std::int64_t selectedIndex, const std::string& text) = 0;
    virtual void reloadCards() = 0;
    virtual void showReferenceFlag(bool shown) = 0;
    virtual void showPatterns(const PatternSelection& azimuth, const PatternSelection& elevation) = 0;
    virtual void showGeometry(const OutputContext& context) = 0;
    virtual void refreshGeometry(const OutputContext* context, const GeometryControls& controls,
                                 const GeometryOptions& options) = 0;
    virtual void updateImpedanceViews(const std::shared_ptr<OutputContext>& current, const OutputContext* reference,
                                      float z0, float swrCircle) = 0;
    virtual void setGainScale(float scale) = 0;
    virtual void setGainPolarization(std::int64_t polarization) = 0;
    // The summary tab: the running log of summary blocks and the displayed context's
    // full-sphere pattern for the 3-D view (none when it has no such pattern).
    virtual void showSummary(const std::string& log, const PatternPtr& pattern3d) = 0;
    virtual void clearViews() = 0;
    virtual void setListingText(const std::string& text) = 0;
    virtual void showRecenterButton(bool shown) = 0;
    virtual OutputTab selectedTab() const = 0;
    virtual bool windowVisible() const = 0;
    // Prints the tab's container (the print dialog); false when the tab has none.
    virtual bool printTab(OutputTab tab) = 0;
    // "Warning: large output." alert; true for "Yes".
    virtual bool confirmListingPrint() = 0;
    virtual void postErrorMessage(const std::string& message) = 0;
};

class Output {
public:
    Output(OutputPresenter& presenter, const OutputSettings& settings);

    // Files a finished run: replaces the context of the same name and engine, else adds one.
    OutputContext& newOutputFor(const std::string& name, const std::string& hollerith, const std::string& lpt,
                                const std::string& source, const std::vector<Exception>& exceptions,
                                bool resetContext, const std::shared_ptr<RunInformation>& result,
                                std::int64_t engine);
    // Files an opened listing of either engine: replaces the context of the same name.
    OutputContext& newListingFor(const std::string& name, const std::string& lpt,
                                 const std::vector<Exception>& exceptions, bool resetContext,
                                 const std::shared_ptr<RunInformation>& result, std::int64_t engine);

    void switchContext(std::int64_t selectedIndex);
    void removeContext(std::optional<std::int64_t> selectedIndex);
    void displayContext(std::int64_t index);

    void useAsReference();
    void usePreviousRunAsReference();
    void removeCurrentReference();

    void changeRadiationPatternScale();
    void changeRadiationPatternPolarization();
    void updateZ0();
    void tabSelected(OutputTab tab);

    // Geometry controls: wraps the azimuth into 0 ... 359 and clamps the elevation.
    void geometryControlsChanged(std::int64_t azimuthField, std::int64_t elevationField);
    void setGeometryMode(std::int64_t mode);
    void setZoomSlider(float value);
    void geometryCenterChanged();
    void refreshGeometry();
    void setAzimuthPlotRotation(float degrees) { geometryOptions_.azimuthPlotRotation = degrees; }

    void printView();

    // Combo box and card table data.
    std::size_t numberOfItems() const { return contexts_.size(); }
    std::string itemText(std::int64_t index) const;
    std::size_t numberOfCardRows() const;
    std::string cardText(std::int64_t row) const;

    bool hasModel() const { return !contexts_.empty(); }
    OutputContext* currentContext() const { return current_.get(); }
    const std::shared_ptr<OutputContext>& sharedCurrentContext() const { return current_; }
    OutputContext* referenceContext() const { return reference_; }
    std::int64_t defaultContextIndex() const { return defaultContextIndex_; }
    bool usesPreviousPatternAsReference() const { return usePreviousPatternAsReference_; }
    const std::string& savedListing() const { return savedListing_; }
    const std::string& summaryLog() const { return summaryLog_; }
    const GeometryControls& geometryControls() const { return controls_; }
    const GeometryOptions& geometryOptions() const { return geometryOptions_; }
    std::string filename() const;
    bool drawBorders() const;
    bool drawBackgrounds() const;
    bool drawFilenames() const;

    static std::string stripPathFromSourceString(const std::string& source);
    static std::int64_t wrapAzimuth(std::int64_t degrees);
    static std::int64_t clampElevation(std::int64_t degrees);
    // The factor of a "RadiationPatternScaleIndex"; an index outside the table uses the default 1.
    static float gainScaleForIndex(std::int64_t index);

private:
    void processContext(std::size_t index);
    void reloadModelList();

    OutputPresenter& presenter_;
    const OutputSettings& settings_;
    std::vector<std::shared_ptr<OutputContext>> contexts_;
    std::shared_ptr<OutputContext> current_;  // shared with the impedance views
    std::int64_t defaultContextIndex_ = -1;
    OutputContext* reference_ = nullptr;
    bool usePreviousPatternAsReference_ = false;
    std::string savedListing_;
    std::string summaryLog_;
    GeometryOptions geometryOptions_;
    GeometryControls controls_;
    float zoomSlider_ = 0;
};

}  // namespace kalvor
