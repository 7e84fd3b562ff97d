// QPainter back end of the drawing facade (see qpainter_sink.hpp).
#include "platform/gui/qpainter_sink.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPen>
#include <QString>
#include <algorithm>

namespace platform {

namespace {

// Turns page drawing, in points with y pointing up, into QPainter calls on a device whose y points
// down. Paths are drawn under a flipping transform, while text and images get their position
// flipped by hand so that they are not mirrored. Each drawing call sets the world transform
// afresh, so none depends on what the one before left behind. The scale k_ and the current page
// height are shared by all of these conversions, and text is measured with the same font it is
// drawn in.
constexpr const char* kFallbackFamily = "DejaVu Sans";
constexpr const char* kFallbackFixedFamily = "DejaVu Sans Mono";

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Matches anywhere in the name and in any case, so "Menlo-Regular" counts as fixed pitch.
bool namesFixedPitch(const QString& name) {
    static const char* const fixed[] = {"Courier", "Menlo", "Monaco", "Mono", "Fixed"};
    return std::any_of(std::begin(fixed), std::end(fixed),
                       [&](const char* f) { return name.contains(QLatin1String(f), Qt::CaseInsensitive); });
}

}  // namespace

QColor toQColor(const Color& c) {
    auto unit = [](float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(unit(c.r)), static_cast<float>(unit(c.g)),
                            static_cast<float>(unit(c.b)), static_cast<float>(unit(c.a)));
}

// Returns a null image when a side is not positive or there are fewer pixels than width times
// height; drawImage then draws nothing.
QImage toQImage(const Image& image) {
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return QImage();
    for (int row = 0; row < image.height; ++row) {
        // Copied row by row through scanLine, which finds each row's start whatever the image's
        // stride.
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        std::copy_n(image.argb.begin() + static_cast<std::ptrdiff_t>(row) * image.width, image.width, line);
    }
    return out;
}

Image fromQImage(const QImage& source) {
    // Converting first makes every pixel one 32-bit value, which the row copy below relies on.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Image out;
    out.width = image.width();
    out.height = image.height();
    out.argb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int row = 0; row < out.height; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        std::copy_n(line, out.width, out.argb.begin() + static_cast<std::ptrdiff_t>(row) * out.width);
    }
    return out;
}

QPainterPath toQPainterPath(const PagePath& path) {
    QPainterPath out;
    // Non-zero winding: an inner outline cuts a hole only if it runs the opposite way to the outer
    // one.
    out.setFillRule(Qt::WindingFill);
    for (const Subpath& sub : path) {
        if (sub.points.empty()) continue;
        out.moveTo(sub.points.front().x, sub.points.front().y);
        for (std::size_t i = 1; i < sub.points.size(); ++i) out.lineTo(sub.points[i].x, sub.points[i].y);
        if (sub.closed) out.closeSubpath();
    }
    return out;
}

// The painter must already be active, since render hints are set on it here. A scale that is not
// positive falls back to 1, which keeps the later divisions by k_ valid.
QPainterSink::QPainterSink(QPainter& painter, float pageWidth, float pageHeight, double deviceUnitsPerPoint)
    : painter_(painter), pageHeight_(pageHeight), k_(deviceUnitsPerPoint > 0 ? deviceUnitsPerPoint : 1.0) {
    (void)pageWidth;
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// Replaces the world transform rather than adding to it. With k_ = 10 and a page height of 842,
// the point (72, 770) lands at (720, 8420 - 7700) = (720, 720), the same result as toDevice.
void QPainterSink::useFlippedTransform() {
    painter_.setWorldTransform(QTransform(k_, 0, 0, -k_, 0, k_ * pageHeight_));
}

QPointF QPainterSink::toDevice(PagePoint p) const { return QPointF(k_ * p.x, k_ * (pageHeight_ - p.y)); }

void QPainterSink::beginPage(float /*width*/, float height) {
    // The flip depends on this height, so it must be set before anything is drawn on the page.
    pageHeight_ = height;
    ++pagesBegun_;
}

void QPainterSink::endPage() {}

// The painter's saved state includes its clip, so restoring is how a clip is widened again.
void QPainterSink::saveState() { painter_.save(); }
void QPainterSink::restoreState() { painter_.restore(); }

void QPainterSink::strokePath(const PagePath& path, const StrokeStyle& style) {
    useFlippedTransform();
    QPen pen(toQColor(style.color));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const bool hairline = style.lineWidth <= 0;
    // A zero width is the thinnest line the device can show (one device unit), as in
    // PostScript; Qt then measures its dashes in device units, not page units.
    const double width = hairline ? 0.0 : style.lineWidth;
    const double unit = hairline ? 1.0 / k_ : width;
    pen.setWidthF(width);
    if (!style.dashes.empty()) {
        QList<qreal> pattern;
        for (float d : style.dashes) pattern.append(std::max(static_cast<double>(d), 0.0) / unit);
        if (pattern.size() % 2 == 1) pattern.append(pattern);  // an odd list repeats, as in PostScript
        pen.setDashPattern(pattern);
        pen.setDashOffset(style.dashPhase / unit);
    }
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(toQPainterPath(path));
}

void QPainterSink::fillPath(const PagePath& path, const Color& color) {
    useFlippedTransform();
    painter_.fillPath(toQPainterPath(path), toQColor(color));
}

void QPainterSink::clipPath(const PagePath& path) {
    useFlippedTransform();
    // A new clip narrows the current one; only when there is none does it stand alone. The path is
    // mapped by the transform in force now, so later transforms do not move the clip.
    painter_.setClipPath(toQPainterPath(path), painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

// Splits the name at its first hyphen: "Helvetica-BoldOblique" asks for family Helvetica, bold and
// italic. An unknown family gets a fallback of matching pitch but keeps the style, so a missing
// "Courier-Bold" comes out as bold DejaVu Sans Mono.
QFont QPainterSink::qtFont(const FontSpec& spec) const {
    QString name = QString::fromStdString(spec.name);
    QFont font;
    const QString family = name.section(QLatin1Char('-'), 0, 0);
    const QString style = name.section(QLatin1Char('-'), 1);
    if (name.isEmpty() || name == QLatin1String("System") || !QFontDatabase::hasFamily(family)) {
        font.setFamily(QLatin1String(namesFixedPitch(name) ? kFallbackFixedFamily : kFallbackFamily));
    } else {
        font.setFamily(family);
    }
    if (style.contains(QLatin1String("Bold"), Qt::CaseInsensitive) ||
        style.contains(QLatin1String("Heavy"), Qt::CaseInsensitive))
        font.setBold(true);
    else if (style.contains(QLatin1String("Medium"), Qt::CaseInsensitive))
        font.setWeight(QFont::Medium);
    if (style.contains(QLatin1String("Italic"), Qt::CaseInsensitive) ||
        style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive))
        font.setItalic(true);
    // The font is made in device units at its true size for this device (texts are drawn
    // unscaled): Qt shares its font engines between devices by pixel size, and an
    // engine made for paper under a scaled painter (a point size of a tenth, say) would
    // hand that point size to every screen font of the same pixel size: menus and
    // combo boxes then draw their labels in it, too small to see.
    const QPaintDevice* device = painter_.device();
    const double dpi = device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
    // Size 12 at k_ = 1 on a 96 dpi screen gives 9 points, which is 12 pixels; at k_ = 10 on a 720
    // dpi device it gives 12 points, or 120 units. The floor keeps the size positive.
    font.setPointSizeF(std::max(0.5, static_cast<double>(spec.size) * k_ * 72.0 / dpi));
    return font;
}

void QPainterSink::drawText(std::string_view utf8, PagePoint origin, const FontSpec& spec) {
    if (utf8.empty() || spec.size <= 0) return;
    const QPointF at = toDevice(origin);
    // Only moves the origin to the text's baseline start; the font already carries the scale, and
    // a flip would mirror the letters.
    painter_.setWorldTransform(QTransform::fromTranslate(at.x(), at.y()));
    painter_.setFont(qtFont(spec));
    painter_.setPen(toQColor(spec.color));
    painter_.drawText(QPointF(0, 0), fromUtf8(utf8));
}

void QPainterSink::drawImage(const Image& image, PagePoint at, float width, float height) {
    const QImage picture = toQImage(image);
    if (picture.isNull() || width <= 0 || height <= 0) return;
    painter_.setWorldTransform(QTransform::fromScale(k_, k_));
    // The position given is the image's lower left corner, while Qt wants the top edge measured
    // downwards: on a page 842 high, an image 50 high at y = 100 starts at 692.
    painter_.drawImage(QRectF(at.x, pageHeight_ - at.y - height, width, height), picture);
}

// Measures with the drawing font on the drawing device, in device units, then divides by k_ to
// return page points that agree with drawText.
float QPainterSink::textWidth(std::string_view utf8, const FontSpec& spec) const {
    if (spec.size <= 0) return 0;
    const QFontMetricsF metrics(qtFont(spec), painter_.device());
    return static_cast<float>(metrics.horizontalAdvance(fromUtf8(utf8)) / k_);
}

}  // namespace platform
