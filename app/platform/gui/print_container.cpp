// Print containers and the bases of the printable views (see print_container.hpp).
#include "platform/gui/print_container.hpp"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

#include "platform/gui/print_target.hpp"
#include "platform/gui/qpainter_sink.hpp"
#include "platform/local_time.hpp"

namespace platform {

// Prints a tab's container, or a saved listing, on the paged device that a print target opens. A
// container job first asks the virtual set-up, and only a yes leads on to opening the target,
// painting each page through the drawing facade and finishing the target. The listing container
// does its whole job inside the set-up and then answers no, so the common path stops there. In
// both paths the painter must end before the target is finished.
PrintContainer::PrintContainer() : footer_(std::make_unique<Footer>()) {}
PrintContainer::~PrintContainer() = default;

// Only the pointer is kept, here and handed to the footer, so the choices must outlive their use
// by this container.
void PrintContainer::setOutput(const PrintChoices* output) {
    output_ = output;
    if (footer_) footer_->setOutput(output);
}

bool PrintContainer::setUpWithPrintInfo(PrintInfo&, const PrintChoices*) { return false; }

bool PrintContainer::printWithInfo(PrintInfo& info, const PrintChoices* output) {
    if (!setUpWithPrintInfo(info, output)) return false;
    return printContainer(info);
}

void PrintContainer::setFrame(float width, float height) {
    width_ = width;
    height_ = height;
}

void PrintContainer::drawContents(PDFConsumer&) const {}
void PrintContainer::drawContinuation(PDFConsumer&, int) const {}

void PrintContainer::paint(PDFConsumer& g, const std::tm& localTime, int page) const {
    if (page == 0)
        drawContents(g);
    else
        drawContinuation(g, page);
    if (!footer_) return;
    // The footer draws from its own origin, so the coordinates move to its frame and are restored
    // for whatever is drawn next.
    g.save();
    g.translate(footer_->x(), footer_->y());
    footer_->drawRect(g, localTime);
    g.restore();
}

bool PrintContainer::printContainer(const PrintInfo& info) {
    // Checked before the target is opened, so an empty frame never brings up a print dialog.
    if (info.target == nullptr || width_ <= 0 || height_ <= 0) return false;
    QPagedPaintDevice* device = info.target->open(info.jobName);
    if (device == nullptr) return false;
    const QRectF page = device->pageLayout().paintRectPoints();
    // "Fit" pagination scales a wide container down to the page width, never up.
    const double scale = info.fitHorizontally ? std::min(1.0, page.width() / width_) : 1.0;
    // Read after open(), because the resolution belongs to the device just opened and a dialog may
    // have changed it.
    const double k = info.target->deviceUnitsPerPoint();
    QPainter painter;
    if (!painter.begin(device)) return false;
    const double offsetX = info.centerHorizontally ? std::max(0.0, (page.width() - width_ * scale) / 2) : 0.0;
    const double offsetY = info.centerVertically ? std::max(0.0, (page.height() - height_ * scale) / 2) : 0.0;
    // The sink flips about the container's height; the page origin shifts once here.
    painter.setViewport(QRect(static_cast<int>(offsetX * k), static_cast<int>(offsetY * k),
                              painter.viewport().width(), painter.viewport().height()));
    // The window has the viewport's size, so the pair only shifts and never scales. The offset
    // cannot go into the world transform, because the sink replaces that on its drawing calls. For
    // a page 595 points wide, a container of 400 and 10 units per point, the shift is 97.5 points,
    // or 975 units.
    painter.setWindow(QRect(0, 0, painter.viewport().width(), painter.viewport().height()));
    QPainterSink sink(painter, width_, height_, k * scale);
    PDFConsumer g(sink, width_, height_);
    // Taken once, so the footers of all pages show the same time.
    const std::tm now = localTimeNow();
    const int pages = std::max(1, pageCount());
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !device->newPage()) break;
        paint(g, now, p);
    }
    // The painter has to let go of the device first: finishing a PDF target destroys its writer.
    painter.end();
    info.target->finish();
    return true;
}

// The listing is checked before the target is opened, so nothing is asked of the user when there
// is nothing to print. The count is reset first and set only after the job is finished, so an
// early return leaves it at 0.
bool LineprinterContainer::setUpWithPrintInfo(PrintInfo& info, const PrintChoices* output) {
    pagesPrinted_ = 0;
    if (output == nullptr || info.target == nullptr) return false;
    const std::string listing = output->savedListing();
    if (listing.empty()) return false;
    info.fitHorizontally = true;
    info.centerHorizontally = false;
    info.centerVertically = false;

    QPagedPaintDevice* device = info.target->open(info.jobName);
    if (device == nullptr) return false;
    const QRectF page = device->pageLayout().paintRectPoints();
    const double scale = std::min(1.0, page.width() / kTextWidth);
    // A page of 595 x 842 points gives a scale of 0.85, so one page holds about 991 text units of
    // height.
    const double pageHeight = page.height() / scale;  // in text units (points before scaling)

    QTextDocument text;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(static_cast<int>(kFontSize));  // document units are points
    text.setDefaultFont(font);
    text.setDocumentMargin(0);
    QTextOption wrap;
    // Breaks inside a word when it has no other choice, so a long unbroken line stays within the
    // text width.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text.setDefaultTextOption(wrap);
    text.setPlainText(QString::fromUtf8(listing.data(), static_cast<qsizetype>(listing.size())));
    // Setting a page size is what makes the document paginate, so it must come before the page
    // count is read.
    text.setPageSize(QSizeF(kTextWidth, pageHeight));
    const int pages = std::max(1, text.pageCount());

    QPainter painter;
    if (!painter.begin(device)) return false;
    const double k = info.target->deviceUnitsPerPoint() * scale;
    for (int p = 0; p < pages; ++p) {
        if (p > 0) device->newPage();
        painter.save();
        painter.scale(k, k);
        // Coming after the scale, this shift is in text units: it brings page p's slice of the one
        // tall document to the top of the sheet.
        painter.translate(0, -p * pageHeight);
        text.drawContents(&painter, QRectF(0, p * pageHeight, kTextWidth, pageHeight));
        painter.restore();
    }
    painter.end();
    info.target->finish();
    pagesPrinted_ = pages;
    return false;  // the listing itself was printed, never the container
}

// The sink does not look up "System" as a family; it draws it in its fallback font.
PrintableView::PrintableView(QWidget* parent) : QWidget(parent) {
    textAttributes_.name = "System";
    textAttributes_.size = 9;
    textAttributes_.color = Color{0, 0, 0, 1};
    infoAttributes_.name = "System";
    infoAttributes_.size = 10;
    infoAttributes_.color = Color{0, 0, 0, 1};
}

void PrintableView::viewSelected(bool) {}

}  // namespace platform
