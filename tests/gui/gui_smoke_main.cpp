// Smoke run of the real platform plugin: makes the application on whatever display the
// environment gives (xvfb-run in ctest), shows and paints one window through the
// facade, and prints the platform's name.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "platform/gui/bootstrap.hpp"
#include "platform/gui/page_targets.hpp"

namespace {

class SmokeWidget : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        platform::paintScene(*this, [](platform::PDFConsumer& g) {
            g.setRGBColor(0, 0, 1);
            g.rect(10, 10, 50, 30);
            g.fill();
            g.show("Kalvor", 10, 60);
        });
        painted = true;
    }

  public:
    bool painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QApplication> app = platform::makeApplication(argc, argv);
    SmokeWidget widget;
    widget.resize(200, 100);
    widget.show();
    QTimer::singleShot(200, app.get(), [&] { QApplication::quit(); });
    QApplication::exec();
    widget.repaint();
    std::printf("platform %s painted %d\n", qPrintable(QGuiApplication::platformName()),
                widget.painted ? 1 : 0);
    return widget.painted ? 0 : 1;
}
