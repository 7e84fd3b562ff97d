// The output window behind the shell's link (see output_window_link.hpp).
#include "shell/output_window_link.hpp"

#include <QApplication>

#include "model/application_context.hpp"
#include "shell/alerts.hpp"

namespace kalvor {

OutputWindowLink::OutputWindowLink(platform::SettingsStore& settings, Alerts& alerts,
                                   platform::PrintTarget* printTarget) {
    if (printTarget == nullptr) {
        dialog_ = std::make_unique<platform::PrintDialogTarget>();
        printTarget = dialog_.get();
    }
    const auto& context = kq::ApplicationContext::sharedInstance();
    OutputWindowServices services;
    services.printTarget = printTarget;
    services.postErrorMessage = [](const std::string& m) {
        kq::ApplicationContext::sharedInstance().postErrorMessage(m);
    };
    services.confirmListingPrint = [&alerts] {
        return alerts.alert(
                   "Warning: large output.",
                   "You are asking for a large file to be printed. Do you really want to print the QIR "
                   "output listing?.",
                   {"Yes", "Cancel"}) == 0;
    };
    services.beep = [] { QApplication::beep(); };
    window_ = std::make_unique<OutputWindow>(
        settings,
        CurrentColorTables{context.currentMagnitudeColors(), context.currentMagnitudeAndPhaseColors()},
        std::move(services));
}

OutputWindowLink::~OutputWindowLink() = default;

}  // namespace kalvor
