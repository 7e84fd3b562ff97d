// Kalvor: the desktop application. Registers every setting's default, makes the
// application, refuses a second running copy, starts the delegate with the model files
// named on the command line (the platform's open-file requests), and runs the event loop
// until Quit, the last window's Quit or SIGINT/SIGTERM. Run files live in a private
// directory that goes with the process.
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "model/application_context.hpp"
#include "platform/gui/bootstrap.hpp"
#include "platform/gui/preferences.hpp"
#include "platform/gui/settings_store.hpp"
#include "shell/alerts.hpp"
#include "shell/application_delegate.hpp"
#include "shell/quit_signals.hpp"
#include "shell/run_directory.hpp"
#include "shell/single_instance_lock.hpp"
#include "views/pattern_colors_qt.hpp"

namespace {

// The directory of this binary: qir42 is found beside it, never through PATH.
std::string ownDirectory(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self.parent_path().string();
    return std::filesystem::absolute(argv0, error).parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string engineDirectory = ownDirectory(argv[0]);
    const std::unique_ptr<QApplication> app = platform::makeApplication(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KALVOR_VERSION));
    platform::SettingsStore settings;
    platform::Preferences::RegisterDefaults(settings);
    kalvor::installPatternColorSettings(settings);  // every plot reads its colours from here
    kalvor::QtAlerts alerts;

    const kalvor::SingleInstanceLock lock;
    if (lock.heldElsewhere()) {
        std::fprintf(stderr, "%s\n", kalvor::kAlreadyRunning);
        alerts.alert(kalvor::kAlreadyRunning, "", {"OK"});
        return 1;
    }
    // Signals first: once the run directory exists, SIGINT and SIGTERM end us through Quit.
    kalvor::ApplicationDelegate* running = nullptr;
    const kalvor::QuitSignals quitSignals([&running] {
        if (running != nullptr) {
            running->quit();
        } else {
            QCoreApplication::quit();
        }
    });
    std::string problem;
    kalvor::DelegateSetup setup;
    setup.engineDirectory = engineDirectory;
    setup.runs = kalvor::RunDirectory::create({}, &problem);
    if (!setup.runs) std::fprintf(stderr, "Kalvor: %s\n", problem.c_str());
    int status = 0;
    {
        kalvor::ApplicationDelegate delegate(settings, alerts, setup);
        running = &delegate;
        if (!setup.runs) kq::ApplicationContext::sharedInstance().postErrorMessage(problem);
        if (!lock.acquired()) kq::ApplicationContext::sharedInstance().postErrorMessage(lock.problem());
        QStringList paths;
        for (int i = 1; i < argc; ++i) paths << QString::fromLocal8Bit(argv[i]);
        delegate.applicationDidFinishLaunching(paths);
        status = QApplication::exec();
        running = nullptr;
    }
    setup.runs.reset();
    settings.sync();
    return status;
}
