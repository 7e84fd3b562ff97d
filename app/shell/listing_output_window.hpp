/*
 * Connects the shell to the Output controller and shows the controller's text in a few Qt widgets.
 * Requests come in through the OutputLink overrides and are passed to output_, which keeps the
 * runs and answers through the private OutputPresenter overrides that fill the list, the summary
 * and the listing. It reads preferences back through the OutputSettings overrides. A choice in the
 * list returns to the controller as a context switch, except during a refill. Presenter calls
 * about cards, patterns, geometry and impedance have empty bodies, since no widget here displays
 * them.
 */
#pragma once
// A plain output window over the output window's controller (Output): a list of the runs
// filed, the summary log and the listing of the displayed run. It answers the shell's
// OutputLink, so runs and opened listings land in real result contexts; the full window
// with the result views takes its place behind the same link.

#include <QWidget>
#include <memory>

#include "shell/output_link.hpp"
#include "views/output.hpp"

class QComboBox;
class QPlainTextEdit;
class QTabWidget;

namespace platform {
class SettingsStore;
}

namespace kalvor {

// OutputLink is public because the shell uses the window through it; the presenter and settings
// bases are private, so just the class itself can hand them to the controller.
class ListingOutputWindow : public QWidget, public OutputLink, private OutputPresenter, private OutputSettings {
  public:
    explicit ListingOutputWindow(const platform::SettingsStore& settings);
    ~ListingOutputWindow() override;

    // The reference is valid as long as the window is, which owns the controller.
    Output& output() { return *output_; }

    // OutputLink
    void setAzimuthPlotRotation(float degrees) override { output_->setAzimuthPlotRotation(degrees); }
    void newOutputFor(const std::string& name, const std::string& hollerith, const std::string& lpt,
                      const std::string& source, const std::vector<kq::Exception>& exceptions, bool resetContext,
                      const std::shared_ptr<RunInformation>& result, std::int64_t engine) override;
    void newListingFor(const std::string& name, const std::string& lpt, bool resetContext,
                       const std::shared_ptr<RunInformation>& result, std::int64_t engine) override;
    void openWindow() override;
    void printView() override { output_->printView(); }
    bool hasModel() const override { return output_->hasModel(); }
    void useAsReference() override { output_->useAsReference(); }
    void usePreviousRunAsReference() override { output_->usePreviousRunAsReference(); }
    void removeCurrentReference() override { output_->removeCurrentReference(); }

  private:
    // OutputPresenter
    void reloadModelList(std::size_t count, std::int64_t selectedIndex, const std::string& text) override;
    void reloadCards() override {}
    void showReferenceFlag(bool) override {}
    void showPatterns(const PatternSelection&, const PatternSelection&) override {}
    void showGeometry(const OutputContext&) override {}
    void refreshGeometry(const OutputContext*, const GeometryControls&, const GeometryOptions&) override {}
    void updateImpedanceViews(OutputContext*, OutputContext*, float, float) override {}
    void setGainScale(float) override {}
    void setGainPolarization(std::int64_t) override {}
    void showSummary(const std::string& log, const PatternPtr& pattern3d) override;
    void clearViews() override {}
    void setListingText(const std::string& text) override;
    void showRecenterButton(bool) override {}
    // The answer is fixed and does not follow the tab the user has picked in tabs_.
    OutputTab selectedTab() const override { return OutputTab::kSummary; }
    bool windowVisible() const override { return isVisible(); }
    // Nothing is printed from here, and the confirmation below is refused without asking the user.
    bool printTab(OutputTab) override { return false; }
    bool confirmListingPrint() override { return false; }
    void postErrorMessage(const std::string& message) override;
    // OutputSettings
    std::int64_t integerForKey(std::string_view key) const override;
    double doubleForKey(std::string_view key) const override;

    // Held by reference, so the store must outlive the window.
    const platform::SettingsStore& settings_;
    // Members are destroyed before base classes, so the controller goes while the presenter and
    // settings it was given still exist, and before QWidget deletes the child widgets.
    std::unique_ptr<Output> output_;
    // This and the widgets below belong to their Qt parents; the pointers are not to be deleted
    // here.
    QComboBox* models_;
    QTabWidget* tabs_;
    QPlainTextEdit* summary_;
    QPlainTextEdit* listing_;
    // True just while reloadModelList() rebuilds the list, to tell its index changes from the
    // user's.
    bool filling_ = false;
};

}  // namespace kalvor
