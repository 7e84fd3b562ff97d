#pragma once
// The application's output window behind the shell's OutputLink: the result-view window
// with its printing through the print dialog (or an injected target), its errors in the
// error log and its "large output" question through the shell's alerts.

#include <memory>

#include "platform/gui/print_target.hpp"
#include "shell/output_link.hpp"
#include "views/output_window_qt.hpp"

namespace platform {
class SettingsStore;
}

namespace kalvor {

class Alerts;

class OutputWindowLink : public OutputLink {
  public:
    // printTarget none: the print dialog.
    OutputWindowLink(platform::SettingsStore& settings, Alerts& alerts,
                     platform::PrintTarget* printTarget = nullptr);
    ~OutputWindowLink() override;

    OutputWindow& window() { return *window_; }
    Output& output() { return window_->output(); }

    void setAzimuthPlotRotation(float degrees) override { output().setAzimuthPlotRotation(degrees); }
    void newOutputFor(const std::string& name, const std::string& hollerith, const std::string& lpt,
                      const std::string& source, const std::vector<kq::Exception>& exceptions,
                      bool resetContext, const std::shared_ptr<RunInformation>& result,
                      std::int64_t engine) override {
        output().newOutputFor(name, hollerith, lpt, source, exceptions, resetContext, result, engine);
    }
    void newListingFor(const std::string& name, const std::string& lpt, bool resetContext,
                       const std::shared_ptr<RunInformation>& result, std::int64_t engine) override {
        output().newListingFor(name, lpt, {}, resetContext, result, engine);
    }
    void openWindow() override { window_->openWindow(); }
    void printView() override { output().printView(); }
    bool hasModel() const override { return window_->output().hasModel(); }
    void useAsReference() override { output().useAsReference(); }
    void usePreviousRunAsReference() override { output().usePreviousRunAsReference(); }
    void removeCurrentReference() override { output().removeCurrentReference(); }
    void removeSelectedContext() override { window_->removeSelectedContext(); }

  private:
    std::unique_ptr<platform::PrintDialogTarget> dialog_;
    std::unique_ptr<OutputWindow> window_;
};

}  // namespace kalvor
