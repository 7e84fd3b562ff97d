#pragma once
// ApplicationDelegate: the shell of the application. It starts up (engine from the
// settings, the models asked for on the command line or else the first recent model, else
// the about panel), creates and opens model and deck documents, tracks the current ones,
// routes the menu commands, validates the menus after every change of state (so
// shortcuts obey the same rules), quits through the documents, checks for updates and
// opens the help pages.
//
// It owns the engine dispatcher (and with it the private run directory), the error log,
// the output window (unless one is handed in) and every document window; a closed window
// is deleted on the main thread after its run has ended, and never from inside the event
// that reached it (a window goes with deleteLater, so its menu's click returns first).
// Every top-level window carries the same menu bar. All of it runs on the main thread.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/deck_document.hpp"
#include "shell/engine_dispatcher.hpp"
#include "shell/model_document.hpp"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace platform {
class ErrorLogWindow;
class PrintTarget;
class RecentKQ;
class RecentHollerith;
class SettingsStore;
}  // namespace platform

namespace kalvor {

class AboutWindow;
class Alerts;
class HelpWindow;
class OutputWindowLink;
class SettingsWindow;
class UpdateCheck;

inline constexpr std::int64_t kDeckMode = 0;
inline constexpr std::int64_t kModelMode = 2;
inline constexpr const char* kUpdateCheckAddressKey = "UpdateCheckAddress";
inline constexpr const char* kAlreadyRunning = "Kalvor 3 is already running.";

struct DelegateSetup {
    std::string engineDirectory;                   // where qir42 is looked for
    std::shared_ptr<RunDirectory> runs;            // the process's run files
    OutputLink* output = nullptr;                  // none: the delegate makes its own output window
    platform::PrintTarget* printTarget = nullptr;  // of its own window; none: the print dialog
    std::string manualDirectory;                   // empty: found from engineDirectory
};

class ApplicationDelegate : public QObject, public ModelOwner, public HollerithOwner {
  public:
    ApplicationDelegate(platform::SettingsStore& settings, Alerts& alerts, DelegateSetup setup);
    ~ApplicationDelegate() override;

    // Start-up after the event loop exists: `paths` are the platform's open-file requests.
    void applicationDidFinishLaunching(const QStringList& paths);
    // A ".kq" path opens as a model; anything else is refused.
    bool applicationOpenFile(const std::string& path);

    KQ* openKQModelAtPath(const std::string& path);
    Hollerith* openHollerithAtPath(const std::string& path);
    KQ* newKQModel();
    void openKQModel();
    void openHollerith();
    void openKQWindows();
    void save();
    void saveAs();
    void saveHollerith();
    void executeKQ();
    void stopKQ();
    void openOutputViewer();
    void print();
    void openQIR4output();
    void openQIR2Coutput();
    void changeEngineType();
    void showPrefs();
    void showAboutWindow();
    void removeSplash();
    void showErrorLog();
    void checkForUpdate();
    void openURLDoc(const std::string& url);
    // Shows a page of the shipped manual in the help window.
    void showHelpPage(const std::string& page);

    // Asks every model in turn; false when one says Cancel.
    bool applicationShouldTerminate();
    // The Quit path: ask, stop every run, hide every window and hand it to the event loop
    // for deletion, leave the event loop with status 0.
    bool quit();
    // Removes the run selected in the output window.
    void removeOutput();

    void validateMenus();

    // ModelOwner, HollerithOwner
    void kqBecameKey(KQ& document) override;
    void kqClosing(KQ& document) override;
    std::optional<std::string> saveModel(KQ& document) override;
    void stateChanged() override { validateMenus(); }
    bool animateProgress() const override;
    void hollerithBecameKey(Hollerith& deck) override;
    void hollerithClosing(Hollerith& deck) override;

    EngineDispatcher& dispatcher() { return dispatcher_; }
    platform::ErrorLogWindow& errorLog() { return *errorLog_; }
    OutputLink& output() { return *output_; }
    KQ* currentKQ() const { return currentKQ_; }
    Hollerith* currentHollerith() const { return currentHollerith_; }
    std::int64_t selectedMode() const { return selectedMode_; }
    const std::vector<std::unique_ptr<KQ>>& kqFiles() const { return kqFiles_; }
    const std::vector<std::unique_ptr<Hollerith>>& hollerithDecks() const { return hollerithDecks_; }
    QWidget* splashWindow() const;
    SettingsWindow* settingsWindow() const { return prefs_.get(); }
    HelpWindow* helpWindow() const { return help_.get(); }
    // The menu actions by name ("Save", "Run", ...), for the menus and the tests.
    QAction* action(const QString& name) const;

  private:
    void buildActions();
    void openListing(bool external);
    void installMenus(QMenuBar& bar);
    // The Window menu: its fixed items, then one item per open document.
    void fillWindowMenu(QMenu& menu);
    void addAction(const QString& name, const QKeySequence& keys, std::function<void()> fn);
    void track(QWidget& window);

    platform::SettingsStore& settings_;
    Alerts& alerts_;
    EngineDispatcher dispatcher_;
    std::unique_ptr<platform::ErrorLogWindow> errorLog_;
    std::unique_ptr<OutputWindowLink> ownOutput_;
    OutputLink* output_;
    std::unique_ptr<platform::RecentKQ> recentKQ_;
    std::unique_ptr<platform::RecentHollerith> recentHollerith_;
    std::unique_ptr<AboutWindow> splash_;
    std::unique_ptr<SettingsWindow> prefs_;
    std::unique_ptr<UpdateCheck> updateCheck_;
    std::optional<std::filesystem::path> manual_;
    std::unique_ptr<HelpWindow> help_;
    std::map<QString, QAction*> actions_;
    std::vector<QAction*> modelActions_;
    std::vector<QAction*> outputActions_;
    std::vector<std::unique_ptr<KQ>> kqFiles_;
    std::vector<std::unique_ptr<Hollerith>> hollerithDecks_;
    QPointer<KQ> currentKQ_;
    QPointer<Hollerith> currentHollerith_;
    std::int64_t selectedMode_ = kModelMode;
};

}  // namespace kalvor
