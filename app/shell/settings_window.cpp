// The settings window (see settings_window.hpp).
#include "shell/settings_window.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/gui/settings_store.hpp"
#include "views/pattern_view.hpp"

namespace kalvor {

namespace {

namespace keys = platform::settings_keys;

// The pattern scales by how far below the maximum the innermost ring lies: the views
// draw a gain g dB below the maximum at radius factor^-g (factors 1.118, 1.06, 1.0426).
constexpr const char* kScaleNames[] = {"Fine: about 20 dB shown", "Standard: about 40 dB shown",
                                       "Wide: about 55 dB shown"};
// This count both fills the polarization list and bounds the stored index that reload() accepts,
// here 0 to 6, so the list and the check stay in step.
constexpr int kPolarizationCount = 7;

QColor toQColor(const platform::Color& c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

// Alpha is fixed at 1, so a picked colour is stored opaque whatever alpha the picker returned.
platform::Color fromQColor(const QColor& c) {
    return platform::Color{static_cast<float>(c.redF()), static_cast<float>(c.greenF()),
                           static_cast<float>(c.blueF()), 1.0f};
}

// QColorDialog::getColor blocks until the dialog closes and returns an invalid colour on cancel;
// that becomes nullopt, which chooseColor() takes as "leave the stored colour alone".
std::optional<QColor> colorDialog(const QColor& initial, const QString& title) {
    const QColor chosen = QColorDialog::getColor(initial, nullptr, title);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

}  // namespace

// With no parent, no other widget deletes this window, so its creator has to. The store is held by
// reference and must outlive it. Both callbacks may be empty: engineChanged_ is tested before each
// call, and an empty pickColor is replaced by the modal dialog.
SettingsWindow::SettingsWindow(platform::SettingsStore& store, std::function<void()> engineChanged,
                               ColorPicker pickColor)
    : QWidget(nullptr, Qt::Window),
      store_(store),
      engineChanged_(std::move(engineChanged)),
      pickColor_(pickColor ? std::move(pickColor) : ColorPicker(colorDialog)) {
    setWindowTitle(tr("Kalvor Settings"));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->addWidget(buildEngine());
    left->addWidget(buildPatterns());
    left->addWidget(buildSmithChart());
    left->addWidget(buildGeometry());
    left->addWidget(buildPrinting());
    left->addStretch(1);
    right->addWidget(buildColors());
    right->addStretch(1);
    columns->addLayout(left);
    columns->addLayout(right);
    // All build functions must have run by now, because reload() uses their control pointers
    // without a null check.
    reload();
    // A value written anywhere (another control, a test, a second window) shows here too.
    connect(&store_, &platform::SettingsStore::changed, this, [this] { reload(); });
}

QWidget* SettingsWindow::buildEngine() {
    auto* box = new QGroupBox(tr("Engine"), this);
    auto* layout = new QVBoxLayout(box);
    engines_ = new QButtonGroup(box);
    const QString names[] = {tr("qir2c: the in-process solver"), tr("qir42: the external solver")};
    for (int row = 0; row < 2; ++row) {
        auto* button = new QRadioButton(names[row], box);
        // The button id is the row, and the row is the stored value, so reordering the names would
        // change what existing settings mean.
        engines_->addButton(button, row);
        layout->addWidget(button);
    }
    // idClicked reports clicks only, not the setChecked() in reload(). Clicking the button that is
    // already chosen counts too, so engineChanged_ can run with the engine unchanged.
    connect(engines_, &QButtonGroup::idClicked, this, [this](int row) {
        if (loading_) return;
        store_.setValue(keys::kQIREngineIndex, row);
        if (engineChanged_) engineChanged_();
    });
    return box;
}

QWidget* SettingsWindow::buildPatterns() {
    auto* box = new QGroupBox(tr("Radiation patterns"), this);
    auto* form = new QFormLayout(box);
    scale_ = new QComboBox(box);
    for (const char* name : kScaleNames) scale_->addItem(tr(name));
    polarization_ = new QComboBox(box);
    for (int i = 0; i < kPolarizationCount; ++i) polarization_->addItem(QString::fromStdString(polarizationName(i)));
    form->addRow(tr("Scale:"), scale_);
    form->addRow(tr("Polarization:"), polarization_);
    // Connected only after the lists are filled: adding the first item to an empty combo box makes
    // it current and emits this signal. As loading_ is still false during construction, an earlier
    // connection would overwrite the stored choice with 0. Index -1 means no selection and is not
    // stored.
    connect(scale_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!loading_ && index >= 0) store_.setValue(keys::kRadiationPatternScaleIndex, index);
    });
    connect(polarization_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!loading_ && index >= 0) store_.setValue(keys::kRadiationPatternPolarizationIndex, index);
    });
    return box;
}

QWidget* SettingsWindow::buildSmithChart() {
    auto* box = new QGroupBox(tr("Smith chart and SWR"), this);
    auto* form = new QFormLayout(box);
    z0_ = new QDoubleSpinBox(box);
    z0_->setRange(0.1, 10000.0);
    z0_->setDecimals(1);
    z0_->setSuffix(tr(" Ω"));
    z0_->setKeyboardTracking(false);  // stored when the value is complete, not per digit
    swrCircle_ = new QDoubleSpinBox(box);
    swrCircle_->setRange(1.0, 100.0);
    swrCircle_->setDecimals(2);
    swrCircle_->setSingleStep(0.5);
    swrCircle_->setSuffix(tr(" : 1"));
    swrCircle_->setKeyboardTracking(false);
    form->addRow(tr("Reference impedance Z0:"), z0_);
    form->addRow(tr("SWR circle:"), swrCircle_);
    // Both spin boxes are connected after setRange() for the same reason: a new box holds 0, so
    // the range moves it to 0.1 or 1.0 and emits valueChanged, which would replace the stored
    // value.
    connect(z0_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!loading_) store_.setValue(keys::kSmithChartReferenceZ0, value);
    });
    connect(swrCircle_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!loading_) store_.setValue(keys::kSmithChartSWRCircle, value);
    });
    return box;
}

// Creates a check box tied to one store key and lists it in flags_, which is how reload() finds
// it. Only the key's pointer is kept, in the list and in the handler, so the string must live as
// long as the window.
QCheckBox* SettingsWindow::flag(const QString& label, const char* key, QWidget* parent) {
    auto* box = new QCheckBox(label, parent);
    flags_.emplace_back(box, key);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
        if (!loading_) store_.setValue(key, on ? 1 : 0);
    });
    return box;
}

QWidget* SettingsWindow::buildGeometry() {
    auto* box = new QGroupBox(tr("Geometry"), this);
    auto* layout = new QVBoxLayout(box);
    radials_ = flag(tr("Draw ground radials"), keys::kGeometryDrawRadials, box);
    loads_ = flag(tr("Draw distributed loads"), keys::kGeometryDrawDistributedLoads, box);
    layout->addWidget(radials_);
    layout->addWidget(loads_);
    return box;
}

QWidget* SettingsWindow::buildPrinting() {
    auto* box = new QGroupBox(tr("Printing"), this);
    auto* layout = new QVBoxLayout(box);
    borders_ = flag(tr("Draw borders around views"), keys::kPrintingDrawBorders, box);
    backgrounds_ = flag(tr("Draw view backgrounds"), keys::kPrintingDrawBackground, box);
    footer_ = flag(tr("Footer with the file names"), keys::kPrintingDrawFooter, box);
    for (QCheckBox* b : {borders_, backgrounds_, footer_}) layout->addWidget(b);
    return box;
}

QWidget* SettingsWindow::buildColors() {
    auto* box = new QGroupBox(tr("Pattern colours"), this);
    auto* grid = new QGridLayout(box);
    constexpr int kRows = platform::kPatternColorCount / 2;
    for (int n = 1; n <= platform::kPatternColorCount; ++n) {
        auto* button = new QPushButton(QString::number(n), box);
        button->setMinimumWidth(72);
        button->setToolTip(tr("Colour of curve %1: click to change").arg(n));
        colors_[static_cast<std::size_t>(n - 1)] = button;
        // Fills column by column: with 16 colours kRows is 8, so n = 8 lands in row 7 of column 0
        // and n = 9 in row 0 of column 1. An odd count would spill into a third column.
        grid->addWidget(button, (n - 1) % kRows, (n - 1) / kRows);
        connect(button, &QPushButton::clicked, this, [this, n] { chooseColor(n); });
    }
    return box;
}

void SettingsWindow::showColor(int n) {
    const QColor color = toQColor(platform::Preferences::patternColor(store_, n));
    // Black or white numbers, whichever reads on the colour.
    const double luminance = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    // The weights follow the eye's sensitivity to each primary: pure green gives 0.587 and gets
    // black text, pure red gives 0.299 and gets white.
    const QColor text = luminance < 0.55 ? Qt::white : Qt::black;
    colorButton(n)->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #606060; padding: 4px; }")
            .arg(color.name(), text.name()));
}

// Does not repaint the button itself; that follows from the store's changed signal, which runs
// reload() and so showColor(). The validity test covers a supplied picker that returns an invalid
// colour instead of none.
void SettingsWindow::chooseColor(int n) {
    const QColor initial = toQColor(platform::Preferences::patternColor(store_, n));
    const std::optional<QColor> chosen = pickColor_(initial, tr("Pattern colour %1").arg(n));
    if (!chosen || !chosen->isValid()) return;
    platform::Preferences::setPatternColor(store_, n, fromQColor(*chosen));
}

void SettingsWindow::reload() {
    // Qt's setters emit their change signals synchronously, so without this flag filling the
    // controls would write values back to the store, and each write could start another reload.
    // The flag must be cleared on every way out, so an early return added below would leave the
    // controls unable to store anything.
    loading_ = true;
    const long long engine = store_.integerForKey(keys::kQIREngineIndex);
    // Any stored value other than 1 selects row 0. The group is exclusive, so checking one button
    // unchecks the other.
    if (QAbstractButton* chosen = engines_->button(engine == 1 ? 1 : 0)) chosen->setChecked(true);
    const long long scale = store_.integerForKey(keys::kRadiationPatternScaleIndex);
    // An index outside the list shows the Standard entry. The limit 3 has to match the length of
    // kScaleNames. The fallback is only displayed; the store keeps its value until the user picks
    // another entry.
    scale_->setCurrentIndex(scale >= 0 && scale < 3 ? static_cast<int>(scale) : 1);
    const long long polarization = store_.integerForKey(keys::kRadiationPatternPolarizationIndex);
    polarization_->setCurrentIndex(polarization >= 0 && polarization < kPolarizationCount
                                       ? static_cast<int>(polarization)
                                       : 2);
    // The spin box clamps to its range and rounds to its decimals, so a stored 0 shows as 0.1
    // while the store still holds 0.
    z0_->setValue(store_.doubleForKey(keys::kSmithChartReferenceZ0));
    swrCircle_->setValue(store_.doubleForKey(keys::kSmithChartSWRCircle));
    // Only exactly 1 counts as on, matching the 1 or 0 that flag() writes; a stored 2 shows
    // unchecked.
    for (const auto& [box, key] : flags_) box->setChecked(store_.integerForKey(key) == 1);
    for (int n = 1; n <= platform::kPatternColorCount; ++n) showColor(n);
    loading_ = false;
}

}  // namespace kalvor
