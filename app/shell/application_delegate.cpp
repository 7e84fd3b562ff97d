// The application delegate (see application_delegate.hpp).
#include "shell/application_delegate.hpp"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>

#include "model/application_context.hpp"
#include "platform/gui/error_log_window.hpp"
#include "platform/gui/preferences.hpp"
#include "platform/gui/recent_files.hpp"
#include "platform/gui/settings_store.hpp"
#include "shell/alerts.hpp"
#include "shell/document_file.hpp"
#include "shell/help_pages.hpp"
#include "shell/help_window.hpp"
#include "shell/manual_location.hpp"
#include "shell/output_window_link.hpp"
#include "shell/update_check.hpp"

namespace kalvor {

namespace {

// No update address is built in: the check says so until the user sets one.
constexpr const char* kDefaultUpdateAddress = "";

QString qs(const std::string& s) { return QString::fromStdString(s); }

void post(const std::string& message) { kq::ApplicationContext::sharedInstance().postErrorMessage(message); }

// Recent lists and run sources keep full paths, whatever directory we were started in.
std::string fullPath(const std::string& given) {
    std::error_code error;
    return given.empty() ? given : std::filesystem::absolute(given, error).lexically_normal().string();
}

template <typename T>
void dropWindow(std::vector<std::unique_ptr<T>>& list, T& window) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != &window) continue;
        // The window is still inside its own close event: delete it from the event loop.
        it->release()->deleteLater();
        list.erase(it);
        return;
    }
}

bool isModelPath(const std::string& path) { return std::filesystem::path(path).extension() == ".kq"; }

}  // namespace

ApplicationDelegate::ApplicationDelegate(platform::SettingsStore& settings, Alerts& alerts,
                                         DelegateSetup setup)
    : settings_(settings),
      alerts_(alerts),
      dispatcher_(setup.runs, setup.engineDirectory),
      errorLog_(std::make_unique<platform::ErrorLogWindow>()),
      output_(setup.output),
      manual_(setup.manualDirectory.empty() ? findManual(setup.engineDirectory)
                                            : std::optional<std::filesystem::path>(setup.manualDirectory)) {
    settings_.registerDefaults({{kUpdateCheckAddressKey, kDefaultUpdateAddress}});
    kq::ApplicationContext::sharedInstance().setErrorSink(errorLog_->sink());
    settings_.setWriteFailureReport([](const QString& file) {
        post("The settings could not be written to " + file.toStdString() +
             "; the recent-file lists and other changed settings will be lost when Kalvor quits.");
    });
    if (output_ == nullptr) {
        ownOutput_ = std::make_unique<OutputWindowLink>(settings_, alerts_, setup.printTarget);
        output_ = ownOutput_.get();
    }
    dispatcher_.setOutput(output_);
    recentKQ_ = std::make_unique<platform::RecentKQ>(
        settings_, [this](const QString& p) { openKQModelAtPath(p.toStdString()); });
    recentHollerith_ = std::make_unique<platform::RecentHollerith>(
        settings_, [this](const QString& p) { openHollerithAtPath(p.toStdString()); });
    updateCheck_ = std::make_unique<UpdateCheck>(alerts_, QStringLiteral(KALVOR_VERSION).toDouble());
    buildActions();

    splash_ = std::make_unique<QWidget>(nullptr, Qt::Window);
    splash_->setWindowTitle(tr("About Kalvor"));
    auto* about = new QVBoxLayout(splash_.get());
    about->addWidget(new QLabel(tr("Kalvor"), splash_.get()));
    about->addWidget(new QLabel(QStringLiteral(KALVOR_VERSION), splash_.get()));

    prefs_ = std::make_unique<QWidget>(nullptr, Qt::Window);
    prefs_->setWindowTitle(tr("Kalvor Settings"));
    auto* prefsLayout = new QVBoxLayout(prefs_.get());
    auto* engines = new QButtonGroup(prefs_.get());
    const QString names[] = {tr("qir2c (in-process solver)"), tr("qir42 (external solver)")};
    for (int row = 0; row < 2; ++row) {
        auto* button = new QRadioButton(names[row], prefs_.get());
        engines->addButton(button, row);
        prefsLayout->addWidget(button);
    }
    if (QAbstractButton* chosen = engines->button(
            static_cast<int>(settings_.integerForKey(platform::settings_keys::kQIREngineIndex) == 1 ? 1 : 0)))
        chosen->setChecked(true);
    connect(engines, &QButtonGroup::idClicked, this, [this](int row) {
        settings_.setValue(platform::settings_keys::kQIREngineIndex, row);
        changeEngineType();
    });
}

ApplicationDelegate::~ApplicationDelegate() {
    for (auto& kq : kqFiles_) kq->stopAndWait();
    kqFiles_.clear();
    hollerithDecks_.clear();
    kq::ApplicationContext::sharedInstance().setErrorSink({});
    settings_.setWriteFailureReport({});
}

void ApplicationDelegate::addAction(const QString& name, const QKeySequence& keys, std::function<void()> fn) {
    auto* action = new QAction(name, this);
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
    actions_[name] = action;
}

QAction* ApplicationDelegate::action(const QString& name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void ApplicationDelegate::buildActions() {
    addAction("New", QKeySequence::New, [this] { newKQModel(); });
    addAction("Open Model...", QKeySequence::Open, [this] { openKQModel(); });
    addAction("Open Deck...", QKeySequence("Ctrl+Shift+O"), [this] { openHollerith(); });
    addAction("Open Previous Models", {}, [this] { openKQWindows(); });
    addAction("Save", QKeySequence::Save, [this] { save(); });
    addAction("Save As...", QKeySequence("Ctrl+Shift+S"), [this] { saveAs(); });
    addAction("Write Deck...", QKeySequence("Ctrl+Shift+W"), [this] { saveHollerith(); });
    addAction("Open QIR-4 Listing...", {}, [this] { openQIR4output(); });
    addAction("Open QIR-2C Listing...", {}, [this] { openQIR2Coutput(); });
    addAction("Print...", QKeySequence::Print, [this] { print(); });
    addAction("Quit", QKeySequence::Quit, [this] { quit(); });
    addAction("Run", QKeySequence("Ctrl+R"), [this] { executeKQ(); });
    addAction("Stop", QKeySequence("Ctrl+."), [this] { stopKQ(); });
    addAction("Show Output Window", QKeySequence("Ctrl+Shift+R"), [this] { openOutputViewer(); });
    addAction("Use As Reference", {}, [this] {
        action("Use Previous Run As Reference")->setChecked(false);
        action("Use As Reference")->setChecked(true);
        output_->useAsReference();
    });
    addAction("Use Previous Run As Reference", {}, [this] {
        action("Use As Reference")->setChecked(false);
        action("Use Previous Run As Reference")->setChecked(true);
        output_->usePreviousRunAsReference();
    });
    addAction("Remove Reference", {}, [this] {
        action("Use As Reference")->setChecked(false);
        action("Use Previous Run As Reference")->setChecked(false);
        output_->removeCurrentReference();
    });
    action("Use As Reference")->setCheckable(true);
    action("Use Previous Run As Reference")->setCheckable(true);
    addAction("Settings...", QKeySequence::Preferences, [this] { showPrefs(); });
    addAction("Error Log", {}, [this] { showErrorLog(); });
    addAction("Check for Update...", {}, [this] { checkForUpdate(); });
    addAction("About Kalvor", {}, [this] { showAboutWindow(); });
    for (const HelpLink& link : kHelpLinks) {
        const std::string page = link.page;
        addAction(link.title, {}, [this, page] { showHelpPage(page); });
    }
    modelActions_ = {action("Run"), action("Stop")};
    outputActions_ = {action("Show Output Window"), action("Use As Reference"),
                      action("Use Previous Run As Reference"), action("Remove Reference")};
    validateMenus();
}

void ApplicationDelegate::installMenus(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    QMenu* file = bar->addMenu(tr("File"));
    for (const char* name : {"New", "Open Model...", "Open Deck..."}) file->addAction(action(name));
    QMenu* recentModels = file->addMenu(tr("Open Recent Model"));
    QMenu* recentDecks = file->addMenu(tr("Open Recent Deck"));
    // One recent-file object per menu; each goes with its menu.
    auto* models =
        new platform::RecentKQ(settings_, [this](const QString& p) { openKQModelAtPath(p.toStdString()); });
    models->setParent(recentModels);
    models->awakeFromNib(recentModels);
    auto* decks = new platform::RecentHollerith(
        settings_, [this](const QString& p) { openHollerithAtPath(p.toStdString()); });
    decks->setParent(recentDecks);
    decks->awakeFromNib(recentDecks);
    for (const char* name : {"Open Previous Models", "Save", "Save As...", "Write Deck...",
                             "Open QIR-4 Listing...", "Open QIR-2C Listing...", "Print...", "Quit"})
        file->addAction(action(name));
    QMenu* model = bar->addMenu(tr("Model"));
    for (QAction* a : modelActions_) model->addAction(a);
    QMenu* output = bar->addMenu(tr("Output"));
    for (QAction* a : outputActions_) output->addAction(a);
    QMenu* kalvor = bar->addMenu(tr("Kalvor"));
    for (const char* name : {"Settings...", "Error Log", "Check for Update...", "About Kalvor"})
        kalvor->addAction(action(name));
    QMenu* help = bar->addMenu(tr("Help"));
    for (const HelpLink& link : kHelpLinks) help->addAction(action(link.title));
    for (QMenu* menu : {file, model, output, kalvor, help})
        connect(menu, &QMenu::aboutToShow, this, [this] { validateMenus(); });
}

void ApplicationDelegate::track(QWidget& window) {
    // Shortcuts work in every document window, not only in the one with the menu bar.
    for (const auto& [name, a] : actions_) window.addAction(a);
}

void ApplicationDelegate::validateMenus() {
    const bool deckMode = selectedMode_ == kDeckMode;
    const bool modelMode = selectedMode_ == kModelMode;
    const bool canSave = (deckMode && currentHollerith_) || (modelMode && currentKQ_);
    action("Save")->setEnabled(canSave);
    action("Save As...")->setEnabled(canSave);
    action("Write Deck...")->setEnabled(currentKQ_ != nullptr);
    for (QAction* a : modelActions_) a->setEnabled(modelMode && currentKQ_);
    for (QAction* a : outputActions_) a->setEnabled(output_->hasModel());
}

void ApplicationDelegate::applicationDidFinishLaunching(const QStringList& paths) {
    dispatcher_.setEngineType(settings_.integerForKey(platform::settings_keys::kQIREngineIndex));
    bool opened = false;
    for (const QString& path : paths) {
        if (applicationOpenFile(path.toStdString())) {
            opened = true;
        } else if (!isModelPath(path.toStdString())) {
            // A model that could not be opened has said why in the error log already.
            std::fprintf(stderr, "Kalvor: %s is not a KQ model (.kq); not opened.\n",
                         path.toLocal8Bit().constData());
        }
    }
    if (opened) return;
    const QStringList recent = settings_.stringListForKey(platform::settings_keys::kRecentKQFiles);
    if (!recent.isEmpty()) {
        openKQModelAtPath(recent.front().toStdString());
    } else {
        showAboutWindow();
    }
}

bool ApplicationDelegate::applicationOpenFile(const std::string& path) {
    if (!isModelPath(path)) return false;
    return openKQModelAtPath(path) != nullptr;
}

KQ* ApplicationDelegate::openKQModelAtPath(const std::string& given) {
    removeSplash();
    const std::string path = fullPath(given);
    // Read (a regular file, UTF-8, within the cap) before a window is made.
    std::string problem;
    const std::optional<std::string> text = readModelText(path, problem);
    if (!text) {
        post(problem);
        return nullptr;
    }
    auto document = std::make_unique<KQ>(
        dispatcher_, *this, alerts_, kq::ApplicationContext::sharedInstance().takeDocumentNumber(), false);
    document->loadText(path, *text);
    document->controller()->setSourcePath(path);
    installMenus(*document);
    track(*document);
    KQ* kq = document.get();
    kqFiles_.push_back(std::move(document));
    currentKQ_ = kq;
    kq->becomeKeyWindow();
    recentKQ_->touchedPath(qs(path));
    selectedMode_ = kModelMode;
    validateMenus();
    return kq;
}

Hollerith* ApplicationDelegate::openHollerithAtPath(const std::string& given) {
    removeSplash();
    const std::string path = fullPath(given);
    std::string problem;
    const std::optional<std::string> bytes = readDocumentFile(path, kMaxDocumentBytes, problem);
    if (!bytes) {
        post(problem);
        return nullptr;
    }
    auto deck = std::make_unique<Hollerith>(dispatcher_, *this, alerts_,
                                            kq::ApplicationContext::sharedInstance().takeDocumentNumber());
    deck->setSourcePath(path);
    deck->updateFromFile(*bytes, std::filesystem::path(path).stem().string());
    track(*deck);
    Hollerith* h = deck.get();
    hollerithDecks_.push_back(std::move(deck));
    currentHollerith_ = h;
    h->becomeKeyWindow();
    recentHollerith_->touchedPath(qs(path));
    selectedMode_ = kDeckMode;
    validateMenus();
    return h;
}

KQ* ApplicationDelegate::newKQModel() {
    removeSplash();
    auto document = std::make_unique<KQ>(dispatcher_, *this, alerts_,
                                         kq::ApplicationContext::sharedInstance().takeDocumentNumber(), true);
    document->controller()->setSourcePath(document->title());
    installMenus(*document);
    track(*document);
    KQ* kq = document.get();
    kqFiles_.push_back(std::move(document));
    currentKQ_ = kq;
    kq->becomeKeyWindow();
    selectedMode_ = kModelMode;
    validateMenus();
    return kq;
}

void ApplicationDelegate::openKQModel() {
    removeSplash();
    const auto path =
        alerts_.openPanel("kq", kq::ApplicationContext::sharedInstance().defaultDirectory().value_or(""));
    if (!path) return;
    openKQModelAtPath(*path);
    selectedMode_ = kModelMode;
    validateMenus();
}

void ApplicationDelegate::openHollerith() {
    removeSplash();
    const auto path =
        alerts_.openPanel("", kq::ApplicationContext::sharedInstance().defaultDirectory().value_or(""));
    if (!path) return;
    openHollerithAtPath(*path);
    selectedMode_ = kDeckMode;
    validateMenus();
}

void ApplicationDelegate::openKQWindows() {
    const QStringList recent = settings_.stringListForKey(platform::settings_keys::kRecentKQFiles);
    if (recent.isEmpty()) {
        showAboutWindow();
        return;
    }
    for (const QString& path : recent) openKQModelAtPath(path.toStdString());
}

std::optional<std::string> ApplicationDelegate::saveModel(KQ& document) {
    const auto path = document.save(document.untitled());
    if (path) recentKQ_->touchedPath(qs(*path));
    return path;
}

void ApplicationDelegate::save() {
    if (selectedMode_ == kDeckMode && currentHollerith_) {
        if (const auto path = currentHollerith_->save(false)) recentHollerith_->touchedPath(qs(*path));
    } else if (selectedMode_ == kModelMode && currentKQ_) {
        saveModel(*currentKQ_);
    }
}

void ApplicationDelegate::saveAs() {
    if (selectedMode_ == kDeckMode && currentHollerith_) {
        if (const auto path = currentHollerith_->save(true)) recentHollerith_->touchedPath(qs(*path));
    } else if (selectedMode_ == kModelMode && currentKQ_) {
        if (const auto path = currentKQ_->save(true)) recentKQ_->touchedPath(qs(*path));
    }
}

void ApplicationDelegate::saveHollerith() {
    if (currentKQ_) currentKQ_->saveToHollerith();
}

void ApplicationDelegate::executeKQ() {
    if (currentKQ_) currentKQ_->run();
}

void ApplicationDelegate::stopKQ() {
    if (currentKQ_) currentKQ_->stop();
}

void ApplicationDelegate::openOutputViewer() { output_->openWindow(); }
void ApplicationDelegate::print() { output_->printView(); }

void ApplicationDelegate::openListing(bool external) {
    const auto path =
        alerts_.openPanel("", kq::ApplicationContext::sharedInstance().defaultDirectory().value_or(""));
    if (!path) return;
    // The listing parsers read whatever they are given: a pipe would block them.
    if (const auto problem = documentFileProblem(*path, kMaxListingBytes)) {
        post(*problem);
        return;
    }
    dispatcher_.openListing(*path, external);
    validateMenus();
}

void ApplicationDelegate::openQIR4output() { openListing(true); }

void ApplicationDelegate::openQIR2Coutput() { openListing(false); }

void ApplicationDelegate::changeEngineType() {
    dispatcher_.setEngineType(settings_.integerForKey(platform::settings_keys::kQIREngineIndex));
}

void ApplicationDelegate::showPrefs() {
    prefs_->show();
    prefs_->raise();
    prefs_->activateWindow();
}

void ApplicationDelegate::showAboutWindow() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        splash_->adjustSize();
        splash_->move(screen->geometry().center() - splash_->rect().center());
    }
    splash_->show();
    splash_->raise();
}

void ApplicationDelegate::removeSplash() { splash_->hide(); }

void ApplicationDelegate::showErrorLog() {
    errorLog_->show();
    errorLog_->raise();
}

void ApplicationDelegate::checkForUpdate() {
    // The what's-new page lies beside the update file.
    const QString address = settings_.stringForKey(kUpdateCheckAddressKey).trimmed();
    updateCheck_->checkForUpdate(address,
                                 QUrl(address).resolved(QUrl("whats-new.html")).toString().toStdString());
}

void ApplicationDelegate::showHelpPage(const std::string& page) {
    if (!manual_) {
        alerts_.alert("The user manual was not found",
                      "Kalvor looks for it in share/kalvor/manual beside its bin directory.", {"OK"});
        return;
    }
    if (!help_) {
        help_ = std::make_unique<HelpWindow>(
            *manual_,
            [this](const std::string& path) {
                if (std::filesystem::path(path).extension() == ".kq") {
                    openKQModelAtPath(path);
                } else {
                    openHollerithAtPath(path);
                }
            },
            [this](const std::string& url) { openURLDoc(url); });
        track(*help_);
    }
    if (!help_->showPage(page)) {
        alerts_.alert("The user manual has no page " + page, manual_->string(), {"OK"});
        return;
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void ApplicationDelegate::openURLDoc(const std::string& url) { alerts_.openURL(url); }

bool ApplicationDelegate::applicationShouldTerminate() {
    for (const auto& kq : kqFiles_) {
        if (!kq->windowCanClose()) return false;
    }
    return true;
}

bool ApplicationDelegate::quit() {
    if (!applicationShouldTerminate()) return false;
    for (auto& kq : kqFiles_) kq->stopAndWait();
    kqFiles_.clear();
    hollerithDecks_.clear();
    currentKQ_ = nullptr;
    currentHollerith_ = nullptr;
    QCoreApplication::quit();
    return true;
}

void ApplicationDelegate::kqBecameKey(KQ& document) {
    currentKQ_ = &document;
    selectedMode_ = kModelMode;
    validateMenus();
}

void ApplicationDelegate::kqClosing(KQ& document) {
    // Unlike a window left behind, a deleted one must not stay current.
    if (currentKQ_ == &document) currentKQ_ = nullptr;
    dropWindow(kqFiles_, document);
    validateMenus();
}

void ApplicationDelegate::hollerithBecameKey(Hollerith& deck) {
    currentHollerith_ = &deck;
    selectedMode_ = kDeckMode;
    validateMenus();
}

void ApplicationDelegate::hollerithClosing(Hollerith& deck) {
    if (currentHollerith_ == &deck) currentHollerith_ = nullptr;
    dropWindow(hollerithDecks_, deck);
    validateMenus();
}

}  // namespace kalvor
