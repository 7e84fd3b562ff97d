// Geometry drawing data and view transforms (see geometry_plot.hpp).
#include "results/geometry_plot.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kalvor {
namespace {

// A listing whose structure wires overlap could match one segment many times over; the
// drawing keeps at most this many.
constexpr std::size_t kMaxDrawnSegments = std::size_t{1} << 22;

// The constant makes the arithmetic run in double, with one narrowing to float at the end.
float radians(float degrees) { return static_cast<float>(degrees * 3.1415926535 / 180); }

// Applies fn to a segment's centre and both ends, so the three points always go through the same
// transform and stay aligned.
template <typename Fn>
void forEachPoint(GeometryInfo& g, Fn fn) {
    fn(g.coord);
    fn(g.end[0]);
    fn(g.end[1]);
}

// Both results are computed from the old values before either is written. A positive angle turns u
// toward v: (1, 0) at 90 degrees becomes (0, 1).
void rotateUV(GeometryCoord& c, float cs, float sn) {
    const float u = c.u * cs - c.v * sn;
    const float v = c.u * sn + c.v * cs;
    c.u = u;
    c.v = v;
}

// The same rotation one axis pair further on, turning v toward w and leaving u alone.
void rotateVW(GeometryCoord& c, float cs, float sn) {
    const float v = c.v * cs - c.w * sn;
    const float w = c.v * sn + c.w * cs;
    c.v = v;
    c.w = w;
}

}  // namespace

// A tag absent from the list is drawn. For a listed tag the first matching entry decides, and it
// passes only as a radial with drawRadials set.
bool GeometryPlot::validateTag(std::int64_t tag, const std::vector<Exception>& exceptions, bool drawRadials) {
    for (const Exception& e : exceptions) {
        if (e.tag() == tag) return drawRadials && e.wireType() == Exception::kRadial;
    }
    return true;
}

// Works in stages that depend on each other: gradients from the listed currents, segment ends from
// the structure table, the centroid from the new centres, view coordinates from the centroid, then
// current and phase relative to the strongest drawn segment.
void GeometryPlot::updateGeometryInfo(const std::vector<WireArray>& wires,
                                      const std::vector<Exception>& exceptions,
                                      const GeometryOptions& options, float frequency) {
    for (const WireArray& wire : wires) {
        for (std::size_t i = 0; i < wire.size(); ++i) {
            GeometryInfo* g = wire[i]->info();
            // Cleared for every segment, including those filtered out below, so that no flag
            // survives from an earlier call with other options.
            g->placed = false;
            if (wire.size() < 2) {
                g->currentGradient = 0;
                continue;
            }
            // Each segment is compared with the one before it; the first has none and uses the one
            // after.
            const GeometryInfo* n = wire[i == 0 ? 1 : i - 1]->info();
            const float dr = g->real - n->real, di = g->imag - n->imag;
            // The size of the change in complex current per unit length: differences of 0.3 and
            // 0.4 over a length of 0.1 give 5. A zero length gives 0 instead of a division by
            // zero.
            g->currentGradient = g->length > 0 ? std::sqrt(dr * dr + di * di) / g->length : 0.0f;
        }
    }

    geometryElements_.clear();
    // The divisor that turns structure coordinates into wavelengths. The fixed value for very low
    // frequencies keeps a frequency of zero from dividing by zero.
    const double lambda = frequency < 0.001f ? 1e6 : 299.792458 / frequency;
    // The structure wires of each tag, in table order.
    std::unordered_map<std::int64_t, std::vector<const StructureInfo*>> wiresByTag;
    // Grouping by tag first spares each segment a search through the whole structure table. The
    // pointers refer into structureArray_, which must not change while they are in use.
    for (const StructureElement& s : structureArray_) wiresByTag[s.info()->tag].push_back(s.info());
    for (const WireArray& wire : wires) {
        for (const GeometryElementPtr& element : wire) {
            GeometryInfo* g = element->info();
            if (!validateTag(g->tag, exceptions, options.radials)) continue;
            const auto sameTag = wiresByTag.find(g->tag);
            if (sameTag == wiresByTag.end()) continue;
            for (const StructureInfo* w : sameTag->second) {
                if (g->segment < w->startSegment || g->segment > w->endSegment) continue;
                // Once the list is full, a further match gets neither ends nor an entry.
                if (geometryElements_.size() >= kMaxDrawnSegments) break;
                const double n = static_cast<double>(w->segments);
                // Zero-based position of the segment on its wire. Converting before subtracting
                // rules out integer overflow.
                const double p = static_cast<double>(g->segment) - static_cast<double>(w->startSegment);
                // Interpolates between the wire's ends, then scales: from 0 to 10 at f = 0.4 with
                // lambda 20 gives 0.2.
                const auto at = [&](double f, float a, float b) {
                    return static_cast<float>((a + f * (b - a)) / lambda);
                };
                const StructureInfo& si = *w;
                // Fractions of the wire where the segment starts and stops. Segment 13 of a wire
                // with 5 segments starting at 11 has p = 2 and runs from 0.4 to 0.6. A wire of one
                // segment takes the full span whatever p is.
                const double f0 = w->segments == 1 ? 0.0 : p / n;
                const double f1 = w->segments == 1 ? 1.0 : (p + 1) / n;
                g->end[0].x = at(f0, si.end[0].x, si.end[1].x);
                g->end[0].y = at(f0, si.end[0].y, si.end[1].y);
                g->end[0].z = at(f0, si.end[0].z, si.end[1].z);
                g->end[1].x = at(f1, si.end[0].x, si.end[1].x);
                g->end[1].y = at(f1, si.end[0].y, si.end[1].y);
                g->end[1].z = at(f1, si.end[0].z, si.end[1].z);
                // Replaces the centre held in the record with the midpoint of the ends just
                // computed, so centre and ends agree.
                g->coord.x = (g->end[0].x + g->end[1].x) / 2;
                g->coord.y = (g->end[0].y + g->end[1].y) / 2;
                g->coord.z = (g->end[0].z + g->end[1].z) / 2;
                g->placed = true;
                geometryElements_.push_back(element);
            }
        }
    }

    double sx = 0, sy = 0, sz = 0, sl = 0;
    for (const GeometryElementPtr& e : geometryElements_) {
        const GeometryInfo* g = e->info();
        // Weighting by length keeps the centroid from drifting toward finely divided wires.
        sx += g->length * g->coord.x;
        sy += g->length * g->coord.y;
        sz += g->length * g->coord.z;
        sl += g->length;
    }
    centroid_ = GeometryCoord{};
    // The small term keeps the division finite when nothing is drawn or every length is zero; the
    // centroid is then the origin.
    centroid_.x = static_cast<float>(sx / (1e-10 + sl));
    centroid_.y = static_cast<float>(sy / (1e-10 + sl));
    centroid_.z = static_cast<float>(sz / (1e-10 + sl));
    Transform::initializeGeometryElements(geometryElements_, &centroid_);

    if (geometryElements_.empty()) return;
    // Starts above zero so that the division below is defined even when all currents are zero.
    // Among equal maxima the first one supplies the reference phase.
    float maxMag = 1e-11f;
    float phase0 = 0;
    for (const GeometryElementPtr& e : geometryElements_) {
        const GeometryInfo* g = e->info();
        if (g->mag > maxMag) {
            maxMag = g->mag;
            phase0 = g->phase;
        }
    }
    for (const GeometryElementPtr& e : geometryElements_) {
        GeometryInfo* g = e->info();
        g->current = g->mag / maxMag;
        g->maxCurrent = maxMag;
        // Phase relative to the strongest segment, as a fraction of a turn: -170 against a
        // reference of 10 gives -180, wrapped to 180 and stored as 0.5.
        float d = g->phase - phase0;
        if (d < 0) {
            d += 360;
        } else if (d > 360) {
            d -= 360;
        }
        g->angle = d / 360;
    }
}

// Needs two passes, because the scale depends on the farthest centre and is known only once all
// points have been shifted to the origin.
void Transform::initializeGeometryElements(const std::vector<GeometryElementPtr>& elements,
                                           const GeometryCoord* origin) {
    // The starting value bounds the scale at 700, so a single segment centred on the origin does
    // not divide by zero.
    float r2 = 1e-6f;
    for (const GeometryElementPtr& e : elements) {
        forEachPoint(*e->info(), [&](GeometryCoord& c) {
            c.u = c.u0 = c.x - origin->x;
            c.v = c.v0 = c.y - origin->y;
            c.w = c.w0 = c.z - origin->z;
        });
        const GeometryCoord& c = e->info()->coord;
        // Only centres are measured, so the outer end of a long segment may lie beyond the 0.7
        // radius.
        r2 = std::max(r2, c.u * c.u + c.v * c.v + c.w * c.w);
    }
    // The farthest segment centre lands 0.7 from the centre of the view.
    const float k = 0.7f / std::sqrt(r2);
    for (const GeometryElementPtr& e : elements) {
        forEachPoint(*e->info(), [&](GeometryCoord& c) {
            c.u *= k;
            c.v *= k;
            c.w *= k;
            c.u0 *= k;
            c.v0 *= k;
            c.w0 *= k;
        });
    }
}

// Rotations accumulate in u, v, w; copying back the unrotated values lets a new view start from a
// fixed state without rounding drift.
void Transform::reset(const std::vector<GeometryElementPtr>& elements) {
    for (const GeometryElementPtr& e : elements) {
        forEachPoint(*e->info(), [](GeometryCoord& c) {
            c.u = c.u0;
            c.v = c.v0;
            c.w = c.w0;
        });
    }
}

// Leaves u0, v0, w0 alone, which is what makes reset possible. Order matters: turning about Z and
// then X differs from X and then Z.
void Transform::rotateZ(const std::vector<GeometryElementPtr>& elements, float degrees) {
    const float a = radians(degrees), cs = std::cos(a), sn = std::sin(a);
    for (const GeometryElementPtr& e : elements)
        forEachPoint(*e->info(), [&](GeometryCoord& c) { rotateUV(c, cs, sn); });
}

void Transform::rotateX(const std::vector<GeometryElementPtr>& elements, float degrees) {
    const float a = radians(degrees), cs = std::cos(a), sn = std::sin(a);
    for (const GeometryElementPtr& e : elements)
        forEachPoint(*e->info(), [&](GeometryCoord& c) { rotateVW(c, cs, sn); });
}

// Entry 0 is the origin and entries 1 to 3 are the unit axes. Only coord is set, since the axis
// rotations touch nothing else.
void Transform::initializeUnitVectors(std::array<GeometryInfo, 4>* axes) {
    static constexpr float kAxes[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        GeometryCoord& c = (*axes)[i].coord;
        c.x = c.u = kAxes[i][0];
        c.y = c.v = kAxes[i][1];
        c.z = c.w = kAxes[i][2];
    }
}

// Uses the same rotation as the segments, so the axis cross stays in line with them if it is given
// the same angles in the same order.
void Transform::rotateUnitVectorsZ(std::array<GeometryInfo, 4>* axes, float degrees) {
    const float a = radians(degrees), cs = std::cos(a), sn = std::sin(a);
    for (GeometryInfo& g : *axes) rotateUV(g.coord, cs, sn);
}

void Transform::rotateUnitVectorsX(std::array<GeometryInfo, 4>* axes, float degrees) {
    const float a = radians(degrees), cs = std::cos(a), sn = std::sin(a);
    for (GeometryInfo& g : *axes) rotateVW(g.coord, cs, sn);
}

}  // namespace kalvor
