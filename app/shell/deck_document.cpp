// The card-deck editor (see deck_document.hpp).
#include "shell/deck_document.hpp"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "model/application_context.hpp"
#include "model/model_system.hpp"
#include "shell/alerts.hpp"
#include "shell/engine_dispatcher.hpp"
#include "shell/external_engine.hpp"
#include "shell/listing_errors.hpp"

namespace kalvor {

namespace {

// Edits a deck of punched cards in a window and runs it through the engine. The cards_ vector
// holds the deck, and the table is a copy that reloadTable rebuilds from it after changes to the
// cards. A click on a card image loads it into the edit field, and endCardEdit stores the text
// back; notes are typed in the table itself. Saving and running both write cards_ out through
// writeDeckToPath, and a run then reads the engine's listing before it asks the dispatcher to
// display the output.
enum Column { kIndex = 0, kCard = 1, kIgnore = 2, kNote = 3 };
// Sets only the width of the edit field and the card column; longer text is not cut here. The
// scale has its own 80 in paintEvent, so the two must change together.
constexpr int kCardColumns = 80;

void post(const std::string& message) { kq::ApplicationContext::sharedInstance().postErrorMessage(message); }

}  // namespace

ColumnScale::ColumnScale(QWidget* parent) : QWidget(parent) { setFixedHeight(14); }

void ColumnScale::setGrid(float spacing) {
    grid_ = spacing;
    update();
}

// Rounds the tick to a whole pixel and adds a half, which puts the line on a pixel centre. With a
// spacing of 7.2, tick 3 lies at 4 + 21.6 = 25.6, rounds to 26 and is drawn at 26.5. The product
// is taken afresh for each tick, so rounding does not add up along the scale.
double ColumnScale::tickX(int i, float spacing) {
    const double e = 4.0 + static_cast<double>(i) * spacing;
    return std::floor(e + 0.5) + 0.5;
}

// A fraction of the widget's height: at 14 pixels, column 10 gets 9.8, column 5 gets 6.3 and
// column 3 gets 3.5. Only 5 and 15 get the middle height; 25, 35 and so on are drawn short.
double ColumnScale::tickHeight(int i) {
    if (i % 10 == 0) return 0.7;
    if (i == 5 || i == 15) return 0.45;
    return 0.25;
}

void ColumnScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 0.5));
    const double h = height();
    // Has 81 ticks, because 80 columns need a closing edge as well.
    for (int i = 0; i <= 80; ++i) {
        const double x = tickX(i, grid_);
        painter.drawLine(QPointF(x, h), QPointF(x, h - tickHeight(i) * h));  // y up from the bottom
    }
}

OutputControl::OutputControl(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Run options"));
    auto* layout = new QVBoxLayout(this);
    // Radio buttons with the same parent exclude each other, so the state of quad_ alone tells
    // which precision is chosen.
    auto* normal = new QRadioButton(tr("Double precision"), this);
    quad_ = new QRadioButton(tr("Quad precision"), this);
    normal->setChecked(true);
    auto* close = new QPushButton(tr("OK"), this);
    layout->addWidget(normal);
    layout->addWidget(quad_);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

bool OutputControl::isQuadPrecision() const { return quad_->isChecked(); }
void OutputControl::setQuadPrecision(bool quad) {
    if (quad) quad_->setChecked(true);
}

Hollerith::Hollerith(EngineDispatcher& dispatcher, HollerithOwner& owner, Alerts& alerts,
                     std::int64_t documentNumber)
    : QWidget(nullptr, Qt::Window),
      dispatcher_(dispatcher),
      owner_(owner),
      alerts_(alerts),
      documentNumber_(documentNumber) {
    auto* layout = new QVBoxLayout(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics metrics(fixed);
    // A whole card: 80 columns and a little room, in the fixed-pitch font.
    const int cardWidth = metrics.horizontalAdvance(QString(kCardColumns, QLatin1Char('M'))) + 24;
    // Has no layout, so that selecting() can move the label freely along it. For the same reason
    // its height must be fixed by hand below.
    positionRow_ = new QWidget(this);
    positionText_ = new QLabel(positionRow_);
    positionText_->setFont(fixed);
    positionRow_->setFixedHeight(positionText_->sizeHint().height());
    scale_ = new ColumnScale(this);
    editField_ = new EditField(this);
    editField_->setFont(fixed);
    // An enabled field means that a card edit is in progress; endCardEdit relies on this.
    editField_->setEnabled(false);
    editField_->setMinimumWidth(cardWidth);
    // The fractional width matters: an error of 0.4 pixel per character would put the last tick 32
    // pixels off.
    scale_->setGrid(static_cast<float>(QFontMetricsF(fixed).horizontalAdvance(QChar('0'))));
    table_ = new QTableWidget(0, 4, this);
    table_->setHorizontalHeaderLabels({tr("#"), tr("Card"), tr("Ignore"), tr("Note")});
    table_->verticalHeader()->hide();  // the first column numbers the cards
    table_->setFont(fixed);
    table_->setTextElideMode(Qt::ElideNone);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(kIndex, metrics.horizontalAdvance(QStringLiteral("00000")) + 12);
    table_->setColumnWidth(kCard, cardWidth);
    table_->setColumnWidth(kIgnore, metrics.horizontalAdvance(QStringLiteral("Ignore")) + 16);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add Card"), this);
    auto* remove = new QPushButton(tr("Remove Card"), this);
    auto* options = new QPushButton(tr("Options..."), this);
    auto* run = new QPushButton(tr("Run"), this);
    for (QPushButton* b : {add, remove, options, run}) buttons->addWidget(b);
    layout->addWidget(positionRow_);
    layout->addWidget(scale_);
    layout->addWidget(editField_);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    outputControl_ = new OutputControl(this);
    resize(table_->columnWidth(kIndex) + cardWidth + table_->columnWidth(kIgnore) + 200, 600);

    connect(add, &QPushButton::clicked, this, [this] { addHollerithCard(); });
    connect(remove, &QPushButton::clicked, this, [this] { removeHollerithCard(); });
    connect(options, &QPushButton::clicked, this, [this] { outputControl_->open(); });
    connect(run, &QPushButton::clicked, this, [this] { runButtonPushed(); });
    connect(table_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { cellChosen(row, column); });
    connect(table_, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // Refilling the table emits cellChanged too, and filling_ keeps those signals out. What
        // passes is an edit of a note, the one column the user can type in.
        if (filling_ || column != kNote || row < 0 || row >= static_cast<int>(cards_.size())) return;
        cards_[static_cast<std::size_t>(row)].note = table_->item(row, column)->text().toStdString();
    });
    // Emitted on Return and when the field loses the focus, so clicking elsewhere keeps the typed
    // text.
    connect(editField_, &QLineEdit::editingFinished, this, [this] { endCardEdit(); });
    connect(editField_, &QLineEdit::cursorPositionChanged, this, [this](int, int column) { selecting(column); });
}

Hollerith::~Hollerith() {
    // Going, the window closes and its edit field loses the focus, which would end a card
    // edit on cards that are already gone: the fields stop talking to us first.
    disconnect(editField_, nullptr, this, nullptr);
    disconnect(table_, nullptr, this, nullptr);
}

// Row n always shows cards_[n], numbered n + 1. The table takes ownership of the new items and
// deletes those they replace, so no item pointer may be kept across a call.
void Hollerith::reloadTable() {
    filling_ = true;
    table_->setRowCount(static_cast<int>(cards_.size()));
    for (int row = 0; row < static_cast<int>(cards_.size()); ++row) {
        const HollerithCard& card = cards_[static_cast<std::size_t>(row)];
        const QString texts[] = {QString::number(row + 1), QString::fromStdString(card.image),
                                 card.ignoreField(), QString::fromStdString(card.note)};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column != kNote) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table_->setItem(row, column, item);
        }
    }
    filling_ = false;
}

void Hollerith::updateFromFile(const std::string& bytes, const std::string& name) {
    setWindowTitle(QString::fromStdString(name));
    cards_ = readDeckCards(bytes);
    reloadTable();
    if (!cards_.empty()) {
        // Makes the first card current, so Add Card inserts after it and Remove Card has a target.
        table_->selectRow(0);
        table_->scrollToTop();
    }
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
// short write leaves an existing deck as it was. Failures are posted here; callers need only give
// up on false.
bool Hollerith::writeDeckToPath(const std::string& path) {
    QSaveFile file(QString::fromStdString(path));
    const std::string text = writeDeckText(cards_);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        post("The card deck could not be written to " + path + ": " + file.errorString().toStdString());
        return false;
    }
    return true;
}

// Returns nullopt when a write fails. A cancelled panel returns the path the deck already had, if
// any, so a value alone does not prove that something was written.
std::optional<std::string> Hollerith::save(bool ask) {
    // A deck without a path goes on to the panel even when `ask` is false.
    if (!ask && sourcePath_) return writeDeckToPath(*sourcePath_) ? sourcePath_ : std::nullopt;
    const std::string dir = sourcePath_
                                ? std::filesystem::path(*sourcePath_).parent_path().string()
                                : kq::ApplicationContext::sharedInstance().defaultDirectory().value_or("");
    const auto path = alerts_.savePanel("Save QIR-2 Hollerith Deck", "deck", dir);
    if (!path) return sourcePath_;
    if (!writeDeckToPath(*path)) return std::nullopt;
    // Set only after the write has succeeded, so a failed save under a new name keeps the old
    // path.
    sourcePath_ = path;
    return sourcePath_;
}

// Returns nullopt if the engine was never started, otherwise its status, zero or not. The cards
// are written to the run directory rather than to the source file, so unsaved changes take part in
// the run.
std::optional<std::int64_t> Hollerith::runButtonPushed() {
    const auto& runs = dispatcher_.runDirectory();
    if (!runs) {
        post("There is no run directory for the card deck.");
        return std::nullopt;
    }
    const std::string deck = runs->deckPath(documentNumber_);
    const std::string listing = runs->listingPath(documentNumber_);
    if (!writeDeckToPath(deck)) return std::nullopt;
    // A deck that was never saved is identified by its window title.
    const std::string source = sourcePath_.value_or(windowTitle().toStdString());
    const std::int64_t engine = kq::ApplicationContext::sharedInstance().engine();
    const EngineRun run = dispatcher_.runQIREngine(deck, listing, source, outputControl_->isQuadPrecision(),
                                                   engine, documentNumber_, nullptr);
    // The errors found in the listing are added to the message, except for kEngineMissing, where
    // no engine ran to write one.
    if (run.status != 0) {
        post("The QIR engine returned an error with code = " + std::to_string(run.status) +
             ". Possible errors are wire elements that touches z=0 or a geometry element that has been "
             "reflected upon itself." +
             (run.status == kEngineMissing ? std::string() : listingErrorText(readListingErrors(listing))));
        return run.status;
    }
    // Status zero does not yet mean there is something to show: the listing decides. A message and
    // a result can both be present, so the message is posted before the result is tested.
    const CleanRunReport report = reportCleanRun(listing, engine == kq::ApplicationContext::kExternalEngine);
    if (!report.message.empty()) post(report.message);
    if (!report.hasResult) return run.status;
    // With no current system, or one of another type, the cast gives null and the plot rotation
    // falls back to 0.
    const auto system = std::dynamic_pointer_cast<kq::KQModelSystem>(
        kq::ApplicationContext::sharedInstance().currentKQSystem());
    dispatcher_.displayQIROutput(source, deck, listing, source, {}, true,
                                 system ? system->azimuthPlotRotation() : 0.0f,
                                 kq::ApplicationContext::sharedInstance().engine());
    return run.status;
}

void Hollerith::addHollerithCard() {
    const int selected = table_->currentRow();
    // The new card goes below the current one, or to the top when no row is current (-1). With row
    // 1 current in a deck of three, `at` is 2 and the old third card moves to row 3.
    const std::size_t at = selected < 0 ? 0 : static_cast<std::size_t>(selected) + 1;
    cards_.insert(cards_.begin() + static_cast<std::ptrdiff_t>(std::min(at, cards_.size())), HollerithCard{});
    reloadTable();
    // The insertion has left at least one card, so size() - 1 cannot wrap around.
    const int row = static_cast<int>(std::min(at, cards_.size() - 1));
    table_->selectRow(row);
    table_->scrollToItem(table_->item(row, kCard));
    selectedRow_ = row;
    editField_->setEnabled(true);
    editField_->clear();
    editField_->setFocus();
    // Called directly because clearing a field that is already empty moves no cursor and sends no
    // signal.
    selecting(0);
}

void Hollerith::removeHollerithCard() {
    const int selected = table_->currentRow();
    // The current row is -1 when no cell is current.
    if (selected < 0 || selected >= static_cast<int>(cards_.size())) return;
    cards_.erase(cards_.begin() + selected);
    reloadTable();
}

// The number column is ignored. A click on a note only records the row, since the table edits
// notes in place.
void Hollerith::cellChosen(int row, int column) {
    if (row < 0 || row >= static_cast<int>(cards_.size()) || column == kIndex) return;
    selectedRow_ = row;
    HollerithCard& card = cards_[static_cast<std::size_t>(row)];
    if (column == kCard) {
        // Must come before setFocus, as a disabled widget cannot take the focus.
        editField_->setEnabled(true);
        editField_->setText(QString::fromStdString(card.image));
        editField_->setFocus();
        selecting(editField_->cursorPosition());
    } else if (column == kIgnore) {
        // Each click toggles the mark.
        card.setIgnore(card.ignore ? "" : "*");
        reloadTable();
    }
}

// Takes the same path as a click on the card followed by typing and Return. The row must exist,
// because cellChosen silently ignores others.
void Hollerith::setCardText(int row, const std::string& text) {
    cellChosen(row, kCard);
    editField_->setText(QString::fromStdString(text));
    endCardEdit();
}

void Hollerith::selecting(int column) {
    // Cursor positions count from 0 and card columns from 1: a cursor after 12 characters shows
    // 13, the column typed next.
    const QString number = QString::number(column + 1);
    // A label that is not visible is placed again even if its number is unchanged.
    if (positionText_->text() == number && positionText_->isVisible()) return;
    positionText_->setText(number);
    // No layout sizes the label, so it must grow by itself, for instance from 9 to 10.
    positionText_->adjustSize();
    // Over the cursor: the field's cursor position, taken into the row's coordinates.
    const int x = editField_->mapTo(this, QPoint(editField_->cursorX(), 0)).x() - positionRow_->x();
    positionText_->move(std::max(0, x - 1), 0);
    positionText_->show();
}

void Hollerith::endCardEdit() {
    // Ending an edit can make the field lose the focus and emit editingFinished again; that second
    // call stops here, before the emptied field could overwrite a card.
    if (!editField_->isEnabled()) return;
    // A card removed while it was edited leaves the edit nowhere to go: it is dropped.
    if (selectedRow_ >= 0 && selectedRow_ < static_cast<int>(cards_.size()))
        cards_[static_cast<std::size_t>(selectedRow_)].image = editField_->text().toStdString();
    selectedRow_ = 0;
    // Comes after the text has been stored, and before the label is cleared: emptying the field
    // moves the cursor to 0, which makes selecting() write a 1 into the label.
    editField_->clear();
    editField_->setEnabled(false);
    positionText_->clear();
    reloadTable();
}

void Hollerith::becomeKeyWindow() {
    show();
    raise();
    activateWindow();
}

void Hollerith::closeEvent(QCloseEvent* event) {
    event->accept();
    // Stays last, because the owner disposes of closed windows.
    owner_.hollerithClosing(*this);
}

void Hollerith::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event arrives on losing activation as well as on gaining it; only the gain is reported.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) owner_.hollerithBecameKey(*this);
}

}  // namespace kalvor
