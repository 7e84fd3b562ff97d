#pragma once
// The About window (also the splash shown at start-up when there is no recent model):
// the application's name, its version, the commit and date it was built from, and OK.

#include <QWidget>

class QLabel;

namespace kalvor {

class AboutWindow : public QWidget {
  public:
    AboutWindow();
    // "Version 3.0", "Build 0654140 of 2026-12-27".
    static QString versionText();
    static QString buildText();
    // Centred on the primary screen and brought to the front.
    void showCentred();
};

}  // namespace kalvor
