#pragma once
// The output window: a combo box of the result contexts above nine tabs (azimuth and
// elevation patterns, 3-D pattern, Smith chart, scalar plots, geometry, summary, card
// deck, listing), the reference mark, and printing of the selected tab.
//
// Every rule lives in the widget-free controller `Output`; this window only presents
// what it is told (OutputPresenter) and hands the controls' changes back. Printing goes
// to an injected target (the print dialog in the application, a PDF file in tests and
// in kqview), so every tab's page can be produced headless.

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/print_target.hpp"
#include "views/geometry_view.hpp"
#include "views/geometry_widget.hpp"
#include "views/output.hpp"
#include "views/pattern3d_widget.hpp"
#include "views/pattern_widget.hpp"
#include "views/scalar_widget.hpp"
#include "views/scene_widget.hpp"
#include "views/smith_chart_widget.hpp"
#include "views/wire_current_widget.hpp"

namespace platform {
class SettingsStore;
}

namespace kalvor {

// The user settings the window reads, from the application's store.
class StoreSettings : public OutputSettings {
public:
    explicit StoreSettings(const platform::SettingsStore& store) : store_(store) {}
    std::int64_t integerForKey(std::string_view key) const override;
    double doubleForKey(std::string_view key) const override;

private:
    const platform::SettingsStore& store_;
};

struct OutputWindowServices {
    platform::PrintTarget* printTarget = nullptr;             // where printed tabs go
    std::function<void(const std::string&)> postErrorMessage;  // the error log
    std::function<bool()> confirmListingPrint;                 // "Warning: large output." alert
    std::function<void()> beep;
};

class OutputWindow : public QWidget, public OutputPresenter, public GeometryViewClient {
public:
    // A listing shown in the listing tab is cut after this many bytes, with a closing
    // line naming the file; the whole text stays in the context for printing.
    static constexpr std::size_t kListingViewLimit = std::size_t{4} << 20;

    OutputWindow(platform::SettingsStore& store, CurrentColorTables colors, OutputWindowServices services,
                 QWidget* parent = nullptr);
    ~OutputWindow() override;

    Output& output() { return output_; }
    void openWindow();
    void selectTab(OutputTab tab);
    void removeSelectedContext();
    // Re-reads the settings the window depends on (after a change in the store).
    void settingsChanged();
    // Redraws what shows the pattern colours (after one changed in the store).
    void patternColorsChanged();

    // OutputPresenter
    void reloadModelList(std::size_t count, std::int64_t selectedIndex, const std::string& text) override;
    void reloadCards() override;
    void showReferenceFlag(bool shown) override;
    void showPatterns(const PatternSelection& azimuth, const PatternSelection& elevation) override;
    void showGeometry(const OutputContext& context) override;
    void refreshGeometry(const OutputContext* context, const GeometryControls& controls,
                         const GeometryOptions& options) override;
    void updateImpedanceViews(const std::shared_ptr<OutputContext>& current, const OutputContext* reference,
                              float z0, float swrCircle) override;
    void setGainScale(float scale) override;
    void setGainPolarization(std::int64_t polarization) override;
    void showSummary(const std::string& log, const PatternPtr& pattern3d) override;
    void clearViews() override;
    void setListingText(const std::string& text) override;
    void showRecenterButton(bool shown) override;
    OutputTab selectedTab() const override;
    bool windowVisible() const override { return isVisible(); }
    bool printTab(OutputTab tab) override;
    bool confirmListingPrint() override;
    void postErrorMessage(const std::string& message) override;

    // GeometryViewClient
    void showRecenterButton() override { showRecenterButton(true); }

    // The text shown in the listing tab for a listing (cut beyond the view limit).
    static std::string listingViewText(const std::string& listing, const std::string& file);

    const QPlainTextEdit& summaryText() const { return summaryText_; }
    const QPlainTextEdit& listingView() const { return listing_; }
    const QComboBox& modelList() const { return modelList_; }
    const QTableWidget& cardsTable() const { return cards_; }
    GeometryView& geometryView() { return geometryView_; }
    ScalarTab& scalarTab() { return scalarTab_; }
    Pattern3dTab& pattern3dTab() { return pattern3dTab_; }

private:
    QWidget& buildGeometryPage();
    QWidget& buildSummaryPage();
    void geometryControlsChanged();

    platform::SettingsStore& store_;
    StoreSettings settings_;
    OutputWindowServices services_;
    Output output_;
    std::shared_ptr<OutputContext> shownContext_;

    // Containers come before what they hold, so the pages detach from them first.
    QTabWidget tabs_;
    QComboBox modelList_;
    QLabel referenceFlag_;
    PatternTab azimuthTab_{false};
    PatternTab elevationTab_{true};
    Pattern3dTab pattern3dTab_;
    SmithChartTab smithTab_;
    ScalarTab scalarTab_;
    QWidget geometryPage_;
    GeometryView geometryView_;
    WireCurrent wireCurrent_;
    GeometryWidget geometryWidget_;
    QComboBox currentsMenu_;
    QSpinBox azimuthField_, elevationField_;
    QSlider zoomSlider_;
    QPushButton recenter_;
    WireCurrentPanel wireCurrentPanel_;
    QWidget summaryPage_;
    PatternView summaryAzimuth_, summaryElevation_;
    SceneWidget summaryAzimuthPlot_, summaryElevationPlot_;
    QPlainTextEdit summaryText_;
    QTableWidget cards_;
    QPlainTextEdit listing_;
};

}  // namespace kalvor
