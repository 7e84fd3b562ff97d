#pragma once
// Print support of the output window's tabs.
//
// A `PrintContainer` is one tab's printable layout: its set-up lays the tab's views out
// in page frames (a pure function of the output window's choices) and answers whether
// the container is to be printed; printing then paints the views' scenes in print mode
// through the drawing facade (never the widgets themselves, so no control ever reaches
// paper) and the footer in its frame. Pages go to an injectable `PrintTarget`: the
// print dialog in the application, a PDF file in tests.
//
// `LineprinterContainer` prints the displayed context's saved listing itself, in the
// fixed-pitch font of 12 points, 700 points wide, every page of it; it never prints
// the container.

#include <QLineEdit>
#include <QSlider>
#include <QString>
#include <QWidget>
#include <ctime>
#include <memory>

#include "platform/pdf_consumer.hpp"
#include "platform/print_choices.hpp"
#include "platform/print_footer.hpp"

class QPagedPaintDevice;

namespace platform {

class PrintTarget;

// The print settings a container's set-up adjusts, and where the job goes.
struct PrintInfo {
    PrintTarget* target = nullptr;
    bool fitHorizontally = false;  // scale the container down to the page width
    bool clipVertically = false;   // one page; what falls below it is cut
    bool centerHorizontally = true;
    bool centerVertically = true;
    QString jobName = QStringLiteral("Kalvor");
};

class PrintContainer {
  public:
    PrintContainer();
    virtual ~PrintContainer();
    PrintContainer(const PrintContainer&) = delete;
    PrintContainer& operator=(const PrintContainer&) = delete;

    Footer* footer() { return footer_.get(); }
    const Footer* footer() const { return footer_.get(); }
    // Containers laid out without a footer (nil outlet) answer NO in their set-up.
    void removeFooter() { footer_.reset(); }
    // Hands the output window to the footer.
    void setOutput(const PrintChoices* output);

    // Lays the container out for the page; answers whether it is to be printed. NO here.
    virtual bool setUpWithPrintInfo(PrintInfo& info, const PrintChoices* output);
    // Asks the set-up; when it answers YES, prints the container on the info's target.
    // Answers whether a job was printed.
    bool printWithInfo(PrintInfo& info, const PrintChoices* output);

    virtual void changeColor() {}
    virtual void clearPatterns() {}

    // The container's frame in points (set by the set-up).
    void setFrame(float width, float height);
    float width() const { return width_; }
    float height() const { return height_; }

    // Pages of one job: 1, unless the contents run on (a long text continues on more).
    virtual int pageCount() const { return 1; }
    // Printed page `page` (from 0): the contents in print mode, then the footer in its frame.
    void paint(PDFConsumer& g, const std::tm& localTime, int page = 0) const;

  protected:
    // The tab's views, in container coordinates (y-up, origin bottom left), not on screen.
    virtual void drawContents(PDFConsumer& g) const;
    // What runs on to page `page` (1 ... pageCount() - 1), in the same coordinates.
    virtual void drawContinuation(PDFConsumer& g, int page) const;
    const PrintChoices* output() const { return output_; }

  private:
    bool printContainer(const PrintInfo& info);

    std::unique_ptr<Footer> footer_;
    const PrintChoices* output_ = nullptr;
    float width_ = 0, height_ = 0;
};

class LineprinterContainer : public PrintContainer {
  public:
    static constexpr float kTextWidth = 700;  // points
    static constexpr float kFontSize = 12;    // points

    // Prints the saved listing when there is one (no target is asked otherwise). NO.
    bool setUpWithPrintInfo(PrintInfo& info, const PrintChoices* output) override;
    // Pages the listing took in the last job (0 when nothing printed).
    int pagesPrinted() const { return pagesPrinted_; }

  private:
    int pagesPrinted_ = 0;
};

// Base of the printable plot views: their two text styles (system font of 9 and of 10
// points, black), and the tab-selection hook.
class PrintableView : public QWidget {
  public:
    explicit PrintableView(QWidget* parent = nullptr);
    const FontSpec& textAttributes() const { return textAttributes_; }
    const FontSpec& infoAttributes() const { return infoAttributes_; }
    FontSpec& textAttributes() { return textAttributes_; }
    FontSpec& infoAttributes() { return infoAttributes_; }
    virtual void viewSelected(bool selected);

  private:
    FontSpec textAttributes_;
    FontSpec infoAttributes_;
};

// Base of the caption strips under the plots; on paper they may add information.
class AuxView : public QWidget {
  public:
    explicit AuxView(QWidget* parent = nullptr) : QWidget(parent) {}
    void setOffScreenType(bool offScreen) { drawInfoForOffScreen_ = offScreen; }
    bool drawInfoForOffScreen() const { return drawInfoForOffScreen_; }

  private:
    bool drawInfoForOffScreen_ = false;
};

// Controls shown beside the views on screen only. Containers print scenes, never
// widgets, so these leave their places blank on paper by construction; the types mark
// which controls a tab's layout keeps off the page.
class NonprintingTextField : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;
};

class NonprintingSlider : public QSlider {
  public:
    using QSlider::QSlider;
};

}  // namespace platform
