// The About window (see about_window.hpp).
#include "shell/about_window.hpp"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/build_info.hpp"

namespace kalvor {

// Builds the small titled window of centred labels over one OK button, and shows it again on
// request. The constructor lays it out once from the static version and build texts; OK only hides
// it, so showCentred can be called any number of times on the same object.
AboutWindow::AboutWindow() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(tr("About Kalvor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(8);
    auto* name = new QLabel(tr("Kalvor"), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    name->setFont(big);
    auto* what = new QLabel(tr("Antenna modelling by the method of moments"), this);
    auto* version = new QLabel(versionText(), this);
    auto* build = new QLabel(buildText(), this);
    build->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {name, what, version, build}) {
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    layout->addSpacing(12);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QWidget::hide);
    layout->addWidget(buttons);
    setMinimumSize(380, 220);
}

QString AboutWindow::versionText() { return tr("Version %1").arg(QStringLiteral(KALVOR_VERSION)); }

// Commit and date are fixed at compile time; both macros must be string literals for
// QStringLiteral to accept them.
QString AboutWindow::buildText() {
    return tr("Build %1 of %2").arg(QStringLiteral(KALVOR_BUILD_COMMIT), QStringLiteral(KALVOR_BUILD_DATE));
}

void AboutWindow::showCentred() {
    // The size must be settled before rect() is used: a 380 by 220 window on a free area of 1920
    // by 1040 at the origin goes to 959 - 189 = 770 across and 519 - 109 = 410 down.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

}  // namespace kalvor
