// The model document window (see model_document.hpp).
#include "shell/model_document.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "model/application_context.hpp"
#include "shell/alerts.hpp"
#include "shell/document_file.hpp"
#include "shell/engine_dispatcher.hpp"

namespace kalvor {

namespace {

constexpr int kBaseX = 120;
constexpr int kBaseY = 80;
constexpr int kListingPrefix = 7;  // " %04ld  " and " >>>>  "

void post(const std::string& message) { kq::ApplicationContext::sharedInstance().postErrorMessage(message); }

// The size is passed explicitly, so text containing a null character is not cut short there.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QFont fixedFont(int points) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(points);
    return font;
}

}  // namespace

std::optional<std::string> readModelText(const std::string& path, std::string& problem) {
    const std::optional<std::string> bytes = readDocumentFile(path, kMaxDocumentBytes, problem);
    if (!bytes) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())));
    // Malformed bytes would be decoded to replacement characters, and a later save would write
    // those over the original text; the file is refused instead.
    if (decoder.hasError()) {
        problem = "The KQ model " + path + " is not UTF-8 text; it was not loaded.";
        return std::nullopt;
    }
    return text.toStdString();
}

KQ::KQ(EngineDispatcher& dispatcher, ModelOwner& owner, Alerts& alerts, std::int64_t documentNumber,
       bool untitled)
    : owner_(owner),
      alerts_(alerts),
      controller_(std::make_shared<KQBase>(dispatcher, documentNumber)),
      untitled_(untitled) {
    auto* central = new QWidget(this);  // Qt parents own the widgets
    auto* layout = new QVBoxLayout(central);
    auto* buttons = new QHBoxLayout;
    runButton_ = new QPushButton(tr("Run"), central);
    stopButton_ = new QPushButton(tr("Stop"), central);
    progressIndicator_ = new QProgressBar(central);
    progressIndicator_->setRange(0, 1);
    progressIndicator_->setTextVisible(false);
    progressIndicator_->setMaximumWidth(120);
    buttons->addWidget(runButton_);
    buttons->addWidget(stopButton_);
    buttons->addStretch();
    buttons->addWidget(progressIndicator_);
    layout->addLayout(buttons);
    tabs_ = new QTabWidget(central);
    textView_ = new QPlainTextEdit(tabs_);
    outputView_ = new QPlainTextEdit(tabs_);
    outputView_->setReadOnly(true);
    outputView_->setFont(fixedFont(12));
    listView_ = new QTextEdit(tabs_);
    listView_->setReadOnly(true);
    listView_->setAcceptRichText(false);
    cardsTable_ = new QListWidget(tabs_);
    cardsTable_->setFont(fixedFont(12));
    tabs_->addTab(textView_, tr("Model"));
    tabs_->addTab(outputView_, tr("Output"));
    tabs_->addTab(listView_, tr("Listing"));
    tabs_->addTab(cardsTable_, tr("Cards"));
    layout->addWidget(tabs_);
    setCentralWidget(central);
    resize(720, 640);

    const std::int64_t n = documentNumber;
    // Windows are cascaded by document number: number 1 opens at (120, 80), number 3 at (160,
    // 124).
    move(kBaseX + static_cast<int>(20 * n - 20), kBaseY + static_cast<int>(22 * n - 22));
    setTitle("Untitled KQ Model-" + std::to_string(n));
    stopButton_->hide();
    setTextFont();
    connect(runButton_, &QPushButton::clicked, this, [this] { run(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { stop(); });
    // Setting the text from code emits this signal as well, so loadText() raises loading_ to keep
    // a freshly loaded model from counting as changed.
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_) return;
        dirty_ = true;
    });
    // The hooks are attached last because the callbacks use the widgets built above.
    controller_->attachHooks(this);
}

// The run has to be over before the hooks are detached and the widgets go, since it reports
// through them.
KQ::~KQ() {
    stopAndWait();
    controller_->detachHooks();
}

std::string KQ::title() const { return windowTitle().toStdString(); }
void KQ::setTitle(const std::string& title) { setWindowTitle(qs(title)); }
std::string KQ::text() const { return textView_->toPlainText().toStdString(); }
// Unlike loadText(), this leaves loading_ down, so a changed text is marked as unsaved.
void KQ::setText(const std::string& text) { textView_->setPlainText(qs(text)); }

void KQ::setTextFont() { textView_->setFont(fixedFont(13)); }

void KQ::run() {
    if (dirty_) owner_.saveModel(*this);  // a cancelled panel still runs
    // A successful tryBeginRun() claims the document until finishRun(); a second request is turned
    // away here, before the button or the thread is touched.
    if (!controller_->tryBeginRun()) {
        alerts_.alert("KQ is already busy.", "The previous run has not yet finished.", {"OK"});
        return;
    }
    runButton_->setEnabled(false);
    // A thread whose run has ended stays joinable until it is joined, and that must happen before
    // thread_ is started again.
    if (thread_.joinable()) thread_.join();
    // The thread gets its own share of the controller instead of a pointer to the window, so the
    // controller lives at least as long as the function running on it.
    const std::shared_ptr<KQBase> controller = controller_;
    if (!thread_.start([controller] { controller->runInSeparateThread(); })) {
        // No run will come to release the claim or call runFinished(), so both the claim and the
        // button are restored here.
        controller_->finishRun();
        runButton_->setEnabled(true);
        post("The run thread of " + title() + " could not be started.");
    }
    owner_.stateChanged();
}

void KQ::stopAndWait() {
    if (controller_->running()) controller_->stop();
    // Short event loops of about 10 ms are used instead of a blocking wait, so events posted to
    // this thread by the run are still delivered. Other slots can therefore run during the wait.
    while (controller_->running()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // running() can turn false shortly before the thread function returns; the join covers that
    // gap.
    if (thread_.joinable()) thread_.join();
}

bool KQ::updateFromPath(const std::string& path) {
    std::string problem;
    // The text is read and checked in full before the editor is touched, so a failure leaves the
    // document as it was.
    const std::optional<std::string> text = readModelText(path, problem);
    if (!text) {
        post(problem);
        return false;
    }
    loadText(path, *text);
    return true;
}

// Sets the title from the file name without its extension ("/models/dipole.kq" gives "dipole") and
// replaces the text as unchanged content. The controller's source path is not set here.
void KQ::loadText(const std::string& path, const std::string& text) {
    setTitle(std::filesystem::path(path).stem().string());
    setTextFont();
    loading_ = true;
    textView_->setPlainText(qs(text));
    loading_ = false;
    dirty_ = false;
}

std::optional<std::string> KQ::save(bool ask) {
    const std::string source = controller_->sourcePath();
    std::optional<std::string> path;
    // The known path is reused unless the caller asks for the panel; a document without a source
    // path gets the panel either way.
    if (!ask && !source.empty()) {
        path = source;
    } else {
        // The panel starts in the source file's directory. With no source path this is empty, and
        // the default directory is used, or an empty string if there is none.
        const std::filesystem::path dir = std::filesystem::path(source).parent_path();
        const std::string start =
            !dir.empty() ? dir.string()
                         : kq::ApplicationContext::sharedInstance().defaultDirectory().value_or("");
        path = alerts_.savePanel("Save KQ model", "kq", start);
    }
    if (!path) return std::nullopt;
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed save
    // leaves the existing file intact.
    QSaveFile file(qs(*path));
    const QByteArray bytes = textView_->toPlainText().toUtf8();
    // The order matters: the file is opened, the byte count must match to catch a short write, and
    // just then is the result committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        post("The KQ model could not be saved to " + *path + ": " + file.errorString().toStdString());
        return std::nullopt;
    }
    const std::filesystem::path saved(*path);
    // Title, source path and flags change after the commit, so a cancelled or failed save leaves
    // the document unsaved under its old name.
    setTitle(saved.stem().string());
    kq::ApplicationContext::sharedInstance().setDefaultDirectory(saved.parent_path().string());
    controller_->setSourcePath(*path);
    untitled_ = false;
    dirty_ = false;
    return path;
}

void KQ::saveToHollerith() {
    const auto path =
        alerts_.savePanel("Save QIR-2 Hollerith Deck", "deck",
                          kq::ApplicationContext::sharedInstance().defaultDirectory().value_or(""));
    if (!path) return;
    // The workflow runs here on the main thread; a run of this document must not be under way.
    if (!controller_->tryBeginRun()) {
        alerts_.alert("KQ is already busy.", "The previous run has not yet finished.", {"OK"});
        return;
    }
    controller_->clearHollerithArray();
    const int result = controller_->runWorkFlowCompile(true, true, false, false, text());
    // The claim is released before the result is looked at, so a failed compile doesn't leave the
    // document busy.
    controller_->finishRun();
    reloadCards();
    // The Cards tab shows what the compile left in either case, but the deck file is written for a
    // result of 0 alone.
    if (result == 0) controller_->outputHollerithToFile(*path);
}

bool KQ::windowCanClose() {
    raise();
    if (!dirty_) return true;
    // The answer is read as the position in the button list: 0 is Save, 2 is Cancel, and 1, Close,
    // falls through with the changes dropped.
    const int choice =
        alerts_.alert("The KQ model " + title() + " has unsaved changes.", "", {"Save", "Close", "Cancel"});
    if (choice == 2) return false;
    if (choice == 0) owner_.saveModel(*this);
    return true;
}

void KQ::becomeKeyWindow() {
    show();
    raise();
    activateWindow();
}

void KQ::closeEvent(QCloseEvent* event) {
    if (!windowCanClose()) {
        event->ignore();
        return;
    }
    // The run is stopped once the user has agreed to close, so Cancel leaves it going. The owner
    // is told last, and nothing of the window is used after that call.
    stopAndWait();
    event->accept();
    owner_.kqClosing(*this);
}

void KQ::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event comes for gaining and for losing activation; isActiveWindow() lets just the gain
    // through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) owner_.kqBecameKey(*this);
}

void KQ::reloadCards() {
    cardsTable_->clear();
    for (const std::string& card : controller_->hollerithArray()) cardsTable_->addItem(qs(card));
}

void KQ::outputListing(const SourceListing& listing) {
    listView_->setFont(fixedFont(12));
    listView_->setPlainText(qs(listing.text));
    // Every listed line starts with a number (" 0012  ") or an error mark (" >>>>  ") of
    // the same width: a line wrapped by the view goes on to the right of that column.
    const qreal column = QFontMetricsF(listView_->font()).horizontalAdvance(QString(kListingPrefix, QLatin1Char('0')));
    QTextBlockFormat hanging;
    // The margin moves the whole block right and the negative indent pulls its first line back:
    // with digits 9 pixels wide the column is 63, so the first line starts at 0 and wrapped ones
    // at 63.
    hanging.setLeftMargin(column);
    hanging.setTextIndent(-column);
    QTextCursor all(listView_->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(hanging);
    // Offsets are bytes of the UTF-8 text; the editor counts characters.
    const auto at = [&](std::size_t offset) {
        // The prefix is converted and its characters counted: in "é1" the offset 3 becomes
        // position 2, because "é" takes two bytes. An offset past the end gives the length of the
        // text.
        return static_cast<int>(qs(listing.text.substr(0, offset)).size());
    };
    QTextCursor cursor = listView_->textCursor();
    // The end of the range is scrolled into view first and the start second, so the start is sure
    // to be visible when the range is taller than the view.
    cursor.setPosition(at(listing.scrollEnd));
    listView_->setTextCursor(cursor);
    listView_->ensureCursorVisible();
    cursor.setPosition(at(listing.scrollStart));
    listView_->setTextCursor(cursor);
    listView_->ensureCursorVisible();
    reloadCards();
}

void KQ::makeListingViewVisible() { tabs_->setCurrentIndex(kListingTab); }

void KQ::setProgress(bool running) {
    // A range of 0 to 0 is the moving busy bar; still, a run shows as a full bar.
    const bool moving = running && owner_.animateProgress();
    // Idle gives range 0 to 1 with value 0, an empty bar; a run without animation gives the same
    // range with value 1.
    progressIndicator_->setRange(0, moving ? 0 : 1);
    progressIndicator_->setValue(running && !moving ? 1 : 0);
}

void KQ::displayStop(bool shown) {
    stopButton_->setVisible(shown);
    // repaint() draws at once, without waiting for the event loop, which can't turn while a
    // compile occupies the main thread as in saveToHollerith().
    stopButton_->repaint();
}

void KQ::appendToOutputView(const std::string& text) {
    // insertPlainText() writes at the cursor and replaces a selection, so the cursor is first
    // moved to the end in case the user has clicked in the output.
    outputView_->moveCursor(QTextCursor::End);
    outputView_->insertPlainText(qs(text));
}

// The run is given the editor's current text, unsaved edits included, not the saved file.
std::string KQ::listingInput() { return text(); }

// Completes what run() began by enabling its button again. The thread is not joined here; the next
// run() or stopAndWait() does that.
void KQ::runFinished() {
    reloadCards();
    becomeKeyWindow();
    runButton_->setEnabled(true);
    owner_.stateChanged();
}

}  // namespace kalvor
