// Qt dialogs behind the shell's alerts (see alerts.hpp).
#include "shell/alerts.hpp"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <cstdio>

namespace kalvor {

namespace {

// Without a screen nobody can answer a dialog: alerts go to standard error with their first
// button taken, panels count as cancelled.
bool headless() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

}  // namespace

// Blocks until the user answers. The buttons are added in the caller's order, and the index
// returned refers to that order.
int QtAlerts::alert(const std::string& message, const std::string& informative,
                    const std::vector<std::string>& buttons) {
    if (headless()) {
        std::fprintf(stderr, "%s%s%s\n", message.c_str(), informative.empty() ? "" : " ",
                     informative.c_str());
        return 0;
    }
    QMessageBox box;
    box.setText(QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informative));
    std::vector<QAbstractButton*> made;
    for (const std::string& b : buttons)
        made.push_back(box.addButton(QString::fromStdString(b), QMessageBox::AcceptRole));
    // With no buttons given a standard OK stands in, so the list is never empty and the result is
    // 0.
    if (made.empty()) made.push_back(box.addButton(QMessageBox::Ok));
    box.exec();
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (box.clickedButton() == made[i]) return static_cast<int>(i);
    }
    // No listed button was reported as clicked: the last one counts as the answer, index 2 of
    // three. Callers should therefore put the harmless choice last.
    return static_cast<int>(made.size()) - 1;
}

// The extension serves twice, as the panel's filter ("kq" gives "*.kq") and as the suffix the
// result must carry.
std::optional<std::string> QtAlerts::savePanel(const std::string& title, const std::string& extension,
                                               const std::string& directory) {
    if (headless()) return std::nullopt;
    const QString filter =
        extension.empty() ? QString() : QString("*.%1").arg(QString::fromStdString(extension));
    QString path = QFileDialog::getSaveFileName(nullptr, QString::fromStdString(title),
                                                QString::fromStdString(directory), filter);
    if (path.isEmpty()) return std::nullopt;
    const QString suffix = "." + QString::fromStdString(extension);
    // The user may type a bare name: "dipole" becomes "dipole.kq", while "dipole.kq" stays as it
    // is. The comparison is case-sensitive, so "dipole.KQ" becomes "dipole.KQ.kq".
    if (!extension.empty() && !path.endsWith(suffix)) path += suffix;
    return path.toStdString();
}

// Adds no suffix to the result, unlike savePanel, because the path names a file that already
// exists.
std::optional<std::string> QtAlerts::openPanel(const std::string& extension, const std::string& directory) {
    if (headless()) return std::nullopt;
    const QString filter =
        extension.empty() ? QString() : QString("*.%1").arg(QString::fromStdString(extension));
    const QString path =
        QFileDialog::getOpenFileName(nullptr, QString(), QString::fromStdString(directory), filter);
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

void QtAlerts::openURL(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace kalvor
