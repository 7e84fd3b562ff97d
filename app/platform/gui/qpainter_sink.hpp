#pragma once
// The QPainter back end of the drawing facade. One sink serves every Qt target: a
// widget's paintEvent, a QImage (PNG files), a QPdfWriter and a QPrinter; only the
// painter it is given differs. The facade hands over primitives already in page
// coordinates (y-up, points); this sink maps them onto the device once:
// - y-up: page (x, y) lands at device (k x, k (H - y)), H the page height and k the
//   device units per point (1 on widgets and images, resolution / 72 on paper);
// - texts stay upright: only their origin is mapped, and the origin is the left end of
//   the text's baseline;
// - dash lengths arrive absolute; Qt counts dashes in pen widths, so they are divided
//   by the width here, and dashes use flat caps so a dash is exactly its length;
// - fills use the non-zero winding rule, as the facade's PostScript names promise.

#include <QPainter>
#include <QPainterPath>

#include "platform/pdf_consumer.hpp"

class QPagedPaintDevice;

namespace platform {

class QPainterSink : public DrawingSink {
  public:
    // Draws with `painter` (already begun on its device, not owned) over a page of
    // pageWidth x pageHeight points, `deviceUnitsPerPoint` device units to the point.
    QPainterSink(QPainter& painter, float pageWidth, float pageHeight, double deviceUnitsPerPoint = 1.0);

    void beginPage(float width, float height) override;
    void endPage() override;
    void saveState() override;
    void restoreState() override;
    void strokePath(const PagePath& path, const StrokeStyle& style) override;
    void fillPath(const PagePath& path, const Color& color) override;
    void clipPath(const PagePath& path) override;
    void drawText(std::string_view utf8, PagePoint origin, const FontSpec& font) override;
    void drawImage(const Image& image, PagePoint at, float width, float height) override;
    float textWidth(std::string_view utf8, const FontSpec& font) const override;

    // The Qt font for a facade font of `size` page units on this sink's device. Names
    // the machine lacks fall back to DejaVu Sans (DejaVu Sans Mono for fixed-pitch ones).
    QFont qtFont(const FontSpec& font) const;

  protected:
    QPainter& painter() { return painter_; }
    int pagesBegun() const { return pagesBegun_; }

  private:
    void useFlippedTransform();
    QPointF toDevice(PagePoint p) const;

    QPainter& painter_;
    float pageHeight_;
    double k_;
    int pagesBegun_ = 0;
};

// Maps a facade colour to Qt.
QColor toQColor(const Color& color);
// The facade's image as a QImage (a deep copy).
QImage toQImage(const Image& image);
// A QImage as the facade's image (ARGB32, row 0 at the top).
Image fromQImage(const QImage& image);
// The page path as a Qt path in page coordinates (winding fill).
QPainterPath toQPainterPath(const PagePath& path);

}  // namespace platform
