// The output window's controller: context filing, display, reference, controls and
// print dispatch (see output.hpp).
#include "platform/local_time.hpp"
#include "views/output.hpp"

#include <algorithm>
#include <cmath>

#include "results/qir4_context.hpp"
#include "platform/local_time.hpp"
#include "results/run_summary.hpp"

namespace kalvor {

namespace {

constexpr float kGainScales[] = {1.118f, 1.059998f, 1.042572f};
constexpr std::int64_t kDefaultScaleIndex = 1;
constexpr std::int64_t kPolarizations = 7;  // 0 ... 6
constexpr std::int64_t kDefaultPolarization = 2;

// The engine fixes the concrete type here, and parse() relies on that type to choose its
// initializer.
std::shared_ptr<OutputContext> makeContext(std::int64_t engine) {
    if (engine == kExternalEngine) return std::make_shared<QIR4Context>();
    return std::make_shared<OutputContext>();
}

void parse(OutputContext& context, const std::string& name, const std::string& hollerith, const std::string& lpt,
           const std::string& source, const std::vector<Exception>& exceptions, const GeometryOptions& options,
           std::int64_t engine) {
    // The external context's initializer also takes the engine number, so the call needs the
    // derived type.
    if (auto* external = dynamic_cast<QIR4Context*>(&context))
        external->initWithName(name, hollerith, lpt, source, exceptions, options, engine);
    else
        context.initWithName(name, hollerith, lpt, source, exceptions, options);
}

// In-process contexts keep engine 0 from their parse; only the external engine is told apart.
bool sameEngine(const OutputContext& context, std::int64_t engine) {
    // Compares only whether both sides are external: two different in-process engine numbers still
    // match.
    return (context.engine() == kExternalEngine) == (engine == kExternalEngine);
}

}  // namespace

Output::Output(OutputPresenter& presenter, const OutputSettings& settings)
    : presenter_(presenter), settings_(settings) {}

// Files a run under its name and engine kind, then shows it. A matching context is refilled in
// place, so its list position stays and pointers held in current_ and reference_ remain valid;
// otherwise a new context is appended.
OutputContext& Output::newOutputFor(const std::string& name, const std::string& hollerith, const std::string& lpt,
                                    const std::string& source, const std::vector<Exception>& exceptions,
                                    bool resetContext, const std::shared_ptr<RunInformation>& result,
                                    std::int64_t engine) {
    for (std::size_t i = 0; i < contexts_.size(); ++i) {
        OutputContext& context = *contexts_[i];
        if (context.name() != name || !sameEngine(context, engine)) continue;
        context.replaceWithName(name, hollerith, lpt, source, exceptions, geometryOptions_, resetContext);
        // Attached before processContext, because displaying builds the summary, which refills
        // this record.
        context.setRunInfo(result);
        processContext(i);
        return context;
    }
    auto context = makeContext(engine);
    parse(*context, name, hollerith, lpt, source, exceptions, geometryOptions_, engine);
    context->setRunInfo(result);
    contexts_.push_back(std::move(context));
    processContext(contexts_.size() - 1);
    // The reference is to the heap object, not to the vector slot, so later growth of the list
    // does not invalidate it.
    return *contexts_.back();
}

// Files a run that has a listing but no card deck: the deck text is empty and the name doubles as
// the source, which is what the model list then shows.
OutputContext& Output::newListingFor(const std::string& name, const std::string& lpt,
                                     const std::vector<Exception>& exceptions, bool resetContext,
                                     const std::shared_ptr<RunInformation>& result, std::int64_t engine) {
    for (std::size_t i = 0; i < contexts_.size(); ++i) {
        OutputContext& context = *contexts_[i];
        if (context.name() != name) continue;
        context.replaceWithName(name, "", lpt, name, exceptions, geometryOptions_, resetContext);
        context.setRunInfo(result);
        processContext(i);
        return context;
    }
    auto context = makeContext(engine);
    parse(*context, name, "", lpt, name, exceptions, geometryOptions_, engine);
    context->setRunInfo(result);
    contexts_.push_back(std::move(context));
    processContext(contexts_.size() - 1);
    return *contexts_.back();
}

void Output::processContext(std::size_t index) {
    defaultContextIndex_ = static_cast<std::int64_t>(index);
    displayContext(defaultContextIndex_);
}

void Output::reloadModelList() {
    presenter_.reloadModelList(contexts_.size(), defaultContextIndex_,
                               current_ ? stripPathFromSourceString(current_->source()) : std::string());
}

// With no contexts the display is cleared; an index out of range is ignored and leaves the present
// display alone.
void Output::switchContext(std::int64_t selectedIndex) {
    if (contexts_.empty()) {
        displayContext(0);
        return;
    }
    if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= contexts_.size()) return;
    // Showing the same context again would append its summary to the log a second time.
    if (contexts_[static_cast<std::size_t>(selectedIndex)] == current_) return;
    displayContext(selectedIndex);
}

void Output::removeContext(std::optional<std::int64_t> selectedIndex) {
    if (contexts_.empty()) return;
    // Without a selection the default context goes; its index is -1 when nothing is shown, which
    // the range check then rejects.
    const std::int64_t index = selectedIndex.value_or(defaultContextIndex_);
    if (index < 0 || static_cast<std::size_t>(index) >= contexts_.size()) return;
    OutputContext* removed = contexts_[static_cast<std::size_t>(index)].get();
    // reference_ is a plain pointer, so it has to be dropped before the erase can free the
    // context.
    if (removed == reference_) removeCurrentReference();
    if (removed == current_.get()) current_.reset();
    contexts_.erase(contexts_.begin() + index);
    // The neighbour before the removed entry is shown: removing 2 shows 1, removing 0 shows the
    // new 0. If the list is now empty, this call clears the display.
    displayContext(index > 0 ? index - 1 : 0);
}

// Brings the whole window in line with one context. The index and current_ are set before the
// calls that read them, so the order of the steps matters.
void Output::displayContext(std::int64_t index) {
    defaultContextIndex_ = index;
    // Comes after the index is set, since the card row count and card texts are looked up through
    // defaultContextIndex_.
    presenter_.reloadCards();
    if (contexts_.empty() || index < 0 || static_cast<std::size_t>(index) >= contexts_.size()) {
        // An empty list or a bad index ends in one cleared state: no current context, index -1 and
        // no saved listing. refreshGeometry then passes a null context on.
        current_.reset();
        defaultContextIndex_ = -1;
        savedListing_.clear();
        reloadModelList();
        updateZ0();
        presenter_.setListingText("");
        presenter_.showReferenceFlag(false);
        presenter_.clearViews();
        refreshGeometry();
        return;
    }
    // Must precede reloadModelList and updateZ0, which both read current_. The shared pointer also
    // keeps the context alive while it is shown.
    current_ = contexts_[static_cast<std::size_t>(index)];
    reloadModelList();
    updateZ0();
    savedListing_ = current_->qirOutput().value_or(std::string());
    // The text is handed over only if its tab is showing; otherwise tabSelected delivers the saved
    // copy later.
    if (presenter_.selectedTab() == OutputTab::kListing) presenter_.setListingText(savedListing_);
    presenter_.showReferenceFlag(current_.get() == reference_);

    PatternSelection azimuth{current_->azimuthPatterns(), {}, {}};
    PatternSelection elevation{current_->elevationPatterns(), {}, {}};
    // The previous run takes precedence over a fixed reference, and a context is not compared with
    // itself.
    if (usePreviousPatternAsReference_) {
        azimuth.previous = current_->previousAzimuthPatterns();
        elevation.previous = current_->previousElevationPatterns();
    } else if (reference_ && reference_ != current_.get()) {
        azimuth.reference = reference_->azimuthPatterns();
        elevation.reference = reference_->elevationPatterns();
    }
    presenter_.showPatterns(azimuth, elevation);
    // Without feedpoints the geometry is not handed over again, but the controls and options are
    // still refreshed below.
    if (!current_->arrayOfFeedpoints().empty()) presenter_.showGeometry(*current_);
    refreshGeometry();
    // The summary also refills the context's run record, every time it is displayed.
    const RunSummary summary = runSummary(*current_, current_->engine() == kExternalEngine ? kExternalEngine : 0,
                                          settings_.doubleForKey("SmithChartReferenceZ0"), platform::localTimeNow());
    appendToSummaryLog(summaryLog_, summary.text);
    presenter_.showSummary(summaryLog_, summary.pattern3d);
}

// Marks the current context as the fixed reference. With none shown, it reports an error and
// clears any earlier reference. Either way the previous-run comparison is switched off.
void Output::useAsReference() {
    if (!current_) {
        presenter_.postErrorMessage(
            "No output to set as Reference. You can only set the Reference to an opened output model.");
        reference_ = nullptr;
    } else {
        reference_ = current_.get();
    }
    usePreviousPatternAsReference_ = false;
    // Redisplaying rebuilds the pattern selections, which are put together only in displayContext.
    if (current_) displayContext(defaultContextIndex_);
    presenter_.showReferenceFlag(reference_ != nullptr);
}

// The two kinds of reference exclude each other, so the fixed one is cleared before the previous
// run is chosen.
void Output::usePreviousRunAsReference() {
    reference_ = nullptr;
    presenter_.showReferenceFlag(false);
    usePreviousPatternAsReference_ = true;
    if (current_) displayContext(defaultContextIndex_);
}

// Clears both kinds of reference but does not redraw; patterns already shown stay until the next
// display.
void Output::removeCurrentReference() {
    reference_ = nullptr;
    usePreviousPatternAsReference_ = false;
    presenter_.showReferenceFlag(false);
}

float Output::gainScaleForIndex(std::int64_t index) {
    // An index outside the table falls back to the default: 3 becomes 1 and gives 1.059998.
    if (index < 0 || index >= static_cast<std::int64_t>(std::size(kGainScales))) index = kDefaultScaleIndex;
    return kGainScales[index];
}

void Output::changeRadiationPatternScale() {
    presenter_.setGainScale(gainScaleForIndex(settings_.integerForKey("RadiationPatternScaleIndex")));
}

void Output::changeRadiationPatternPolarization() {
    std::int64_t polarization = settings_.integerForKey("RadiationPatternPolarizationIndex");
    // Stored values outside 0 to 6 are replaced by 2 rather than clamped to the nearest end.
    if (polarization < 0 || polarization >= kPolarizations) polarization = kDefaultPolarization;
    presenter_.setGainPolarization(polarization);
}

void Output::updateZ0() {
    const auto z0 = static_cast<float>(settings_.doubleForKey("SmithChartReferenceZ0"));
    const auto swr = static_cast<float>(settings_.doubleForKey("SmithChartSWRCircle"));
    // In previous-run mode the current context is passed as its own reference, because it is the
    // one that holds the previous run's results.
    const OutputContext* reference = usePreviousPatternAsReference_ ? current_.get() : reference_;
    presenter_.updateImpedanceViews(current_, reference, z0, swr);
}

void Output::tabSelected(OutputTab tab) {
    // Delivers text that displayContext held back while another tab was showing; an empty listing
    // leaves the view untouched.
    if (tab == OutputTab::kListing && !savedListing_.empty()) presenter_.setListingText(savedListing_);
}

// Corrects by one turn at most, so the result lies in 0 to 359 only for inputs from -360 to 719:
// -10 gives 350 and 360 gives 0.
std::int64_t Output::wrapAzimuth(std::int64_t degrees) {
    if (degrees < 0) degrees += 360;
    if (degrees >= 360) degrees -= 360;
    return degrees;
}

std::int64_t Output::clampElevation(std::int64_t degrees) { return std::clamp<std::int64_t>(degrees, -90, 90); }

void Output::geometryControlsChanged(std::int64_t azimuthField, std::int64_t elevationField) {
    controls_.azimuth = static_cast<float>(wrapAzimuth(azimuthField));
    controls_.elevation = static_cast<float>(clampElevation(elevationField));
    refreshGeometry();
}

void Output::setGeometryMode(std::int64_t mode) {
    controls_.mode = mode;
    refreshGeometry();
}

void Output::setZoomSlider(float value) {
    // A NaN or infinite value becomes 0, which is a zoom of 1.
    zoomSlider_ = std::isfinite(value) ? value : 0.0f;
    refreshGeometry();
}

void Output::geometryCenterChanged() { presenter_.showRecenterButton(false); }

void Output::refreshGeometry() {
    // The slider is an exponent of two: 1 doubles the picture, -1 halves it and 0 leaves it at
    // full size.
    controls_.zoom = std::pow(2.0f, zoomSlider_);
    geometryOptions_.radials = settings_.integerForKey("GeometryDrawRadials") == 1;
    geometryOptions_.distributedLoads = settings_.integerForKey("GeometryDrawDistributedLoads") == 1;
    // The context is redrawn with the fresh options before the presenter shows it. Both steps use
    // the same options object, which later parses also receive.
    if (current_) current_->redrawGeometry(&geometryOptions_);
    presenter_.refreshGeometry(current_.get(), controls_, geometryOptions_);
}

// Checks that the window is visible and holds a context before asking for the tab, then leaves the
// printing itself to the presenter.
void Output::printView() {
    if (!presenter_.windowVisible()) {
        presenter_.postErrorMessage(
            "Output window is not open. To print an output view, the output window must be open and tabbed to the "
            "output view that you wish to print. Select Output Viewer in the Window Menu.");
        return;
    }
    if (contexts_.empty()) {
        presenter_.postErrorMessage("There is no antenna model present in the output window.");
        return;
    }
    const OutputTab tab = presenter_.selectedTab();
    switch (tab) {
        case OutputTab::kListing:
            // Declining the confirmation ends quietly, without the error message below.
            if (presenter_.confirmListingPrint()) presenter_.printTab(tab);
            return;
        case OutputTab::kAzimuth:
        case OutputTab::kElevation:
        case OutputTab::kPattern3d:
        case OutputTab::kSmithChart:
        case OutputTab::kScalar:
        case OutputTab::kGeometry:
        case OutputTab::kSummary:
        case OutputTab::kCards:
            // A false return means the tab was not printed, and control falls through to that
            // message.
            if (presenter_.printTab(tab)) return;
            break;
    }
    presenter_.postErrorMessage("Printing of this tab view is not (yet) implemented.");
}

std::string Output::itemText(std::int64_t index) const {
    // A negative index stands for the default context; if that is -1 too, the text is empty.
    if (index < 0) index = defaultContextIndex_;
    if (index < 0 || static_cast<std::size_t>(index) >= contexts_.size()) return "";
    return stripPathFromSourceString(contexts_[static_cast<std::size_t>(index)]->source());
}

std::size_t Output::numberOfCardRows() const {
    // Reads the list by index rather than through current_, so the count agrees with cardText,
    // which uses the same lookup.
    if (defaultContextIndex_ < 0 || static_cast<std::size_t>(defaultContextIndex_) >= contexts_.size()) return 0;
    return contexts_[static_cast<std::size_t>(defaultContextIndex_)]->hollerithCards().size();
}

std::string Output::cardText(std::int64_t row) const {
    if (defaultContextIndex_ < 0 || static_cast<std::size_t>(defaultContextIndex_) >= contexts_.size()) return "";
    const auto& cards = contexts_[static_cast<std::size_t>(defaultContextIndex_)]->hollerithCards();
    // A negative row is read as the first card, while a row past the end gives an empty text.
    if (row < 0) row = 0;
    if (static_cast<std::size_t>(row) >= cards.size()) return "";
    return cards[static_cast<std::size_t>(row)];
}

std::string Output::filename() const { return current_ ? current_->source() : std::string(); }
bool Output::drawBorders() const { return settings_.integerForKey("PrintingDrawBorders") == 1; }
bool Output::drawBackgrounds() const { return settings_.integerForKey("PrintingDrawBackground") == 1; }
bool Output::drawFilenames() const { return settings_.integerForKey("PrintingDrawFooter") == 1; }

std::string Output::stripPathFromSourceString(const std::string& source) {
    const std::size_t slash = source.rfind('/');
    // "runs/dipole" gives "dipole", a name without a slash is returned whole, and one ending in a
    // slash gives an empty string.
    return slash == std::string::npos ? source : source.substr(slash + 1);
}


}  // namespace kalvor
