// The output window's widgets and their wiring to the controller (see output_window_qt.hpp).
#include "views/output_window_qt.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "platform/gui/page_targets.hpp"
#include "platform/gui/preferences.hpp"
#include "platform/gui/print_container.hpp"
#include "platform/gui/settings_store.hpp"
#include "platform/local_time.hpp"
#include "platform/print_choices.hpp"
#include "views/print_pages_qt.hpp"
#include "views/tab_print_pages.hpp"

namespace kalvor {

namespace {

constexpr float kPrintMargin = 35;  // points, all four sides

// The shared print settings of the window: every job gets margins of its own on its page.
class MarginTarget : public platform::PrintTarget {
public:
    // Keeps a reference to the wrapped target, so that target must outlive this object; printTab
    // builds the wrapper as a local around the service's target.
    MarginTarget(platform::PrintTarget& target, QMarginsF margins) : target_(target), margins_(margins) {}
    // The device exists only once the wrapped target has opened it, so the margins are applied
    // here, after opening and before the caller draws. A null device is passed on untouched and is
    // not counted as an opened job.
    QPagedPaintDevice* open(const QString& jobName) override {
        QPagedPaintDevice* device = target_.open(jobName);
        if (device != nullptr) {
            ++jobsOpened_;
            device->setPageMargins(margins_, QPageLayout::Point);
        }
        return device;
    }
    double deviceUnitsPerPoint() const override { return target_.deviceUnitsPerPoint(); }
    void finish() override { target_.finish(); }

private:
    platform::PrintTarget& target_;
    QMarginsF margins_;
};

// The card deck prints as the line printer prints a listing: its text is the numbered cards.
class CardDeckChoices : public platform::PrintChoicesOf<Output> {
public:
    CardDeckChoices(const Output& output, std::string cards)
        : platform::PrintChoicesOf<Output>(output), cards_(std::move(cards)) {}
    // Replaces just the listing text; the other choices still come from the controller through the
    // base class.
    std::string savedListing() const override { return cards_; }

private:
    std::string cards_;
};

// The length is passed explicitly, so text with an embedded zero byte is converted whole.
QString qt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

std::int64_t StoreSettings::integerForKey(std::string_view key) const {
    // A string_view need not end in a zero byte, so its size must go along with its pointer.
    return store_.integerForKey(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

double StoreSettings::doubleForKey(std::string_view key) const {
    return store_.doubleForKey(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

OutputWindow::OutputWindow(platform::SettingsStore& store, CurrentColorTables colors,
                           OutputWindowServices services, QWidget* parent)
    : QWidget(parent),
      store_(store),
      settings_(store),
      services_(std::move(services)),
      output_(*this, settings_),
      smithTab_([this] {
          // The beep service is optional; calling an empty function object would throw, hence the
          // test.
          if (services_.beep) services_.beep();
      }),
      scalarTab_([this] {
          if (services_.beep) services_.beep();
      }),
      geometryView_(colors),
      geometryWidget_(geometryView_, &geometryPage_),
      currentsMenu_(&geometryPage_),
      azimuthField_(&geometryPage_),
      elevationField_(&geometryPage_),
      zoomSlider_(Qt::Horizontal, &geometryPage_),
      recenter_(QStringLiteral("Re-centre"), &geometryPage_),
      wireCurrentPanel_(wireCurrent_, this),
      summaryAzimuth_({0, 0, 300, 300}, false),
      summaryElevation_({0, 0, 300, 300}, true),
      summaryAzimuthPlot_([this](platform::PDFConsumer& g, const ViewRect& r) { summaryAzimuth_.draw(g, r, true, {}); },
                          {}, &summaryPage_),
      summaryElevationPlot_(
          [this](platform::PDFConsumer& g, const ViewRect& r) { summaryElevation_.draw(g, r, true, {}); }, {},
          &summaryPage_),
      summaryText_(&summaryPage_) {
    setWindowTitle(QStringLiteral("Output"));
    geometryView_.setCurrentView(&wireCurrent_);
    summaryAzimuth_.setIsEmbedded(true);
    summaryElevation_.setIsEmbedded(true);

    // The order of the addTab calls is a contract: a tab's index plus one must equal its OutputTab
    // value. Azimuth at index 0 is kAzimuth (1) and Listing at index 8 is kListing (9). Inserting
    // or moving a tab without changing the enum would make tabSelected, selectTab and printTab act
    // on the wrong page.
    tabs_.addTab(&azimuthTab_, QStringLiteral("Azimuth"));
    tabs_.addTab(&elevationTab_, QStringLiteral("Elevation"));
    tabs_.addTab(&pattern3dTab_, QStringLiteral("3D"));
    tabs_.addTab(&smithTab_, QStringLiteral("Smith Chart"));
    tabs_.addTab(&scalarTab_, QStringLiteral("Impedance"));
    tabs_.addTab(&buildGeometryPage(), QStringLiteral("Geometry"));
    tabs_.addTab(&buildSummaryPage(), QStringLiteral("Summary"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    cards_.setColumnCount(2);
    cards_.setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Card")});
    cards_.verticalHeader()->hide();
    cards_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    cards_.setFocusPolicy(Qt::NoFocus);  // display only: never takes the keyboard
    // Card columns line up only in a fixed-pitch font, and a card is shown whole.
    cards_.setFont(QFont(fixed.family(), 12));
    cards_.setWordWrap(false);
    cards_.setTextElideMode(Qt::ElideNone);
    tabs_.addTab(&cards_, QStringLiteral("Cards"));
    // The text can be selected and copied but not edited, and long lines scroll sideways so that
    // the listing's columns stay aligned.
    listing_.setReadOnly(true);
    listing_.setLineWrapMode(QPlainTextEdit::NoWrap);
    listing_.setFont(QFont(fixed.family(), 12));
    tabs_.addTab(&listing_, QStringLiteral("Listing"));

    referenceFlag_.setText(QStringLiteral("Reference"));
    referenceFlag_.hide();
    auto* top = new QHBoxLayout;  // handed to the window's layout, which owns it
    top->addWidget(&modelList_, 1);
    top->addWidget(&referenceFlag_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(&tabs_, 1);

    // The activated signal reports choices made by the user, not changes made in code, so
    // refilling the list does not switch contexts by itself.
    connect(&modelList_, &QComboBox::activated, this, [this](int index) { output_.switchContext(index); });
    // Connected after the tabs are added, because adding the first tab to an empty tab widget
    // already emits currentChanged and the controller would hear of it during construction.
    connect(&tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        const auto tab = static_cast<OutputTab>(index + 1);
        output_.tabSelected(tab);
        // The geometry view is told on every tab change, with false when another tab comes to the
        // front.
        geometryView_.viewSelected(tab == OutputTab::kGeometry);
    });
    // The handlers do not say which key changed; settingsChanged applies the whole set again.
    store_.onKeyChanged(QStringLiteral("RadiationPatternScaleIndex"), this, [this] { settingsChanged(); });
    store_.onKeyChanged(QStringLiteral("RadiationPatternPolarizationIndex"), this, [this] { settingsChanged(); });
    for (const char* key : {"SmithChartReferenceZ0", "SmithChartSWRCircle", "GeometryDrawRadials",
                            "GeometryDrawDistributedLoads"})
        store_.onKeyChanged(QString::fromLatin1(key), this, [this] { settingsChanged(); });
    // The plots read their colours at every drawing: a changed colour needs a redraw only.
    for (int n = 1; n <= platform::kPatternColorCount; ++n)
        store_.onKeyChanged(platform::patternColorKey(n), this, [this] { patternColorsChanged(); });

    // The store's callbacks report later changes, so the values already stored are applied once by
    // hand. This has to follow the building of the pages, since the controller reaches the widgets
    // through this window's presenter methods.
    output_.changeRadiationPatternScale();
    output_.changeRadiationPatternPolarization();
    output_.updateZ0();
    recenter_.hide();
    output_.refreshGeometry();
    resize(760, 820);
}

OutputWindow::~OutputWindow() = default;

// Fills the page and returns the member itself for addTab. It must run once per window: a second
// call would append the six modes again and connect every signal twice. Initial values are set
// before the connections are made, so they do not reach the controller as user changes.
QWidget& OutputWindow::buildGeometryPage() {
    static const char* const kModes[] = {"Plain",           "Scaled Magnitude",           "Magnitude",
                                         "Magnitude & Phase", "Magnitude & Relative Phase", "Current Gradient"};
    // The mode number is stored as item data, 0 for "Plain" up to 5 for "Current Gradient", and
    // the menu's handler reads it back. The order of kModes therefore fixes which mode each name
    // selects.
    for (int mode = 0; mode < 6; ++mode) currentsMenu_.addItem(QString::fromLatin1(kModes[mode]), mode);
    currentsMenu_.setCurrentIndex(1);  // the view starts in mode 1
    // The range is deliberately wider than 0 ... 359: stepping up from 359 gives 360, which the
    // controller wraps to 0, and -1 becomes 359. With a tight range the field would stop at its
    // ends instead of going round.
    azimuthField_.setRange(-360, 720);
    azimuthField_.setWrapping(false);
    azimuthField_.setPrefix(QStringLiteral("Az "));
    // Also wider than the permitted range; the controller clamps, so 95 comes back as 90.
    elevationField_.setRange(-180, 180);
    elevationField_.setPrefix(QStringLiteral("El "));
    // The handler divides by ten before the controller raises two to that power: 40 gives 4.0 and
    // a zoom of 16, 0 gives 1, and -40 gives 1/16.
    zoomSlider_.setRange(-40, 40);  // tenths of a power of two
    zoomSlider_.setValue(0);
    auto* controls = new QHBoxLayout;
    controls->addWidget(&currentsMenu_);
    controls->addWidget(&azimuthField_);
    controls->addWidget(&elevationField_);
    controls->addWidget(&zoomSlider_, 1);
    controls->addWidget(&recenter_);
    auto* layout = new QVBoxLayout(&geometryPage_);
    layout->addWidget(&geometryWidget_, 1);
    layout->addLayout(controls);

    // Both spin boxes share one handler without parameters; it reads the two fields itself, so it
    // does not matter which one changed.
    const auto changed = [this] { geometryControlsChanged(); };
    connect(&azimuthField_, &QSpinBox::valueChanged, this, changed);
    connect(&elevationField_, &QSpinBox::valueChanged, this, changed);
    connect(&zoomSlider_, &QSlider::valueChanged, this,
            [this](int value) { output_.setZoomSlider(static_cast<float>(value) / 10.0f); });
    connect(&currentsMenu_, &QComboBox::currentIndexChanged, this,
            [this](int index) { output_.setGeometryMode(currentsMenu_.itemData(index).toInt()); });
    // The pan is cleared before the controller is told, so whatever it does in answer starts from
    // the centred picture.
    connect(&recenter_, &QPushButton::clicked, this, [this] {
        geometryView_.clearPan();
        output_.geometryCenterChanged();
        geometryWidget_.update();
    });
    return geometryPage_;
}

// Like buildGeometryPage, this is for a single call from the constructor: it installs the page's
// layout and returns the member page.
QWidget& OutputWindow::buildSummaryPage() {
    summaryText_.setReadOnly(true);
    // A summary line is a row of columns: it scrolls sideways rather than break.
    summaryText_.setLineWrapMode(QPlainTextEdit::NoWrap);
    summaryText_.setFont(QFont(QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), 12));
    // The text below takes the spare height, so a minimum size keeps the two plots from being
    // squeezed away.
    summaryAzimuthPlot_.setMinimumSize(240, 240);
    summaryElevationPlot_.setMinimumSize(240, 240);
    auto* plots = new QHBoxLayout;
    plots->addWidget(&summaryAzimuthPlot_);
    plots->addWidget(&summaryElevationPlot_);
    auto* layout = new QVBoxLayout(&summaryPage_);
    layout->addLayout(plots);
    layout->addWidget(&summaryText_, 1);
    return summaryPage_;
}

// Sends the raw field values to the controller, then writes the normalised ones back. An entry of
// 370 and 95 ends up as 10 and 90 in the fields.
void OutputWindow::geometryControlsChanged() {
    // Writing a corrected value back would emit valueChanged and enter this method again; the
    // blockers silence both fields until the method returns.
    const QSignalBlocker blockAzimuth(azimuthField_), blockElevation(elevationField_);
    output_.geometryControlsChanged(azimuthField_.value(), elevationField_.value());
    // Read back after the controller's call, not before, since that call is what wraps and clamps.
    // The values are floats holding whole degrees, so the cast loses nothing.
    azimuthField_.setValue(static_cast<int>(output_.geometryControls().azimuth));
    elevationField_.setValue(static_cast<int>(output_.geometryControls().elevation));
}

// Brings the window to the front without taking the keyboard from the window in use. The attribute
// has to be set before show, which is when it is consulted.
void OutputWindow::openWindow() {
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    raise();
}

// The inverse of selectedTab: kListing (9) selects index 8. A real change emits currentChanged, so
// the controller is informed by the same path as for a click; choosing the tab already in front
// emits nothing.
void OutputWindow::selectTab(OutputTab tab) { tabs_.setCurrentIndex(static_cast<int>(tab) - 1); }

void OutputWindow::removeSelectedContext() {
    // The combo box reports -1 when nothing is selected; that is turned into an empty optional so
    // that the controller never gets -1 as an index.
    const int selected = modelList_.currentIndex();
    output_.removeContext(selected >= 0 ? std::optional<std::int64_t>(selected) : std::nullopt);
}

// Applies all the watched settings whichever one changed. Repeating the unchanged ones costs a
// redraw but needs no bookkeeping per key.
void OutputWindow::settingsChanged() {
    output_.changeRadiationPatternScale();
    output_.changeRadiationPatternPolarization();
    output_.updateZ0();
    output_.refreshGeometry();
}

void OutputWindow::patternColorsChanged() {
    azimuthTab_.changed();
    elevationTab_.changed();
    smithTab_.chart().update();
    summaryAzimuthPlot_.update();
    summaryElevationPlot_.update();
}

// The controller passes the count and the selection, and the item texts are fetched from it one by
// one, so its list must already be up to date when it calls.
void OutputWindow::reloadModelList(std::size_t count, std::int64_t selectedIndex, const std::string& text) {
    // Clearing and refilling changes the current index several times; the blocker keeps listeners
    // from seeing a half-built list.
    const QSignalBlocker block(modelList_);
    modelList_.clear();
    for (std::size_t i = 0; i < count; ++i) modelList_.addItem(qt(output_.itemText(static_cast<std::int64_t>(i))));
    modelList_.setCurrentIndex(static_cast<int>(selectedIndex));
    // A negative index means no selection. The text is set last because setCurrentIndex(-1)
    // empties the box's text.
    if (selectedIndex < 0) modelList_.setCurrentText(qt(text));
}

// Rebuilds the table from the controller's card rows. With no rows the table is emptied, while the
// columns still get their minimum widths.
void OutputWindow::reloadCards() {
    const std::size_t rows = output_.numberOfCardRows();
    // Shrinking the row count deletes the surplus items, so a shorter deck leaves no old cards
    // behind.
    cards_.setRowCount(static_cast<int>(rows));
    qsizetype longest = 80;  // a card's columns
    for (std::size_t row = 0; row < rows; ++row) {
        const QString card = qt(output_.cardText(static_cast<std::int64_t>(row)));
        longest = std::max(longest, card.size());
        // The table takes ownership of each new item and deletes the one it replaces. Rows count
        // from 0 but cards are numbered from 1.
        cards_.setItem(static_cast<int>(row), 0, new QTableWidgetItem(QString::number(row + 1)));
        cards_.setItem(static_cast<int>(row), 1, new QTableWidgetItem(card));
    }
    // Fixed pitch: the widest card and the largest number fix the column widths.
    const QFontMetrics metrics(cards_.font());
    constexpr int kPadding = 16;
    // An empty deck is treated as one row, so there is at least one digit. With 120 cards there
    // are 3 digits, and the column is made 4 zeros wide plus the padding.
    const auto digits = static_cast<qsizetype>(QString::number(std::max<std::size_t>(rows, 1)).size());
    cards_.setColumnWidth(0, metrics.horizontalAdvance(QString(digits + 1, QLatin1Char('0'))) + kPadding);
    cards_.setColumnWidth(1, metrics.horizontalAdvance(QString(longest, QLatin1Char('M'))) + kPadding);
}

void OutputWindow::showReferenceFlag(bool shown) { referenceFlag_.setVisible(shown); }

// The tab and the summary page have separate view objects for the same plot, so each selection
// goes to two views. New data alone does not repaint: the tabs are redrawn through changed and the
// summary plots through update.
void OutputWindow::showPatterns(const PatternSelection& azimuth, const PatternSelection& elevation) {
    for (PatternView* view : {&azimuthTab_.view(), &summaryAzimuth_})
        view->updatePatternWithArray(azimuth.current, azimuth.reference, azimuth.previous);
    for (PatternView* view : {&elevationTab_.view(), &summaryElevation_})
        view->updatePatternWithArray(elevation.current, elevation.reference, elevation.previous);
    azimuthTab_.changed();
    elevationTab_.changed();
    summaryAzimuthPlot_.update();
    summaryElevationPlot_.update();
}

void OutputWindow::showGeometry(const OutputContext& context) {
    std::vector<FeedpointInfo> feedpoints;
    // Only the first feedpoint set is drawn. The list may be empty or its first entry null, and
    // either case leaves the feedpoints empty instead of dereferencing nothing.
    if (!context.arrayOfFeedpoints().empty() && context.arrayOfFeedpoints().front())
        for (const Feedpoint& f : *context.arrayOfFeedpoints().front()) feedpoints.push_back(*f.info());
    std::vector<LoadInfo> loads;
    for (const StructureImpedance& load : context.loads()) loads.push_back(*load.info());
    // The two local vectors are moved into the call and must not be used after it.
    geometryView_.updateWithArray(context.currentGroups(), std::move(feedpoints), std::move(loads),
                                  context.exceptions(), output_.geometryOptions(), this);
}

void OutputWindow::refreshGeometry(const OutputContext*, const GeometryControls& controls,
                                   const GeometryOptions& options) {
    // The view turns the picture so that the azimuth the user reads is its angle - 270.
    float azimuth = controls.azimuth + 270;
    if (azimuth > 360) azimuth -= 360;
    geometryView_.refreshCurrents(controls.mode, azimuth, controls.elevation, controls.zoom, options);
    geometryWidget_.update();
}

void OutputWindow::updateImpedanceViews(const std::shared_ptr<OutputContext>& current,
                                        const OutputContext* reference, float z0, float swrCircle) {
    // The circle is set first, so the update that follows already works with the new value. The
    // scalar view takes no circle.
    smithTab_.view().setSWRCircle(swrCircle);
    smithTab_.updateWithContext(current, reference, z0);
    scalarTab_.updateWithContext(current, reference, z0);
}

void OutputWindow::setGainScale(float scale) {
    // The two tabs and the two summary plots do not share a scale, so each view has to be given
    // it, and the 3-D view separately.
    for (PatternView* view : {&azimuthTab_.view(), &elevationTab_.view(), &summaryAzimuth_, &summaryElevation_})
        view->setGainScale(scale);
    pattern3dTab_.view().setGainScale(scale);
    azimuthTab_.changed();
    elevationTab_.changed();
    pattern3dTab_.changed();
}

void OutputWindow::setGainPolarization(std::int64_t polarization) {
    for (PatternView* view : {&azimuthTab_.view(), &elevationTab_.view(), &summaryAzimuth_, &summaryElevation_})
        view->setGainPolarization(polarization);
    // The 3-D polarization goes through the tab, not straight to its view as the scale does.
    pattern3dTab_.setGainPolarization(polarization);
    azimuthTab_.changed();
    elevationTab_.changed();
    pattern3dTab_.changed();
}

void OutputWindow::showSummary(const std::string& log, const PatternPtr& pattern3d) {
    summaryText_.setPlainText(qt(log));
    // setPlainText leaves the cursor at the start; moving it to the end scrolls to the newest
    // block of the log.
    summaryText_.moveCursor(QTextCursor::End);
    // A null pattern is a normal value here: it means the displayed context has no full-sphere
    // pattern.
    pattern3dTab_.view().setPattern(pattern3d);
    // The directivity is taken from the controller's current context, not from the arguments, so
    // the controller must have made the context current before calling. Without a context or run
    // information the views keep the directivity they had.
    if (const OutputContext* context = output_.currentContext(); context && context->runInfo()) {
        const double directivity = context->runInfo()->directivity();
        for (PatternView* view : {&azimuthTab_.view(), &elevationTab_.view(), &summaryAzimuth_, &summaryElevation_})
            view->setDirectivity(directivity);
    }
    pattern3dTab_.changed();
    azimuthTab_.changed();
    elevationTab_.changed();
}

// Empties the views that show a context's results; the running summary log is left as it is.
void OutputWindow::clearViews() {
    for (PatternView* view : {&azimuthTab_.view(), &elevationTab_.view(), &summaryAzimuth_, &summaryElevation_})
        view->clearPatterns();
    pattern3dTab_.view().setPattern(nullptr);
    // Empty lists remove the structure, while the options are still passed so that the view keeps
    // the current drawing choices.
    geometryView_.updateWithArray({}, {}, {}, {}, output_.geometryOptions(), this);
    listing_.clear();
    azimuthTab_.changed();
    elevationTab_.changed();
    pattern3dTab_.changed();
    geometryWidget_.update();
}

// Shortens a listing for display only. One of exactly kListingViewLimit bytes or fewer is returned
// unchanged; a longer one is cut and followed by a note naming the file that holds the rest.
std::string OutputWindow::listingViewText(const std::string& listing, const std::string& file) {
    if (listing.size() <= kListingViewLimit) return listing;
    // Searches backwards from the limit so that the cut falls after a whole line. If the limit
    // were 10 and newlines stood at positions 4 and 9, the cut would be 10 and both lines would
    // stay. Without any newline up to there, the text is cut at the limit itself.
    std::size_t cut = listing.rfind('\n', kListingViewLimit);
    cut = cut == std::string::npos ? kListingViewLimit : cut + 1;
    return listing.substr(0, cut) + "\n[The listing is too long to show in full; the rest is in the file " + file +
           ".]\n";
}

void OutputWindow::setListingText(const std::string& text) {
    // The context supplies the file name for the note, so it should already be the one the text
    // belongs to. Without a context the name is left empty.
    const OutputContext* context = output_.currentContext();
    listing_.setPlainText(qt(listingViewText(text, context ? context->lpt() : std::string())));
}

void OutputWindow::showRecenterButton(bool shown) { recenter_.setVisible(shown); }

OutputTab OutputWindow::selectedTab() const { return static_cast<OutputTab>(tabs_.currentIndex() + 1); }

// Prints through containers that live on the stack and borrow the on-screen views, so each job has
// to be finished when printWithInfo returns. False means nothing was printed, either for lack of a
// print target or because the tab has no case.
bool OutputWindow::printTab(OutputTab tab) {
    if (services_.printTarget == nullptr) return false;
    const float m = kPrintMargin;
    MarginTarget target(*services_.printTarget, QMarginsF(m, m, m, m));
    const platform::PrintChoicesOf<Output> choices(output_);
    platform::PrintInfo info;
    // The info holds a plain pointer to the local margin wrapper and must not be kept beyond this
    // call.
    info.target = &target;
    const auto print = [&](platform::PrintContainer& container) { container.printWithInfo(info, &choices); };
    switch (tab) {
        case OutputTab::kAzimuth: {
            PatternContainer container(azimuthTab_.view());
            print(container);
            return true;
        }
        case OutputTab::kElevation: {
            PatternContainer container(elevationTab_.view());
            print(container);
            return true;
        }
        case OutputTab::kPattern3d: {
            Pattern3dContainer container(pattern3dTab_.view());
            print(container);
            return true;
        }
        case OutputTab::kSmithChart: {
            SmithChartContainer container(smithTab_.view());
            print(container);
            // The job used the same view object as the screen, so the chart is repainted
            // afterwards.
            smithTab_.chart().update();
            return true;
        }
        case OutputTab::kScalar: {
            // The tab's aspect goes along, so the page can follow the proportions of the plot on
            // screen.
            ScalarContainer container(scalarTab_.view(), scalarTab_.aspect());
            print(container);
            return true;
        }
        case OutputTab::kGeometry: {
            TabPrintContainer<GeometryPage> container(geometryView_);
            print(container);
            // As with the Smith chart, the geometry view is shared with the screen and is drawn
            // there again after printing.
            geometryWidget_.update();
            return true;
        }
        case OutputTab::kSummary: {
            // Prints the summary page's own two plots together with the controller's whole log,
            // not the text held by the widget.
            SummaryContainer container(summaryAzimuth_, summaryElevation_, output_.summaryLog());
            print(container);
            return true;
        }
        case OutputTab::kCards: {
            // The table is clipped at its right edge, with margins 50 left and 25 right.
            MarginTarget cardsTarget(*services_.printTarget, QMarginsF(50, m, 25, m));
            // The cards need margins of their own, so they get a separate info and wrapper and
            // bypass the shared print helper.
            platform::PrintInfo cardsInfo;
            cardsInfo.target = &cardsTarget;
            std::vector<std::string> cards;
            // The cards are read from the controller rather than from the table cells, so what is
            // printed does not depend on the widget.
            for (std::size_t row = 0; row < output_.numberOfCardRows(); ++row)
                cards.push_back(output_.cardText(static_cast<std::int64_t>(row)));
            // The numbered deck stands in for the saved listing, which lets the line printer
            // container print it without knowing about cards.
            const CardDeckChoices deck(output_, numberedCards(cards));
            platform::LineprinterContainer container;
            container.printWithInfo(cardsInfo, &deck);
            return true;
        }
        case OutputTab::kListing: {
            platform::LineprinterContainer container;
            // Here the plain choices are used, so the controller's own listing is what the
            // container gets.
            container.printWithInfo(info, &choices);
            return true;
        }
    }
    return false;
}

bool OutputWindow::confirmListingPrint() {
    // A supplied service answers in place of the dialog, so no message box is opened then.
    if (services_.confirmListingPrint) return services_.confirmListingPrint();
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Warning: large output."),
                      QStringLiteral("You are asking for a large file to be printed. Do you really want to print the "
                                     "QIR output listing?."),
                      QMessageBox::NoButton, this);
    // The box owns both buttons; the pointer is kept just to compare it with the clicked one.
    // Closing the box or pressing Escape counts as Cancel, because that is its single button with
    // the reject role, and so gives false.
    QPushButton* yes = alert.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.exec();
    return alert.clickedButton() == yes;
}

void OutputWindow::postErrorMessage(const std::string& message) {
    if (services_.postErrorMessage)
        services_.postErrorMessage(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace kalvor
