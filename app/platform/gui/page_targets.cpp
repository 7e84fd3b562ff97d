// Image, PDF and printer targets of the drawing facade (see page_targets.hpp).
#include "platform/gui/page_targets.hpp"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QWidget>

namespace platform {

namespace {

// 10 device units per point keeps PDF coordinates finer than any screen.
constexpr int kPdfResolution = 720;

}  // namespace

// The painter, sink and consumer are locals that each build on the one before, so they are torn
// down in reverse order and painting on the widget ends on return. An empty scene is skipped,
// since calling an empty std::function throws.
void paintScene(QWidget& widget, const Scene& scene) {
    QPainter painter(&widget);
    const auto width = static_cast<float>(widget.width());
    const auto height = static_cast<float>(widget.height());
    QPainterSink sink(painter, width, height);
    PDFConsumer g(sink, width, height);
    if (scene) scene(g);
}

QImage renderImage(int width, int height, const Scene& scene, const QColor& background) {
    // Each side is at least 1 pixel, so a size of 0 x 0 still gives a valid image; the sink and
    // consumer keep the size asked for.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        // The inner scope ends the painter before the image is returned.
        QPainter painter(&image);
        QPainterSink sink(painter, static_cast<float>(width), static_cast<float>(height));
        PDFConsumer g(sink, static_cast<float>(width), static_cast<float>(height));
        if (scene) scene(g);
    }
    return image;
}

bool writePng(const QString& path, int width, int height, const Scene& scene) {
    return renderImage(width, height, scene).save(path, "PNG");
}

// ExactMatch keeps Qt from snapping a size to a nearby standard sheet. Portrait takes the size as
// given, so 800 x 400 points stays 800 wide.
void setPagePoints(QPagedPaintDevice& device, float width, float height) {
    device.setPageLayout(
        QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

PagedSink::PagedSink(QPainter& painter, QPagedPaintDevice& device, float pageWidth, float pageHeight,
                     double deviceUnitsPerPoint)
    : QPainterSink(painter, pageWidth, pageHeight, deviceUnitsPerPoint), device_(device) {}

void PagedSink::beginPage(float width, float height) {
    // The first page is already open with the size set before the painter began. For later pages
    // the layout must be set just before newPage(), with no drawing in between, because it takes
    // effect on the new page. The base class counts the page afterwards, so this test sees only
    // earlier pages.
    if (pagesBegun() > 0) {
        setPagePoints(device_, width, height);
        device_.newPage();
    }
    QPainterSink::beginPage(width, height);
}

// Resolution and page size are set before the painter begins, since they shape the first page. The
// sink comes after that because it sets hints on an active painter. If begin() fails, sink_ and
// consumer_ stay null, so check isOpen() before calling consumer().
PdfDocument::PdfDocument(const QString& path, float width, float height)
    : writer_(std::make_unique<QPdfWriter>(path)) {
    writer_->setResolution(kPdfResolution);
    writer_->setCreator(QStringLiteral("Kalvor"));
    setPagePoints(*writer_, width, height);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) return;
    sink_ = std::make_unique<PagedSink>(*painter_, *writer_, width, height, deviceUnitsPerPoint());
    consumer_ = std::make_unique<PDFConsumer>(*sink_, width, height);
}

PdfDocument::~PdfDocument() { finish(); }

bool PdfDocument::isOpen() const { return consumer_ != nullptr && painter_->isActive(); }
PDFConsumer& PdfDocument::consumer() { return *consumer_; }
QPainter& PdfDocument::painter() { return *painter_; }
QPagedPaintDevice& PdfDocument::device() { return *writer_; }
double PdfDocument::deviceUnitsPerPoint() const { return writer_->resolution() / 72.0; }

// Can be called again: once the painter has ended, it answers whether the document had ever
// opened, so the destructor's call does nothing after an explicit one.
bool PdfDocument::finish() {
    if (!painter_ || !painter_->isActive()) return consumer_ != nullptr;
    return painter_->end();
}

// Works as PdfDocument does, but only refers to the caller's printer, which must outlive this
// object because the destructor may still end the painter on it.
PrinterDocument::PrinterDocument(QPrinter& printer, float width, float height) : printer_(printer) {
    setPagePoints(printer_, width, height);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) return;
    sink_ = std::make_unique<PagedSink>(*painter_, printer_, width, height, deviceUnitsPerPoint());
    consumer_ = std::make_unique<PDFConsumer>(*sink_, width, height);
}

PrinterDocument::~PrinterDocument() { finish(); }

bool PrinterDocument::isOpen() const { return consumer_ != nullptr && painter_->isActive(); }
PDFConsumer& PrinterDocument::consumer() { return *consumer_; }
QPainter& PrinterDocument::painter() { return *painter_; }
QPagedPaintDevice& PrinterDocument::device() { return printer_; }
double PrinterDocument::deviceUnitsPerPoint() const { return printer_.resolution() / 72.0; }

bool PrinterDocument::finish() {
    if (!painter_ || !painter_->isActive()) return consumer_ != nullptr;
    return painter_->end();
}

}  // namespace platform
