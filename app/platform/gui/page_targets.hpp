#pragma once
// The Qt targets of the drawing facade beyond a widget: an image in memory (and PNG
// files from it), a PDF file and a printer. Each owns its painter and a QPainterSink;
// a scene is a function drawing one or more pages through a PDFConsumer.
//
// Paged targets (PDF, printer): the first beginpage uses the page already open; every
// later one starts a new page of the size it asks for, so a multi-page listing or a
// container of any size comes out as it was drawn, one sheet per page.

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "platform/gui/qpainter_sink.hpp"
#include "platform/pdf_consumer.hpp"

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class QWidget;

namespace platform {

using Scene = std::function<void(PDFConsumer&)>;

// Draws the scene over the whole widget (1 unit per logical pixel); call from its paintEvent.
void paintScene(QWidget& widget, const Scene& scene);

// Draws the scene on a width x height image (1 pixel per point) over a background.
QImage renderImage(int width, int height, const Scene& scene, const QColor& background = Qt::white);
// Same, written as a PNG file; answers whether the file was written.
bool writePng(const QString& path, int width, int height, const Scene& scene);

// A sink over a paged device that turns every beginpage after the first into a new
// sheet of the asked size. The painter must be begun on `device`.
class PagedSink : public QPainterSink {
  public:
    PagedSink(QPainter& painter, QPagedPaintDevice& device, float pageWidth, float pageHeight,
              double deviceUnitsPerPoint);
    void beginPage(float width, float height) override;

  private:
    QPagedPaintDevice& device_;
};

// Sets the device's page to width x height points without margins.
void setPagePoints(QPagedPaintDevice& device, float width, float height);

// A PDF file whose pages are width x height points. Drawing goes through `consumer()`;
// the file is complete once the object is destroyed or `finish()` is called.
class PdfDocument {
  public:
    PdfDocument(const QString& path, float width, float height);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    bool isOpen() const;
    PDFConsumer& consumer();
    QPainter& painter();
    QPagedPaintDevice& device();
    double deviceUnitsPerPoint() const;
    bool finish();

  private:
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PagedSink> sink_;
    std::unique_ptr<PDFConsumer> consumer_;
};

// The same over a printer the caller has set up (usually through the print dialog).
class PrinterDocument {
  public:
    PrinterDocument(QPrinter& printer, float width, float height);
    ~PrinterDocument();
    PrinterDocument(const PrinterDocument&) = delete;
    PrinterDocument& operator=(const PrinterDocument&) = delete;

    bool isOpen() const;
    PDFConsumer& consumer();
    QPainter& painter();
    QPagedPaintDevice& device();
    double deviceUnitsPerPoint() const;
    bool finish();

  private:
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PagedSink> sink_;
    std::unique_ptr<PDFConsumer> consumer_;
};

}  // namespace platform
