// Graphics state and path building of the drawing facade; back ends see only
// resolved page-space primitives.
#include "platform/pdf_consumer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Turns drawing calls in user units into page-space primitives for a DrawingSink. Path calls map
// each point through the transform in force at that moment and collect subpaths in path_; stroke,
// fill and clip then take the path away and hand it to the sink. Text and images go to the sink
// directly. save and restore keep the state on a stack and tell the sink in step, but the current
// path is not part of that state.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Largest distance between a flattened arc and the true circle, in page units.
constexpr float kArcTolerance = 0.05f;

}  // namespace

// The pair (a, b) is the scale times the cosine and sine of the rotation, so its length is the
// scale: a = 0, b = 2 gives 2.
float PDFConsumer::Transform::scale() const { return std::hypot(a, b); }

PDFConsumer::PDFConsumer(DrawingSink& sink, float width, float height)
    : sink_(sink), width_(width), height_(height) {}

void PDFConsumer::beginpage() { sink_.beginPage(width_, height_); }
void PDFConsumer::endpage() { sink_.endPage(); }

void PDFConsumer::save() {
    saved_.push_back(state_);
    sink_.saveState();
}

void PDFConsumer::restore() {
    if (saved_.empty()) return;  // unbalanced restore: nothing to pop
    state_ = std::move(saved_.back());
    saved_.pop_back();
    sink_.restoreState();
}

// tx and ty stay, so scaling is about the current user origin.
void PDFConsumer::scale(float factor) {
    Transform& t = state_.transform;
    t.a *= factor;
    t.b *= factor;
}

void PDFConsumer::translate(float x, float y) {
    Transform& t = state_.transform;
    // The offset goes through the current transform: after scale(2), translate(10, 0) moves the
    // origin 20 page units.
    const PagePoint origin = t.map(x, y);
    t.tx = origin.x;
    t.ty = origin.y;
}

void PDFConsumer::rotate(float radians) {
    Transform& t = state_.transform;
    const float c = std::cos(radians), s = std::sin(radians);
    // Both results need the old a and b, so neither is stored until both are computed.
    const float a = t.a * c - t.b * s;
    const float b = t.b * c + t.a * s;
    t.a = a;
    t.b = b;
}

void PDFConsumer::setlinewidth(float width) { state_.lineWidth = width; }

void PDFConsumer::setdash(std::vector<float> lengths, float phase) {
    // A pattern such as {0, 0}, or one with a negative or NaN length, becomes a solid line.
    const bool usable = std::any_of(lengths.begin(), lengths.end(), [](float d) { return d > 0; }) &&
                        std::all_of(lengths.begin(), lengths.end(), [](float d) { return d >= 0; });
    state_.dashes = usable ? std::move(lengths) : std::vector<float>{};
    state_.dashPhase = phase;
}

void PDFConsumer::setfont(std::string_view name, float size, const Color& color) {
    state_.font.name = std::string(name);
    state_.font.size = size;
    state_.font.color = color;
}

void PDFConsumer::setRGBColor(float r, float g, float b) {
    state_.fill = state_.stroke = Color{r, g, b, 1};
}

void PDFConsumer::setRGBColor(float r, float g, float b, float alpha) {
    state_.fill = Color{r, g, b, 1};
    state_.stroke = Color{r, g, b, alpha};
}

void PDFConsumer::setFillColor(const Color& color) { state_.fill = color; }
void PDFConsumer::setStrokeColor(const Color& color) { state_.stroke = color; }

void PDFConsumer::newpath() {
    path_.clear();
    broken_ = false;
}

void PDFConsumer::moveto(float x, float y) {
    broken_ = !std::isfinite(x) || !std::isfinite(y);
    if (!broken_) path_.push_back(Subpath{{state_.transform.map(x, y)}, false});
}

void PDFConsumer::lineToPage(PagePoint p) {
    if (path_.empty() || path_.back().closed) {
        // A line with no current point starts a subpath there (a closed subpath's next
        // segment starts at its first point, as in PostScript).
        const PagePoint start = path_.empty() ? p : path_.back().points.front();
        path_.push_back(Subpath{{start}, false});
    }
    // On an empty path p was also stored as the start, which gives a zero-length line.
    path_.back().points.push_back(p);
}

void PDFConsumer::lineto(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        broken_ = true;
        return;
    }
    // First finite point after a gap: points 1, 2, NaN, 3, 4 give the two pieces 1-2 and 3-4.
    if (broken_) {
        broken_ = false;
        moveto(x, y);
        return;
    }
    lineToPage(state_.transform.map(x, y));
}

void PDFConsumer::arc(float x, float y, float r, float t0, float t1) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r) || !std::isfinite(t0) ||
        !std::isfinite(t1))
        return;
    r = std::fabs(r);
    // Towards increasing angle: t1 below t0 goes the long way round.
    float sweep = t1 - t0;
    // fmod keeps the sign, so the sum is a positive sweep of at most one turn: from pi/2 to 0,
    // -pi/2 becomes 3pi/2.
    if (sweep < 0) sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
    const float pageRadius = r * state_.transform.scale();
    float step = 10.0f * std::numbers::pi_v<float> / 180.0f;
    // A chord over angle s strays r(1 - cos(s/2)) from the circle; solving for s gives this step.
    // At page radius 100 it is about 3.6 degrees, or 100 pieces for a full circle. Small radii
    // keep the 10 degree step.
    if (pageRadius > kArcTolerance) step = std::min(step, 2.0f * std::acos(1.0f - kArcTolerance / pageRadius));
    // The floor of a quarter degree limits a full turn to about 1440 pieces and keeps the step
    // above 0 when acos gives 0 for a huge radius.
    step = std::max(step, 0.25f * std::numbers::pi_v<float> / 180.0f);
    const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / step)));
    const PagePoint first = state_.transform.map(x + r * std::cos(t0), y + r * std::sin(t0));
    // PostScript joins an arc to the current point with a line; without one it starts a subpath.
    if (path_.empty() || path_.back().closed)
        path_.push_back(Subpath{{first}, false});
    else
        path_.back().points.push_back(first);
    for (int i = 1; i <= pieces; ++i) {
        // Computed from i, not by adding steps, so rounding does not build up towards the end
        // angle.
        const float t = t0 + sweep * static_cast<float>(i) / static_cast<float>(pieces);
        path_.back().points.push_back(state_.transform.map(x + r * std::cos(t), y + r * std::sin(t)));
    }
}

void PDFConsumer::rect(float x, float y, float width, float height) {
    const Transform& t = state_.transform;
    // Mapping all four corners keeps the rectangle right under rotation. It is closed, so a
    // following lineto starts from the corner (x, y).
    path_.push_back(Subpath{{t.map(x, y), t.map(x + width, y), t.map(x + width, y + height), t.map(x, y + height)},
                            true});
}

void PDFConsumer::closepath() {
    if (!path_.empty()) path_.back().closed = true;
}

PagePath PDFConsumer::takePath() {
    broken_ = false;
    PagePath path;
    // The swap leaves path_ empty, so the next drawing starts afresh.
    path.swap(path_);
    return path;
}

void PDFConsumer::stroke() {
    const float s = state_.transform.scale();
    // Width and dashes take the scale in force now, not the one the points were mapped with: at
    // scale 2, width 1.5 and dashes {2, 6} become 3 and {4, 12}.
    StrokeStyle style{state_.stroke, state_.lineWidth * s, state_.dashes, state_.dashPhase * s};
    for (float& d : style.dashes) d *= s;
    const PagePath path = takePath();
    if (!path.empty()) sink_.strokePath(path, style);
}

void PDFConsumer::fill() {
    const PagePath path = takePath();
    if (!path.empty()) sink_.fillPath(path, state_.fill);
}

// Unlike stroke and fill, an empty path is passed on too; skipping it would leave the old clip in
// place.
void PDFConsumer::clip() { sink_.clipPath(takePath()); }

void PDFConsumer::show(std::string_view utf8, float x, float y) {
    FontSpec font = state_.font;
    font.size *= state_.transform.scale();
    sink_.drawText(utf8, state_.transform.map(x, y), font);
}

float PDFConsumer::stringWidth(std::string_view utf8) const {
    const float s = state_.transform.scale();
    // Avoids dividing by zero below; text at scale 0 has no width.
    if (s == 0) return 0;
    FontSpec font = state_.font;
    // Measured at the size show would draw, then divided back into user units.
    font.size *= s;
    return sink_.textWidth(utf8, font) / s;
}

void PDFConsumer::image(const Image& picture, float x, float y, float width, float height) {
    const float s = state_.transform.scale();
    sink_.drawImage(picture, state_.transform.map(x, y), width * s, height * s);
}

}  // namespace platform
