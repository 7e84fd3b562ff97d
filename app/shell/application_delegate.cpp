// The application delegate (see application_delegate.hpp).
#include "shell/application_delegate.hpp"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <filesystem>

#include "model/application_context.hpp"
#include "platform/gui/error_log_window.hpp"
#include "platform/gui/preferences.hpp"
#include "platform/gui/recent_files.hpp"
#include "platform/gui/settings_store.hpp"
#include "shell/about_window.hpp"
#include "shell/alerts.hpp"
#include "shell/document_file.hpp"
#include "shell/help_pages.hpp"
#include "shell/help_window.hpp"
#include "shell/manual_location.hpp"
#include "shell/output_window_link.hpp"
#include "shell/settings_window.hpp"
#include "shell/update_check.hpp"

namespace kalvor {

namespace {

// No update address is built in: the check says so until the user sets one.
constexpr const char* kDefaultUpdateAddress = "";

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Sends a message to the shared context, whose error sink the delegate's constructor points at the
// error log window.
void post(const std::string& message) { kq::ApplicationContext::sharedInstance().postErrorMessage(message); }

// Recent lists and run sources keep full paths, whatever directory we were started in.
std::string fullPath(const std::string& given) {
    // The error_code overload reports a failure in `error` instead of throwing. Normalising folds
    // dots by text alone: started in /work/a, "../b/x.kq" becomes "/work/b/x.kq".
    std::error_code error;
    return given.empty() ? given : std::filesystem::absolute(given, error).lexically_normal().string();
}

// The platform's key for a standard command; where the platform names none (as on a
// desktop without a theme), the one Linux applications use.
QKeySequence standardKey(QKeySequence::StandardKey key, const char* fallback) {
    // Qt lists the platform's main binding first, so front() is the one its users expect.
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    return bindings.isEmpty() ? QKeySequence(QString::fromLatin1(fallback)) : bindings.front();
}

// A menu bar of its own for a window that is not a main window, above its layout.
QMenuBar& addMenuBar(QWidget& window) {
    auto* bar = new QMenuBar(&window);  // the window owns it
    // The layout reserves room for the bar above its contents; in a window without a layout the
    // bar is only a child widget.
    if (QLayout* layout = window.layout()) layout->setMenuBar(bar);
    return *bar;
}

// The Edit menu's commands go to the text that has the keyboard focus (model source,
// output and listing views, a card's edit field, the error log); anything else ignores them.
void toFocusedText(const char* slot) {
    // The slot is found by name at run time, so the strings given in buildActions must match the
    // slot names of the text widgets exactly. The focus widget is null when another application
    // has the keyboard.
    if (QWidget* focused = QApplication::focusWidget())
        QMetaObject::invokeMethod(focused, slot, Qt::DirectConnection);
}

// Takes a closing document out of its owning list. A window that is not in the list is left alone.
template <typename T>
void dropWindow(std::vector<std::unique_ptr<T>>& list, T& window) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != &window) continue;
        // The window is still inside its own close event: delete it from the event loop.
        it->release()->deleteLater();
        // release() has left an empty pointer in this slot, so erasing it deletes nothing. The
        // loop must end here, since erase invalidates the iterator.
        list.erase(it);
        return;
    }
}

// The match is exact and case-sensitive: "dipole.kq" is a model, "dipole.KQ" is not, nor is a file
// named just ".kq", whose extension is empty.
bool isModelPath(const std::string& path) { return std::filesystem::path(path).extension() == ".kq"; }

}  // namespace

// Wires the application together in a fixed order: the error sink first, so that later messages
// reach the log, then the output, which the actions query, then the actions, which the menus look
// up by name. Settings and alerts are held for the delegate's whole life. A manual directory given
// in the setup is used as it stands; otherwise findManual searches from the engine directory.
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
    // An output passed in the setup stays the caller's. Only one made here is owned, and only that
    // one gets menus and shortcuts at the end of the constructor.
    if (output_ == nullptr) {
        ownOutput_ = std::make_unique<OutputWindowLink>(settings_, alerts_, setup.printTarget);
        output_ = ownOutput_.get();
    }
    dispatcher_.setOutput(output_);
    // These two members record the paths that are opened or saved. The menus get recent-file
    // objects of their own in installMenus.
    recentKQ_ = std::make_unique<platform::RecentKQ>(
        settings_, [this](const QString& p) { openKQModelAtPath(p.toStdString()); });
    recentHollerith_ = std::make_unique<platform::RecentHollerith>(
        settings_, [this](const QString& p) { openHollerithAtPath(p.toStdString()); });
    // The version must read as a plain decimal number: "3.0" gives 3.0, whereas text with a second
    // dot would give 0.
    updateCheck_ = std::make_unique<UpdateCheck>(alerts_, QStringLiteral(KALVOR_VERSION).toDouble());
    // Needs output_ to be set, because buildActions ends in validateMenus, which asks the output
    // whether it has a model.
    buildActions();

    splash_ = std::make_unique<AboutWindow>();
    // The callback passes a changed engine choice straight to the dispatcher, so no restart is
    // needed.
    prefs_ = std::make_unique<SettingsWindow>(settings_, [this] { changeEngineType(); });
    // The views read the pattern colours as they draw: a changed colour needs a redraw of
    // whatever shows one. The other settings the windows follow themselves.
    connect(&settings_, &platform::SettingsStore::changed, this, [](const QString& key) {
        if (!key.startsWith(QLatin1String("PatternColor"))) return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            window->update();
            // findChildren searches all levels, so views nested inside layouts and splitters are
            // asked to redraw too.
            for (QWidget* child : window->findChildren<QWidget*>()) child->update();
        }
    });
    if (ownOutput_) {
        installMenus(addMenuBar(ownOutput_->window()));
        track(ownOutput_->window());
    }
    installMenus(addMenuBar(*errorLog_));
    track(*errorLog_);
}

// Runs are stopped and waited for before any document is deleted. The sink and the failure report
// are cleared last, while the log window still exists, because the shared context and the settings
// are not owned here and could otherwise call into a deleted window.
ApplicationDelegate::~ApplicationDelegate() {
    for (auto& kq : kqFiles_) kq->stopAndWait();
    kqFiles_.clear();
    hollerithDecks_.clear();
    // Windows closed or quit from their own events went with deleteLater: go now, before
    // what they refer to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kq::ApplicationContext::sharedInstance().setErrorSink({});
    settings_.setWriteFailureReport({});
}

QWidget* ApplicationDelegate::splashWindow() const { return splash_.get(); }

// Makes a command once and files it under its visible name, which is also its lookup key; a second
// command of the same name would replace the first in the map. The delegate is the QAction's
// parent and so deletes it.
void ApplicationDelegate::addAction(const QString& name, const QKeySequence& keys, std::function<void()> fn) {
    auto* action = new QAction(name, this);
    if (!keys.isEmpty()) action->setShortcut(keys);
    // The wrapper drops the checked flag that triggered() carries, so that commands need no
    // parameter.
    connect(action, &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
    actions_[name] = action;
}

// Returns null for an unknown name. The callers here use the result unchecked, so the spelling,
// including the trailing dots, must match buildActions.
QAction* ApplicationDelegate::action(const QString& name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// Creates the full set of commands before any menu exists. Menus and windows then share these
// objects, so enabling or checking one shows everywhere at once.
void ApplicationDelegate::buildActions() {
    addAction("New", standardKey(QKeySequence::New, "Ctrl+N"), [this] { newKQModel(); });
    addAction("Open Model...", standardKey(QKeySequence::Open, "Ctrl+O"), [this] { openKQModel(); });
    addAction("Open Deck...", QKeySequence("Ctrl+Shift+O"), [this] { openHollerith(); });
    addAction("Open Previous Models", {}, [this] { openKQWindows(); });
    addAction("Save", standardKey(QKeySequence::Save, "Ctrl+S"), [this] { save(); });
    addAction("Save As...", QKeySequence("Ctrl+Shift+S"), [this] { saveAs(); });
    addAction("Write Deck...", QKeySequence("Ctrl+Shift+W"), [this] { saveHollerith(); });
    addAction("Open QIR-4 Listing...", {}, [this] { openQIR4output(); });
    addAction("Open QIR-2C Listing...", {}, [this] { openQIR2Coutput(); });
    addAction("Print...", standardKey(QKeySequence::Print, "Ctrl+P"), [this] { print(); });
    // Acts on whichever window is active, whether a document, the output or the log, and does
    // nothing when none is.
    addAction("Close Window", standardKey(QKeySequence::Close, "Ctrl+W"), [] {
        if (QWidget* window = QApplication::activeWindow()) window->close();
    });
    addAction("Quit", standardKey(QKeySequence::Quit, "Ctrl+Q"), [this] { quit(); });
    addAction("Undo", standardKey(QKeySequence::Undo, "Ctrl+Z"), [] { toFocusedText("undo"); });
    addAction("Redo", standardKey(QKeySequence::Redo, "Ctrl+Shift+Z"), [] { toFocusedText("redo"); });
    addAction("Cut", standardKey(QKeySequence::Cut, "Ctrl+X"), [] { toFocusedText("cut"); });
    addAction("Copy", standardKey(QKeySequence::Copy, "Ctrl+C"), [] { toFocusedText("copy"); });
    addAction("Paste", standardKey(QKeySequence::Paste, "Ctrl+V"), [] { toFocusedText("paste"); });
    addAction("Select All", standardKey(QKeySequence::SelectAll, "Ctrl+A"), [] { toFocusedText("selectAll"); });
    addAction("Run", QKeySequence("Ctrl+R"), [this] { executeKQ(); });
    addAction("Stop", QKeySequence("Ctrl+."), [this] { stopKQ(); });
    // The check mark itself is the setting: Qt toggles it when the command is triggered, and
    // animateProgress reads it back.
    addAction("Animate", {}, [this] { validateMenus(); });
    action("Animate")->setCheckable(true);
    action("Animate")->setChecked(true);
    addAction("Output Viewer", QKeySequence("Ctrl+Shift+R"), [this] { openOutputViewer(); });
    addAction("Minimize", QKeySequence("Ctrl+M"), [] {
        if (QWidget* window = QApplication::activeWindow()) window->showMinimized();
    });
    addAction("Remove Output", {}, [this] { removeOutput(); });
    // Qt has already toggled the clicked item by now, so choosing it a second time would clear it.
    // Setting both marks outright keeps them exclusive and leaves the chosen one on; setChecked
    // does not emit triggered(), so the two commands cannot set each other off.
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
    // Clears both marks, since no reference of either kind remains chosen.
    addAction("Remove Reference", {}, [this] {
        action("Use As Reference")->setChecked(false);
        action("Use Previous Run As Reference")->setChecked(false);
        output_->removeCurrentReference();
    });
    action("Use As Reference")->setCheckable(true);
    action("Use Previous Run As Reference")->setCheckable(true);
    addAction("Settings...", standardKey(QKeySequence::Preferences, "Ctrl+,"), [this] { showPrefs(); });
    addAction("Error Log", {}, [this] { showErrorLog(); });
    addAction("Check for Update...", {}, [this] { checkForUpdate(); });
    addAction("About Kalvor", {}, [this] { showAboutWindow(); });
    // Each help title becomes a command name too, so it must differ from the names above. The page
    // is copied into the lambda, which outlives the loop.
    for (const HelpLink& link : kHelpLinks) {
        const std::string page = link.page;
        addAction(link.title, {}, [this, page] { showHelpPage(page); });
    }
    // These groups are enabled together and must be filled before validateMenus runs, or its loops
    // would pass over them.
    modelActions_ = {action("Run"), action("Stop")};
    outputActions_ = {action("Use As Reference"), action("Use Previous Run As Reference"),
                      action("Remove Reference"), action("Remove Output")};
    validateMenus();
}

// Fills one bar and is called once for each window that has one. Submenus are made anew, while the
// commands come from the shared map.
void ApplicationDelegate::installMenus(QMenuBar& bar) {
    QMenu* file = bar.addMenu(tr("&File"));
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
    file->addAction(action("Open Previous Models"));
    file->addSeparator();
    for (const char* name : {"Close Window", "Save", "Save As...", "Write Deck..."}) file->addAction(action(name));
    file->addSeparator();
    for (const char* name : {"Open QIR-4 Listing...", "Open QIR-2C Listing..."}) file->addAction(action(name));
    file->addSeparator();
    file->addAction(action("Print..."));
    file->addSeparator();
    file->addAction(action("Quit"));
    QMenu* edit = bar.addMenu(tr("&Edit"));
    for (const char* name : {"Undo", "Redo"}) edit->addAction(action(name));
    edit->addSeparator();
    for (const char* name : {"Cut", "Copy", "Paste", "Select All"}) edit->addAction(action(name));
    edit->addSeparator();
    edit->addAction(action("Settings..."));
    QMenu* model = bar.addMenu(tr("&Model"));
    for (QAction* a : modelActions_) model->addAction(a);
    model->addSeparator();
    model->addAction(action("Animate"));
    QMenu* output = bar.addMenu(tr("&Output"));
    for (const char* name : {"Use As Reference", "Use Previous Run As Reference", "Remove Reference"})
        output->addAction(action(name));
    output->addSeparator();
    output->addAction(action("Remove Output"));
    QMenu* window = bar.addMenu(tr("&Window"));
    // Filled now so that the menu is not empty before its first opening, then refilled at each
    // opening to follow the documents that have come and gone.
    fillWindowMenu(*window);
    connect(window, &QMenu::aboutToShow, this, [this, window] { fillWindowMenu(*window); });
    QMenu* help = bar.addMenu(tr("&Help"));
    for (const HelpLink& link : kHelpLinks) help->addAction(action(link.title));
    help->addSeparator();
    for (const char* name : {"Check for Update...", "About Kalvor"}) help->addAction(action(name));
    // For the Window menu this connection comes after the refill, and Qt calls slots in the order
    // they were connected, so the items exist before they are validated.
    for (QMenu* menu : {file, edit, model, output, window, help})
        connect(menu, &QMenu::aboutToShow, this, [this] { validateMenus(); });
}

// Lists the fixed commands, then the open models, then the decks, with a check mark at the active
// window. The separator is added only when there is a document to follow it.
void ApplicationDelegate::fillWindowMenu(QMenu& menu) {
    menu.clear();  // deletes only the document items, which the menu owns
    menu.addAction(action("Minimize"));
    menu.addSeparator();
    menu.addAction(action("Output Viewer"));
    menu.addAction(action("Error Log"));
    std::vector<QWidget*> documents;
    for (const auto& kq : kqFiles_) documents.push_back(kq.get());
    for (const auto& deck : hollerithDecks_) documents.push_back(deck.get());
    if (!documents.empty()) menu.addSeparator();
    for (QWidget* document : documents) {
        QAction* item = menu.addAction(document->windowTitle());
        item->setCheckable(true);
        item->setChecked(document == QApplication::activeWindow());
        // An item stays in the menu until the next refill and may outlive its document. QPointer
        // turns null when the window is deleted, which the handler tests.
        const QPointer<QWidget> target(document);
        connect(item, &QAction::triggered, this, [target] {
            if (!target) return;
            // showNormal also brings back a minimised window; raising and activating then give it
            // the keyboard.
            target->showNormal();
            target->raise();
            target->activateWindow();
        });
    }
}

// Must run after buildActions, because it adds the commands present in the map at that moment.
void ApplicationDelegate::track(QWidget& window) {
    // Shortcuts work in every document window, not only in the one with the menu bar.
    for (const auto& [name, a] : actions_) window.addAction(a);
}

// Recomputes the enabled state from the mode, the current documents and the output; callers run it
// after changing any of these. Saving needs a current document of the selected kind: with a deck
// in front, a model still open behind it does not enable Run, but does enable Write Deck.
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

bool ApplicationDelegate::animateProgress() const { return action("Animate")->isChecked(); }

// Opens the files named at start-up, otherwise the first recent model, otherwise the About window.
// The engine is set first, so that it is in place for any document opened here.
void ApplicationDelegate::applicationDidFinishLaunching(const QStringList& paths) {
    dispatcher_.setEngineType(settings_.integerForKey(platform::settings_keys::kQIREngineIndex));
    bool opened = false;
    for (const QString& path : paths) {
        // False covers both a wrong extension and a failed read. Given "a.kq notes.txt", the model
        // opens, the second name gets a line on standard error, and the recent list is not
        // consulted.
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

// Accepts models only; a deck path returns false without being read.
bool ApplicationDelegate::applicationOpenFile(const std::string& path) {
    if (!isModelPath(path)) return false;
    return openKQModelAtPath(path) != nullptr;
}

// Opens a model and makes it the current document, or posts the reason and returns null, leaving
// the current document and mode as they were. The pointer returned is owned by kqFiles_ and is
// good only until the document closes or the application quits.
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
    installMenus(*document->menuBar());
    track(*document);
    // Taken before the move, which leaves `document` empty.
    KQ* kq = document.get();
    kqFiles_.push_back(std::move(document));
    currentKQ_ = kq;
    kq->becomeKeyWindow();
    // Recorded only after a successful read, so a path that failed is not added here.
    recentKQ_->touchedPath(qs(path));
    selectedMode_ = kModelMode;
    validateMenus();
    return kq;
}

// The deck counterpart of openKQModelAtPath, with the same order of steps. A deck has no menu bar
// to fill, so one is added to it here.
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
    // The deck is named after the file without its last extension: "/a/dipole.v2.txt" gives
    // "dipole.v2".
    deck->updateFromFile(*bytes, std::filesystem::path(path).stem().string());
    installMenus(addMenuBar(*deck));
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

// Makes an untitled model. Nothing is read and no recent entry is made, because there is no file
// until the first save.
KQ* ApplicationDelegate::newKQModel() {
    removeSplash();
    auto document = std::make_unique<KQ>(dispatcher_, *this, alerts_,
                                         kq::ApplicationContext::sharedInstance().takeDocumentNumber(), true);
    // With no file yet, the window title serves as the source path.
    document->controller()->setSourcePath(document->title());
    installMenus(*document->menuBar());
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
    // When no default directory is known the panel receives an empty string.
    const auto path =
        alerts_.openPanel("kq", kq::ApplicationContext::sharedInstance().defaultDirectory().value_or(""));
    if (!path) return;
    openKQModelAtPath(*path);
    selectedMode_ = kModelMode;
    validateMenus();
}

void ApplicationDelegate::openHollerith() {
    removeSplash();
    // No extension is asked for, so deck files of any name can be chosen.
    const auto path =
        alerts_.openPanel("", kq::ApplicationContext::sharedInstance().defaultDirectory().value_or(""));
    if (!path) return;
    openHollerithAtPath(*path);
    selectedMode_ = kDeckMode;
    validateMenus();
}

// Reopens every model in the recent list. The loop walks a local copy, so what each opening
// records in the settings does not disturb it.
void ApplicationDelegate::openKQWindows() {
    const QStringList recent = settings_.stringListForKey(platform::settings_keys::kRecentKQFiles);
    if (recent.isEmpty()) {
        showAboutWindow();
        return;
    }
    for (const QString& path : recent) openKQModelAtPath(path.toStdString());
}

// An untitled model passes true, just as Save As does; one with a file passes false. An empty
// result means that no path came back, and the recent list is then left alone.
std::optional<std::string> ApplicationDelegate::saveModel(KQ& document) {
    const auto path = document.save(document.untitled());
    if (path) recentKQ_->touchedPath(qs(*path));
    return path;
}

// The selected mode decides between the two current documents, since a model and a deck can both
// be open. When the mode has no document, nothing happens.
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

// Goes by the current model whatever the mode, which matches how validateMenus enables the
// command.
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

// Both listing commands end here; `external` is true for QIR-4 and false for QIR-2C, and tells the
// dispatcher which kind it gets.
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
    // A listing can give the output its first model, which the reference and remove commands
    // depend on.
    validateMenus();
}

void ApplicationDelegate::openQIR4output() { openListing(true); }

void ApplicationDelegate::openQIR2Coutput() { openListing(false); }

void ApplicationDelegate::changeEngineType() {
    dispatcher_.setEngineType(settings_.integerForKey(platform::settings_keys::kQIREngineIndex));
}

// The settings window is made once and kept, so it is reloaded before each showing.
void ApplicationDelegate::showPrefs() {
    prefs_->reload();
    prefs_->show();
    prefs_->raise();
    prefs_->activateWindow();
}

void ApplicationDelegate::showAboutWindow() { splash_->showCentred(); }

// Hidden rather than deleted, because the same window serves as the About window later.
void ApplicationDelegate::removeSplash() { splash_->hide(); }

void ApplicationDelegate::showErrorLog() {
    errorLog_->show();
    errorLog_->raise();
}

void ApplicationDelegate::checkForUpdate() {
    // The what's-new page lies beside the update file.
    const QString address = settings_.stringForKey(kUpdateCheckAddressKey).trimmed();
    // Resolving replaces the last part of the address's path: /kalvor/latest.txt leads to
    // /kalvor/whats-new.html on the same host.
    updateCheck_->checkForUpdate(address,
                                 QUrl(address).resolved(QUrl("whats-new.html")).toString().toStdString());
}

// Shows a manual page, or an alert when the manual or the page is missing. The help window is made
// at the first request and kept, so its menus are installed once.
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
                // A file link in the manual opens as a model when it ends in .kq, and as a deck
                // otherwise.
                if (std::filesystem::path(path).extension() == ".kq") {
                    openKQModelAtPath(path);
                } else {
                    openHollerithAtPath(path);
                }
            },
            [this](const std::string& url) { openURLDoc(url); });
        installMenus(addMenuBar(*help_));
        track(*help_);
    }
    // The page is loaded before the window is shown, so a missing page does not bring up an empty
    // window.
    if (!help_->showPage(page)) {
        alerts_.alert("The user manual has no page " + page, manual_->string(), {"OK"});
        return;
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void ApplicationDelegate::openURLDoc(const std::string& url) { alerts_.openURL(url); }

// Asks each model in turn and stops at the first refusal, so the models after it are not asked.
// Decks are not consulted.
bool ApplicationDelegate::applicationShouldTerminate() {
    for (const auto& kq : kqFiles_) {
        if (!kq->windowCanClose()) return false;
    }
    return true;
}

// Returns false, with every window left in place, when a model refuses. Runs are stopped only once
// all models have agreed.
bool ApplicationDelegate::quit() {
    if (!applicationShouldTerminate()) return false;
    for (auto& kq : kqFiles_) kq->stopAndWait();
    // Quit usually comes from a window's own menu or shortcut, which is still handling the
    // event: the windows are hidden now and deleted once that event has returned.
    const auto handOver = [](auto& list) {
        for (auto& window : list) {
            window->hide();
            // The list gives up ownership here, so the later clear() drops empty pointers and the
            // event loop does the deleting.
            window.release()->deleteLater();
        }
        list.clear();
    };
    handOver(kqFiles_);
    handOver(hollerithDecks_);
    // The documents are on their way out, so neither pointer may be used again.
    currentKQ_ = nullptr;
    currentHollerith_ = nullptr;
    // Hides what remains, such as the log, settings and help windows, which the delegate still
    // owns and deletes with itself.
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    // Leave every event loop now (the models have been asked, nothing may ask again); with
    // no loop running there is nothing to leave, and exit() would end the next one at once.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    return true;
}

void ApplicationDelegate::removeOutput() {
    output_->removeSelectedContext();
    validateMenus();
}

// Called when a model window comes to the front; from then on the model commands and Save act on
// it.
void ApplicationDelegate::kqBecameKey(KQ& document) {
    currentKQ_ = &document;
    selectedMode_ = kModelMode;
    validateMenus();
}

void ApplicationDelegate::kqClosing(KQ& document) {
    // Unlike a window left behind, a deleted one must not stay current.
    if (currentKQ_ == &document) currentKQ_ = nullptr;
    // The list entry is gone after this call, but `document` itself lives until the event loop
    // deletes it.
    dropWindow(kqFiles_, document);
    validateMenus();
}

// Switches saving to the deck but keeps currentKQ_, so Write Deck still has its model.
void ApplicationDelegate::hollerithBecameKey(Hollerith& deck) {
    currentHollerith_ = &deck;
    selectedMode_ = kDeckMode;
    validateMenus();
}

void ApplicationDelegate::hollerithClosing(Hollerith& deck) {
    // Only the current deck is forgotten; closing another one leaves the current choice alone. No
    // other open deck is picked in its place, so saving stays disabled until a document comes to
    // the front.
    if (currentHollerith_ == &deck) currentHollerith_ = nullptr;
    dropWindow(hollerithDecks_, deck);
    validateMenus();
}

}  // namespace kalvor
