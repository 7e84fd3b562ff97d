// Geometry view: projection, segment colours, marks, captions, selection and panning
// (see geometry_view.hpp).
#include "views/geometry_view.hpp"

#include <algorithm>
#include <cmath>

#include "views/wire_current.hpp"

namespace kalvor {

namespace {

// Draws the antenna wires as a rotated projection, coloured by current, with feedpoints, loads,
// axes and the selected segment's values on top. updateWithArray supplies a run's data and
// refreshCurrents the view settings; draw then rotates the coordinates, sets currentScale_ and
// paints from back to front. Selection and panning are changed by the mouse handlers, which set
// needsDisplay_ for the next draw. Picking inverts the scale left by the last draw, so a click
// refers to the picture as it was last painted.
const platform::Color kWhite{1, 1, 1, 1};
const platform::Color kBlack{0, 0, 0, 1};
const platform::Color kGreen{0, 1, 0, 1};
const platform::Color kPlainGrey{0.2f, 0.2f, 0.2f, 1};
constexpr float kPi = 3.14159265358979f;

// Index of a value in 0 ... 1 on a 255-step scale; what is not a number counts as 0.
std::int64_t steps255(float value) {
    // The value is clamped before the cast because converting an out-of-range float to an integer
    // is undefined. 0.5 becomes 127.
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(255.0f * value, -1e6f, 1e6f)));
}

std::int64_t truncated(float value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(value, -1e9f, 1e9f)));
}

// Indices wrap into their table with a non-negative result (a negative phase term reads
// the previous brightness row, never before the table).
const platform::Color& entry(std::span<const platform::Color> table, std::int64_t index) {
    // Static because a reference to it is returned.
    static const platform::Color kMissing{0, 0, 0, 1};
    if (table.empty()) return kMissing;
    const auto n = static_cast<std::int64_t>(table.size());
    // The second modulo lifts negative remainders: index -3 in a table of 256 reads entry 253.
    return table[static_cast<std::size_t>(((index % n) + n) % n)];
}

// Squared distance; it is used just for comparisons, so no root is needed.
float distance2(float du, float dv) { return du * du + dv * dv; }

}  // namespace

GeometryView::GeometryView(CurrentColorTables colors) : colors_(colors) {}

// Radius in model units. It is multiplied by the scale factor, which grows with zoom, so the drawn
// cap still grows, roughly as zoom to the power 0.78.
float GeometryView::endCap() const { return 0.001f / std::pow(zoom_, 0.22f); }

bool GeometryView::validateTag(std::int64_t tag) const {
    return GeometryPlot::validateTag(tag, exceptions_, geometryOptions_.radials);
}

// One radial record for the tag is enough, whatever other records the same tag has.
bool GeometryView::isRadial(std::int64_t tag) const {
    return std::any_of(exceptions_.begin(), exceptions_.end(),
                       [&](const Exception& e) { return e.tag() == tag && e.wireType() == Exception::kRadial; });
}

// Replaces the run's data and carries the selection over to the visible segment closest to the old
// one. Options and exceptions are stored before that search because validateTag reads both. If no
// segment qualifies, the selection ends up empty.
void GeometryView::updateWithArray(std::vector<WireArray> arrays, std::vector<FeedpointInfo> feedpoints,
                                   std::vector<LoadInfo> loads, std::vector<Exception> exceptions,
                                   const GeometryOptions& options, GeometryViewClient* client) {
    geometryOptions_ = options;
    client_ = client;
    const bool hadSelection = caption_ != nullptr;
    // The old position is copied now, since caption_ is released before the search.
    const GeometryCoord remembered = hadSelection ? caption_->info()->coord : GeometryCoord{};
    arrayOfGeometryArrays_ = std::move(arrays);
    exceptions_ = std::move(exceptions);  // the visibility rule below uses the new run's records
    caption_.reset();
    captionIndex_ = 0;
    if (hadSelection) {
        float best = 1e7f;
        for (std::size_t i = 0; i < arrayOfGeometryArrays_.size(); ++i) {
            for (const GeometryElementPtr& e : arrayOfGeometryArrays_[i]) {
                const GeometryInfo* g = e->info();
                if (!validateTag(g->tag) || !g->placed) continue;
                const float dx = g->coord.x - remembered.x, dy = g->coord.y - remembered.y,
                            dz = g->coord.z - remembered.z;
                // Measured in model x, y, z rather than in the projection, so the match does not
                // depend on the viewing angle.
                const float d = dx * dx + dy * dy + dz * dz;
                if (d < best) {
                    best = d;
                    caption_ = e;
                    captionIndex_ = static_cast<std::int64_t>(i);
                }
            }
        }
    }
    feedpoints_ = std::move(feedpoints);
    loads_ = std::move(loads);
    needsDisplay_ = true;
}

void GeometryView::refreshCurrents(std::int64_t mode, float azimuth, float elevation, float zoom,
                                   const GeometryOptions& options) {
    // A mode outside the known range is clamped, so it selects the nearest valid mode.
    currentType_ = std::clamp<std::int64_t>(mode, kPlain, kCurrentGradient);
    azAngle_ = azimuth;
    elAngle_ = elevation;
    // Zoom is raised to fractional powers and divided by, so it has to be positive and finite;
    // zero, negative or NaN values become 1.
    zoom_ = zoom > 0 && std::isfinite(zoom) ? zoom : 1.0f;
    geometryOptions_ = options;
    needsDisplay_ = true;
}

// Resets the wires before turning them by the current angles. The Z rotation has to precede the X
// rotation, as the two do not commute. An elevation of 90 gives no X rotation. The unit vectors
// get the same two turns, so the axis cross agrees with the wires.
void GeometryView::rotate() {
    for (const WireArray& wire : arrayOfGeometryArrays_) {
        Transform::reset(wire);
        Transform::rotateZ(wire, azAngle_);
        Transform::rotateX(wire, elAngle_ - 90);
    }
    Transform::initializeUnitVectors(&unitVectors_);
    Transform::rotateUnitVectorsZ(&unitVectors_, azAngle_);
    Transform::rotateUnitVectorsX(&unitVectors_, elAngle_ - 90);
}

void GeometryView::draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen) {
    g.save();
    // A print has no window behind it, so it paints its own white ground and black frame.
    if (!isScreen) {
        g.setRGB(kWhite);
        g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
        g.fill();
        g.setRGB(kBlack);
        g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
        g.stroke();
        // Clips to the page so that zoomed or panned wires stay inside the frame.
        g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
        g.clip();
        printWidth_ = bounds.width;
        g.setfont("System", 11.8f, kBlack);
    }
    // Half the shorter side times 0.75 leaves a margin at zoom 1: bounds of 600 by 400 give a
    // factor of 150. The pan is added to the centre, so it is in page units and does not scale
    // with zoom.
    const float s = std::min(bounds.width, bounds.height) / 2;
    currentScale_ = Scale{bounds.x + bounds.width / 2 + panx_, bounds.y + bounds.height / 2 + pany_,
                          s * zoom_ * 0.75f};
    // Has to come before the drawing calls, which read the rotated u, v and w.
    rotate();

    // Runs first for two reasons: the marks must lie on top of the wires, and it sets
    // drawnMaxCurrent_ and drawnGradientScale_, which label the colour bar below.
    drawSegments(g, currentType_);
    drawFeedpoints(g);
    drawLoads(g);
    drawCaptions(g, bounds);
    const platform::PagePoint origin{bounds.x, bounds.y};
    const std::string amperes = formatText("%.3g A", static_cast<double>(drawnMaxCurrent_));
    switch (currentType_) {
        case kScaledMagnitude:
            // false bends the bar by the same fourth root that segmentColor applies in this mode.
            drawCurrentScaleForPower(g, false, origin, amperes);
            break;
        case kMagnitude:
            drawCurrentScaleForPower(g, true, origin, amperes);
            break;
        case kCurrentGradient:
            drawCurrentScaleForPower(g, true, origin,
                                     formatText("%.3g A/\u03bb", static_cast<double>(drawnGradientScale_)));
            break;
        case kMagnitudeAndPhase:
        case kMagnitudeAndRelativePhase:
            drawHSV(g, origin);
            break;
        default:
            break;
    }
    if (!isScreen) {
        g.setfont("System", 11.8f, kBlack);
        const float x = bounds.x, y = bounds.y + 9;
        if (currentType_ != kPlain) g.show(geometryModeTitle(currentType_), x + 120, y);
        g.show(formatText("Elevation %.0f\u00B0", static_cast<double>(elAngle_)), x + printWidth_ - 200, y);
        // Shifts the angle by 270 degrees and wraps it once: 300 is shown as 30, and 90 gives
        // -180, shown as 180.
        float azimuth = azAngle_ - 270;
        if (azimuth < 0) azimuth += 360;
        g.show(formatText("Azimuth %.0f\u00B0", static_cast<double>(azimuth)), x + printWidth_ - 100, y);
    }
    g.restore();
    needsDisplay_ = false;
}

// Turns a segment's current, phase or gradient into a table colour. gradientScale matters in the
// gradient mode alone and must be positive; an unknown mode gives plain grey.
platform::Color GeometryView::segmentColor(const GeometryInfo& s, std::int64_t mode, float gradientScale) const {
    switch (mode) {
        case kScaledMagnitude:
            // The fourth root lifts weak currents into visible colours: 0.0625 becomes 0.5 and
            // reads entry 127, where the linear mode would read entry 15.
            return entry(colors_.magnitude, steps255(std::pow(std::max(s.current, 0.0f), 0.25f)));
        case kMagnitude:
            return entry(colors_.magnitude, steps255(s.current));
        case kMagnitudeAndPhase:
            // The table has 64 entries per brightness row, and 0.175 maps 360 degrees to 63. A
            // current of 0.5 at phase 90 reads entry 127 * 64 + 15 = 8143.
            return entry(colors_.magnitudeAndPhase, 64 * steps255(s.current) + truncated(0.175f * s.phase));
        case kMagnitudeAndRelativePhase:
            return entry(colors_.magnitudeAndPhase, 64 * steps255(s.current) + truncated(63 * s.angle));
        case kCurrentGradient:
            // The ratio is limited to 0 ... 1 before the root; a quarter of the scale gives 0.5,
            // entry 127. The order of the arguments to max turns a NaN ratio into 0.
            return entry(colors_.magnitude,
                         steps255(std::sqrt(std::min(1.0f, std::max(0.0f, s.currentGradient / gradientScale)))));
        default:
            return kPlainGrey;
    }
}

// Takes the rotated u and v, so rotate must have run. The width is in page units and does not grow
// with zoom.
void GeometryView::line(platform::PDFConsumer& g, const GeometryCoord& a, const GeometryCoord& b,
                        const platform::Color& color, float width) {
    const platform::PagePoint pa = currentScale_.map(a.u, a.v), pb = currentScale_.map(b.u, b.v);
    g.setlinewidth(width);
    g.setRGB(color);
    g.newpath();
    g.moveto(pa.x, pa.y);
    g.lineto(pb.x, pb.y);
    g.stroke();
}

// centre and radius are already in page units. The colour, and with an outline the line width,
// stay changed afterwards; callers that care save and restore the state.
void GeometryView::disc(platform::PDFConsumer& g, platform::PagePoint centre, float radius,
                        const platform::Color& fill, bool outline) {
    g.setRGB(fill);
    g.newpath();
    g.arc(centre.x, centre.y, radius, 0, 2 * kPi);
    g.closepath();
    g.fill();
    if (outline) {
        g.setlinewidth(1);
        g.setRGB(kBlack);
        g.arc(centre.x, centre.y, radius, 0, 2 * kPi);
        g.closepath();
        g.stroke();
    }
}

// Collects the visible segments, sorts them by depth, derives the gradient scale and then paints.
// The gradient scale and the peak current are kept in members for the labels in draw.
void GeometryView::drawSegments(platform::PDFConsumer& g, std::int64_t mode) {
    std::vector<const GeometryInfo*> segments;
    float gradientSum = 0;
    for (const WireArray& wire : arrayOfGeometryArrays_) {
        for (const GeometryElementPtr& e : wire) {
            const GeometryInfo* s = e->info();
            // Segments whose wire has no structure-table row have no ends to draw.
            if (!s->placed || !validateTag(s->tag)) continue;
            segments.push_back(s);
            // One infinite or NaN gradient would spoil the sum and with it the colour of the other
            // segments.
            if (std::isfinite(s->currentGradient)) gradientSum += s->currentGradient;
        }
    }
    // Ascending w means that segments with a larger w are painted later and cover the others. The
    // stable sort keeps equal depths in wire order, so the picture does not flicker between draws.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const GeometryInfo* a, const GeometryInfo* b) { return a->coord.w < b->coord.w; });
    // Full colour is reached at three times the mean gradient: 10 segments with a sum of 2 give
    // about 0.6. The small constants avoid a division by zero, and an empty view gives 3.
    const float gradientScale = 3 * (1e-4f + gradientSum) / (1e-4f + static_cast<float>(segments.size()));
    drawnGradientScale_ = gradientScale;
    // Reset on each draw, so the label follows the segments visible now.
    drawnMaxCurrent_ = 0;
    for (const GeometryInfo* s : segments) drawnMaxCurrent_ = std::max(drawnMaxCurrent_, s->maxCurrent);
    g.save();
    for (const GeometryInfo* s : segments) {
        const platform::Color color = segmentColor(*s, mode, gradientScale);
        const bool radial = isRadial(s->tag);
        // The wider white line underneath leaves a gap around the wire where it crosses over one
        // painted earlier.
        line(g, s->end[0], s->end[1], kWhite, 3.5f);
        line(g, s->end[0], s->end[1], color, radial ? 1.1f : 2.0f);
        const float radius = (radial ? radialEndCap() : endCap()) * currentScale_.factor;
        // Round caps close the notches where segments meet at an angle.
        for (const GeometryCoord& end : s->end) disc(g, currentScale_.map(end.u, end.v), radius, color, false);
    }
    g.restore();
}

// Looks at the first element of a wire only, so it relies on a wire's elements sharing one tag.
// The result still belongs to the wire array.
const OutputGeometryElement* GeometryView::elementWithTag(std::int64_t tag) const {
    for (const WireArray& wire : arrayOfGeometryArrays_)
        if (!wire.empty() && wire.front()->tag() == tag) return wire.front().get();
    return nullptr;
}

// relativeSegment counts from 1 within the wire: if the wire starts at segment 21, relative
// segment 3 is segment 23. Returns null if the tag or segment is not found; the pointer is good as
// long as the element lives.
GeometryInfo* GeometryView::geometryInfoForTag(std::int64_t tag, std::int64_t relativeSegment) const {
    for (const WireArray& wire : arrayOfGeometryArrays_) {
        if (wire.empty() || wire.front()->tag() != tag) continue;
        const std::int64_t first = wire.front()->info()->segment;
        for (const GeometryElementPtr& e : wire)
            if (e->info()->segment - first + 1 == relativeSegment) return e->info();
        return nullptr;  // later arrays with the same tag are not searched
    }
    return nullptr;
}

void GeometryView::drawFeedpoints(platform::PDFConsumer& g) {
    // Dividing by zoom^0.88 nearly cancels the scale factor, so marks grow only as zoom^0.12 and
    // do not hide the wires at high zoom.
    const float f = std::pow(zoom_, 0.88f);
    const float radius = 0.012f / f * currentScale_.factor;
    g.save();
    for (const FeedpointInfo& feed : feedpoints_) {
        for (const WireArray& wire : arrayOfGeometryArrays_) {
            if (wire.empty() || wire.front()->tag() != feed.tagOfDestination) continue;
            const std::int64_t first = wire.front()->info()->segment;
            for (const GeometryElementPtr& e : wire) {
                const GeometryInfo* s = e->info();
                if (!s->placed) continue;
                // Current sources name their segment relative to the wire, other feeds by its
                // absolute number. On a wire starting at segment 21, the third segment is matched
                // by 3 for a current source and by 23 otherwise.
                const std::int64_t number = feed.currentSource ? s->segment - first + 1 : s->segment;
                if (number != feed.segmentOfDestination) continue;
                if (!feed.currentSource) {
                    disc(g, currentScale_.map(s->coord.u, s->coord.v), radius, kWhite, true);
                    continue;
                }
                float du = 0, dv = 0.0065f / f;
                if (const OutputGeometryElement* fed = elementWithTag(feed.tagOfDestination)) {
                    const GeometryInfo* w = fed->info();
                    const float eu = w->end[1].u - w->end[0].u, ev = w->end[1].v - w->end[0].v,
                                ew = w->end[1].w - w->end[0].w;
                    // Offsets the two discs along the wire by about 0.009 / f each way. With a
                    // radius of 0.012 / f they overlap, which sets a current source apart from the
                    // single disc of other feeds. Depth is part of the length, so the pair closes
                    // up when the wire is seen end-on; 0.001 prevents a division by zero.
                    const float k = 0.009f / (std::sqrt(eu * eu + ev * ev + ew * ew) + 0.001f) / f;
                    du = k * eu;
                    dv = k * ev;
                }
                disc(g, currentScale_.map(s->coord.u + du, s->coord.v + dv), radius, kWhite, true);
                disc(g, currentScale_.map(s->coord.u - du, s->coord.v - dv), radius, kWhite, true);
            }
        }
    }
    g.restore();
}

void GeometryView::drawLoads(platform::PDFConsumer& g) {
    const float f = std::pow(zoom_, 0.88f);
    g.save();
    g.setlinewidth(1);
    g.setRGB(kBlack);
    for (const LoadInfo& load : loads_) {
        // Loads with bit 128 set are shown only when the distributedLoads option is on.
        if ((load.type & 128) != 0 && !geometryOptions_.distributedLoads) continue;
        const GeometryInfo* s = geometryInfoForTag(load.tag, load.segment);
        if (!s || !s->placed) continue;
        const float du = s->end[1].u - s->end[0].u, dv = s->end[1].v - s->end[0].v;
        // Normalises by the projected length, so the cross keeps its size whatever the segment's
        // length; 0.001 covers a segment seen end-on.
        const float m = 0.015f / (std::sqrt(du * du + dv * dv) + 0.001f) / f;
        const float cu = (s->end[0].u + s->end[1].u) / 2, cv = (s->end[0].v + s->end[1].v) / 2;
        // The two strokes are the wire direction plus and minus its perpendicular, so the cross
        // sits at 45 degrees to the wire. For du = 1, dv = 0 they are (m, -m) and (m, m).
        const float a[2] = {m * du + m * dv, m * dv - m * du};
        const float b[2] = {m * du - m * dv, m * dv + m * du};
        for (const float* d : {a, b}) {
            const platform::PagePoint p0 = currentScale_.map(cu + d[0], cv + d[1]);
            const platform::PagePoint p1 = currentScale_.map(cu - d[0], cv - d[1]);
            g.newpath();
            g.moveto(p0.x, p0.y);
            g.lineto(p1.x, p1.y);
            g.stroke();
        }
    }
    g.restore();
}

// Draws the axis cross, then, if a segment is selected, its mark, position and current. It also
// passes the selected wire to the wire-current window, so that window is updated by drawing.
void GeometryView::drawCaptions(platform::PDFConsumer& g, const ViewRect& bounds) {
    const float w = bounds.width, h = bounds.height;
    const auto axisPoint = [&](const GeometryInfo& a) {
        // A unit vector is 24 page units long, and the cross sits 40 in from the right edge.
        // Rounding to half units keeps the thin lines crisp.
        return platform::PagePoint{std::trunc(24 * a.coord.u + w - 40) + 0.5f + bounds.x,
                                   std::trunc(24 * a.coord.v + h - 42) + 0.5f + bounds.y};
    };
    g.save();
    g.setlinewidth(0.85f);
    // Entry 0 is the origin of the cross; entries 1 to 3 are the tips of the axes.
    const platform::PagePoint origin = axisPoint(unitVectors_[0]);
    // Painted from 3 down to 1, so the red axis ends up on top where they overlap.
    const std::pair<int, platform::Color> axes[] = {{3, {0, 0.4f, 1, 1}}, {2, {0, 0.6f, 0, 1}}, {1, {1, 0, 0, 1}}};
    for (const auto& [index, color] : axes) {
        const platform::PagePoint tip = axisPoint(unitVectors_[static_cast<std::size_t>(index)]);
        g.setRGB(color);
        g.newpath();
        g.moveto(origin.x, origin.y);
        g.lineto(tip.x, tip.y);
        g.stroke();
    }
    g.restore();

    if (!caption_) return;
    const GeometryInfo* s = caption_->info();
    disc(g, currentScale_.map(s->coord.u, s->coord.v), 0.01f / std::pow(zoom_, 0.88f) * currentScale_.factor, kGreen,
         true);
    g.save();
    g.setfont("System", 10, kBlack);
    const float x = bounds.x + w - 180;
    g.show(formatText("(%8.2e, %8.2e, %8.2e)", static_cast<double>(s->coord.x), static_cast<double>(s->coord.y),
                     static_cast<double>(s->coord.z)),
           x, bounds.y + 52);
    // The sign is printed ahead of the i, so the number after it is the absolute value: 0.1 and
    // -0.02 read "1.00e-01 -i 2.00e-02".
    g.show(formatText("%8.2e %ci %8.2e", static_cast<double>(s->real), s->imag < 0 ? '-' : '+',
                     static_cast<double>(std::fabs(s->imag))),
           x, bounds.y + 31);
    g.show(formatText("%8.2e \u2220 %.1f\u00B0", static_cast<double>(s->mag), static_cast<double>(s->phase)), x,
           bounds.y + 14);
    g.restore();
    // captionIndex_ names the wire that holds the selected segment; it is checked against the
    // current arrays before use.
    if (wireCurrent_ && captionIndex_ >= 0 &&
        static_cast<std::size_t>(captionIndex_) < arrayOfGeometryArrays_.size()) {
        // The segments are copied into one contiguous list, as the arrays hold pointers.
        std::vector<GeometryInfo> wire;
        for (const GeometryElementPtr& e : arrayOfGeometryArrays_[static_cast<std::size_t>(captionIndex_)])
            wire.push_back(*e->info());
        wireCurrent_->newInfo(s, wire);
    }
}

// Draws the colour bar, its ticks and the two end labels relative to origin. linear has to match
// the mapping in segmentColor, or the bar would show other colours than the wires.
void GeometryView::drawCurrentScaleForPower(platform::PDFConsumer& g, bool linear, platform::PagePoint origin,
                                            const std::string& endValue) {
    g.save();
    g.translate(origin.x, origin.y);
    g.setlinewidth(5);
    // 64 short strokes, 1.2 apart and 1.6 long, overlap a little so that no gaps show between
    // colours.
    for (int k = 0; k <= 252; k += 4) {
        const std::int64_t index =
            linear ? k : steps255(std::pow(static_cast<float>(k) / 255.0f, 0.25f));
        g.setRGB(entry(colors_.magnitude, index));
        g.newpath();
        g.moveto(0.3f * static_cast<float>(k) + 20, 15);
        g.lineto(0.3f * static_cast<float>(k) + 21.6f, 15);
        g.stroke();
    }
    g.setlinewidth(1);
    g.setRGB(kBlack);
    // Ticks at quarter steps of the scale: x = 21, 40.2, 59.4 and 78.6.
    for (int k = 0; k <= 192; k += 64) {
        g.newpath();
        g.moveto(0.3f * static_cast<float>(k) + 21, 19);
        g.lineto(0.3f * static_cast<float>(k) + 21, 22);
        g.stroke();
    }
    // The end values under the bar: 0 under its left end, the last colour's value
    // ending under its right end.
    constexpr float kLabelSize = 9, kLeft = 20, kRight = 0.3f * 252 + 21.6f, kBaseline = 3;
    g.setfont("System", kLabelSize, kBlack);
    g.show("0", kLeft, kBaseline);
    // Right-aligned to 97.2, but not starting left of 32, so that a long value cannot run into the
    // 0: a label 30 wide starts at 67.2, one 70 wide at 32.
    g.show(endValue, std::max(kLeft + 12, kRight - g.stringWidth(endValue)), kBaseline);
    g.restore();
}

void GeometryView::drawHSV(platform::PDFConsumer& g, platform::PagePoint origin) {
    // Without a loaded image the phase legend is simply left out.
    if (hsvImage_.width > 0 && hsvImage_.height > 0) g.image(hsvImage_, origin.x + 8, origin.y + 7, 75, 75);
}

void GeometryView::clearSelection() {
    caption_.reset();
    captionIndex_ = 0;
}

void GeometryView::setMouseDown(float x, float y) {
    mouseX_ = x;
    mouseY_ = y;
}

// A control click acts as a right click and leaves the drag anchor alone.
void GeometryView::mouseDown(float x, float y, bool control, bool shift) {
    if (control) {
        rightMouseDown(x, y, shift);
        return;
    }
    setMouseDown(x, y);
}

// Adds the movement since the last event and moves the anchor along; without that, earlier
// movement would be added again. From (10, 10) to (15, 12) the pan grows by 5 and 2.
void GeometryView::mouseDragged(float x, float y) {
    panx_ += x - mouseX_;
    pany_ += y - mouseY_;
    setMouseDown(x, y);
    needsDisplay_ = true;
    // The tolerance ignores rounding residue when the view is dragged back to its start.
    if (client_ && (std::fabs(panx_) > 1e-4f || std::fabs(pany_) > 1e-4f)) client_->showRecenterButton();
}

// Selects the visible segment whose centre is nearest to the click; with shift it drops the
// selection and hides the wire-current window.
void GeometryView::rightMouseDown(float x, float y, bool shift) {
    if (shift) {
        if (caption_) {
            clearSelection();
            if (wireCurrent_) wireCurrent_->hideWindow();
            needsDisplay_ = true;
        }
        return;
    }
    if (arrayOfGeometryArrays_.empty()) {
        clearSelection();
        return;
    }
    const float factor = currentScale_.factor != 0 ? currentScale_.factor : 1.0f;
    // Inverts the mapping set up in draw to get model units; a factor of 0 is replaced by 1 above
    // to avoid dividing by zero.
    const float u = (x - currentScale_.cx) / factor, v = (y - currentScale_.cy) / factor;
    float best = 1e7f;
    GeometryElementPtr found;
    std::int64_t foundIndex = 0;
    for (std::size_t i = 0; i < arrayOfGeometryArrays_.size(); ++i) {
        for (const GeometryElementPtr& e : arrayOfGeometryArrays_[i]) {
            const GeometryInfo* s = e->info();
            if (!s->placed || !validateTag(s->tag)) continue;
            // Distance in the projection, ignoring depth. There is no practical limit, so a click
            // on empty ground still picks the nearest segment; for equal distances the first one
            // found stays.
            const float d = distance2(s->coord.u - u, s->coord.v - v);
            if (d < best) {
                best = d;
                found = e;
                foundIndex = static_cast<std::int64_t>(i);
            }
        }
    }
    // If no segment is visible, the earlier selection is kept.
    if (!found) return;
    caption_ = found;
    captionIndex_ = foundIndex;
    if (wireCurrent_) wireCurrent_->setActive(true);
    needsDisplay_ = true;
}

// Resets the pan but not the zoom or the angles.
void GeometryView::clearPan() {
    panx_ = pany_ = 0;
    needsDisplay_ = true;
}

// Becoming visible asks for a redraw; being left hides the wire-current window, while the
// selection itself is kept.
void GeometryView::viewSelected(bool selected) {
    if (selected)
        needsDisplay_ = true;
    else if (wireCurrent_)
        wireCurrent_->hideWindow();
}

// The first frame includes the height of the second: 641 and 40 with file names, 603 and 2
// without.
GeometryPrintFrames geometryPrintFrames(bool drawFilenames) {
    const float footer = drawFilenames ? 40.0f : 2.0f;
    return {ViewRect{0, 0, 600, 601 + footer}, ViewRect{0, 0, 600, footer}};
}

// Plain and unknown modes give an empty title.
std::string geometryModeTitle(std::int64_t mode) {
    switch (mode) {
        case GeometryView::kScaledMagnitude:
            return "(Scaled Magnitude)";
        case GeometryView::kMagnitude:
            return "(Magnitude)";
        case GeometryView::kMagnitudeAndPhase:
            return "(Magnitude & Phase)";
        case GeometryView::kMagnitudeAndRelativePhase:
            return "(Magnitude & Relative Phase)";
        case GeometryView::kCurrentGradient:
            return "(Current Gradient)";
        default:
            return "";
    }
}

}  // namespace kalvor
