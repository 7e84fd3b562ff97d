#pragma once
// The drawing facade of the result views: PostScript-like operations (moveto, lineto,
// arc, show, setRGBColor ...) over one page. Every view draws only through it, so one
// scene can go to a widget, a PNG, a PDF, a printer or the recording back end of the
// tests without knowing which.
//
// Design: the facade itself keeps the whole graphics state (transform, colours, line
// width, dashes, font, current path) and resolves every operation into page
// coordinates before a back end sees it. A back end (a `DrawingSink`) only receives
// finished primitives: a stroked or filled path, a clip, an upright text or an image,
// each with its resolved state. So the coordinate rules live here, once:
// - Page coordinates are y-up with the origin at the bottom left of the box, in points.
// - The user transform is built from scale (uniform), rotate and translate, so circles
//   stay circles; arcs are flattened into lines here, always sweeping towards
//   increasing angle (t1 < t0 goes the long way round).
// - Dash lengths and line widths are absolute user units, scaled by the transform
//   (never multiples of the pen width).
// - A text's origin is the left end of its baseline; texts are drawn upright at the
//   mapped origin whatever the rotation, with the font size scaled by the transform.
// - A non-finite point (an interpolated curve with no value there) breaks the path: the
//   next finite point starts a new subpath, so no NaN ever reaches a back end.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;
};

struct PagePoint {
    float x = 0, y = 0;
    bool operator==(const PagePoint&) const = default;
};

// One subpath: points joined by straight lines, closed or open.
struct Subpath {
    std::vector<PagePoint> points;
    bool closed = false;
};
using PagePath = std::vector<Subpath>;

// A picture in memory: 32-bit 0xAARRGGBB pixels, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

struct StrokeStyle {
    Color color;
    float lineWidth = 1;              // page units
    std::vector<float> dashes;        // page units; empty for a solid line
    float dashPhase = 0;              // page units
};

struct FontSpec {
    std::string name = "System";      // back ends map names they lack to DejaVu Sans
    float size = 12;                  // page units
    Color color;
};

// What a back end receives. Paths, points and rectangles are in page coordinates.
class DrawingSink {
public:
    virtual ~DrawingSink() = default;
    virtual void beginPage(float width, float height) = 0;
    virtual void endPage() = 0;
    virtual void saveState() = 0;     // clip state only; the facade keeps the rest
    virtual void restoreState() = 0;
    virtual void strokePath(const PagePath& path, const StrokeStyle& style) = 0;
    virtual void fillPath(const PagePath& path, const Color& color) = 0;
    virtual void clipPath(const PagePath& path) = 0;  // intersects the current clip
    virtual void drawText(std::string_view utf8, PagePoint origin, const FontSpec& font) = 0;
    // Upright image into the page rectangle whose bottom-left corner is `at`.
    virtual void drawImage(const Image& image, PagePoint at, float width, float height) = 0;
    // Advance width of the text in page units for layout.
    virtual float textWidth(std::string_view utf8, const FontSpec& font) const = 0;
};

class PDFConsumer {
public:
    // Draws on `sink` (not owned; it must outlive the consumer) over a page of the given
    // size in points.
    PDFConsumer(DrawingSink& sink, float width, float height);

    float width() const { return width_; }
    float height() const { return height_; }

    void beginpage();
    void endpage();

    void save();
    void restore();
    void scale(float factor);
    void translate(float x, float y);
    void rotate(float radians);

    void setlinewidth(float width);
    // Dash pattern in user units (empty: solid), e.g. {2, 2, 6, 2}.
    void setdash(std::vector<float> lengths, float phase = 0);
    void setfont(std::string_view name, float size, const Color& color);
    void setRGBColor(float r, float g, float b);                // fill and stroke, opaque
    void setRGBColor(float r, float g, float b, float alpha);   // opaque fill, stroke with alpha
    void setRGB(const Color& color) { setRGBColor(color.r, color.g, color.b); }
    void setFillColor(const Color& color);                      // with its alpha
    void setStrokeColor(const Color& color);                    // with its alpha

    void newpath();
    void moveto(float x, float y);
    void lineto(float x, float y);
    void arc(float x, float y, float r, float t0, float t1);
    void rect(float x, float y, float width, float height);
    void closepath();

    // Each consumes the current path, as in PostScript.
    void stroke();
    void fill();
    void clip();

    void show(std::string_view utf8, float x, float y);
    float stringWidth(std::string_view utf8) const;  // user units, current font
    void image(const Image& picture, float x, float y, float width, float height);

private:
    struct Transform {  // page = (a x - b y + tx, b x + a y + ty): uniform scale and rotation
        float a = 1, b = 0, tx = 0, ty = 0;
        PagePoint map(float x, float y) const { return {a * x - b * y + tx, b * x + a * y + ty}; }
        float scale() const;
    };
    struct State {
        Transform transform;
        Color fill;
        Color stroke;
        float lineWidth = 1;
        std::vector<float> dashes;
        float dashPhase = 0;
        FontSpec font;
    };

    void lineToPage(PagePoint p);
    PagePath takePath();

    DrawingSink& sink_;
    float width_;
    float height_;
    State state_;
    std::vector<State> saved_;
    PagePath path_;
    bool broken_ = false;  // the last point given was not finite
};

}  // namespace platform
