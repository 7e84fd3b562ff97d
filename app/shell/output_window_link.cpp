// The output window behind the shell's link (see output_window_link.hpp).
#include "shell/output_window_link.hpp"

#include <QApplication>

#include "model/application_context.hpp"
#include "platform/gui/preferences.hpp"
#include "platform/gui/settings_store.hpp"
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
    // The summary's feedpoint lines give the VSWR against the reference impedance: a new Z0
    // shows the displayed run again, so they are computed against it.
    settings.onKeyChanged(QString::fromLatin1(platform::settings_keys::kSmithChartReferenceZ0), window_.get(),
                          [this] {
                              Output& shown = output();
                              if (shown.defaultContextIndex() >= 0) shown.displayContext(shown.defaultContextIndex());
                          });
}

OutputWindowLink::~OutputWindowLink() = default;

}  // namespace kalvor
