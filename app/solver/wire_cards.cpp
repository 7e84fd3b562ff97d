// The wire generators: straight (optionally tapered) wires, arcs and helices. Each
// appends its segments to the store and makes the whole structure the symmetric cell.
#include <cmath>

#include "solver/geometry_cards.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Counts of a new wire of `ns` segments; returns the index of its first segment.
int begin_wire(RunState& state, int ns) {
    GeometryStore& g = state.geometry;
    const int first = g.n;
    // The sum is formed in 64 bits so that a huge segment count cannot overflow before
    // grow_segments sees it. Zero segments append nothing, yet the lines below still reset the
    // cell.
    if (ns >= 1) grow_segments(state, static_cast<std::int64_t>(g.n) + ns);
    // Taken after the growth, so the new wire belongs to the cell; symmetry set up by earlier
    // cards ends here.
    g.np = g.n;
    g.mp = g.m;
    g.ipsym = 0;
    return first;
}

void set_segment(GeometryStore& g, int i, Vec3 a, Vec3 b, real radius, int tag) {
    set_end1(g, i, a);
    set_end2(g, i, b);
    g.bi[static_cast<std::size_t>(i)] = radius;
    g.itag[static_cast<std::size_t>(i)] = tag;
}

}  // namespace

void card_gw(RunState& state, const GeometryCard& c) {
    GeometryStore& g = state.geometry;
    const int ns = c.i2;
    // Printed before the store grows, so g.n + 1 is the number the first new segment will get.
    state.print("\n %5d  %10.4f %10.4f %10.4f %10.4f %10.4f %10.4f %10.4f %5d %5d %5d %4d",
                ++state.section.wire_number, pd(c.f[0]), pd(c.f[1]), pd(c.f[2]), pd(c.f[3]), pd(c.f[4]),
                pd(c.f[5]), pd(c.f[6]), ns, g.n + 1, static_cast<int>(static_cast<std::int64_t>(g.n) + ns),
                c.i1);
    require_count(state, ns, 0);
    real length_ratio = 1;
    real radius = c.f[6];
    real radius_ratio = 1;
    // A zero radius announces a taper, and the very next card must then be GC with its length
    // ratio and two nonzero radii.
    if (c.f[6] == 0) {
        const GeometryCard taper = readgm(state);
        if (!taper.is("GC")) geometry_card_error(state);
        state.print(
            "\n  ABOVE WIRE IS TAPERED.  SEGMENT LENGTH RATIO: %9.5f\n                                 "
            "RADIUS FROM: "
            "%9.5f TO: %9.5f",
            pd(taper.f[0]), pd(taper.f[1]), pd(taper.f[2]));
        if (taper.f[1] == 0 || taper.f[2] == 0) geometry_card_error(state);
        length_ratio = taper.f[0];
        radius = taper.f[1];
        // There are ns - 1 radius changes between the first and last segments: from 1 to 4 over
        // three segments the ratio is 2, giving 1, 2, 4. A single segment keeps the first radius
        // and avoids a division by zero.
        if (ns > 1) radius_ratio = dpow(taper.f[2] / taper.f[1], real(1) / real(ns - 1));
    }
    const int first = begin_wire(state, ns);
    if (ns < 1) return;
    const Vec3 a{c.f[0], c.f[1], c.f[2]};
    const Vec3 b{c.f[3], c.f[4], c.f[5]};
    const Vec3 d = b - a;
    real s = 1;
    Vec3 step = d / real(ns);
    // The segment lengths form a geometric series whose sum is the wire length: length 7, ratio 2
    // and three segments give s = 1, then 2 and 4. Here step is a unit vector and s a length. Near
    // ratio 1 the formula becomes 0 / 0, so step is then a whole equal segment and s stays at 1.
    if (std::fabs(length_ratio - 1) >= real(1e-6)) {
        const real length = norm(d);
        s = length * (1 - length_ratio) / (1 - dpow(length_ratio, real(ns)));
        step = d / length;
    }
    Vec3 point = a;
    for (int i = first; i < g.n; ++i) {
        const Vec3 start = point;
        point = point + step * s;
        set_segment(g, i, start, point, radius, c.i1);
        s *= length_ratio;
        radius *= radius_ratio;
    }
    // Replaces the accumulated end point with the exact one from the card, so rounding cannot open
    // a gap to a wire that starts there.
    set_end2(g, g.n - 1, b);
}

void card_ga(RunState& state, const GeometryCard& c) {
    GeometryStore& g = state.geometry;
    const int ns = c.i2;
    state.print("\n %5d  ARC RADIUS: %9.5f  FROM: %8.3f TO: %8.3f DEGREES       %11.5f %5d %5d %5d %4d",
                ++state.section.wire_number, pd(c.f[0]), pd(c.f[1]), pd(c.f[2]), pd(c.f[3]), ns, g.n + 1,
                static_cast<int>(static_cast<std::int64_t>(g.n) + ns), c.i1);
    require_count(state, ns, 0);
    const int first = begin_wire(state, ns);
    if (ns < 1) return;
    // The small margin admits a full circle despite rounding, and the negated comparison also
    // refuses angles that are not numbers.
    if (!(std::fabs(c.f[2] - c.f[1]) < real(360.00001))) {
        state.print("\n  ERROR -- ARC ANGLE EXCEEDS 360 DEGREES");
        state.stop(-1);
    }
    const real r = c.f[0];
    real angle = c.f[1] * kDegToRad;
    const real step = (c.f[2] - c.f[1]) * kDegToRad / real(ns);
    // The arc lies in the XZ plane, centred on the origin, with angles measured from X towards Z.
    // Radius 1 from 0 to 90 degrees in two segments passes through (1, 0, 0), (0.707, 0, 0.707)
    // and (0, 0, 1).
    Vec3 point{r * dcos(angle), 0, r * dsin(angle)};
    for (int i = first; i < g.n; ++i) {
        angle += step;
        const Vec3 next{r * dcos(angle), 0, r * dsin(angle)};
        set_segment(g, i, point, next, c.f[3], c.i1);
        point = next;
    }
}

void card_gh(RunState& state, const GeometryCard& c) {
    GeometryStore& g = state.geometry;
    const int ns = c.i2;
    const real spacing = c.f[0], hl = c.f[1];
    real a1 = c.f[2], b1 = c.f[3], a2 = c.f[4], b2 = c.f[5];
    state.print(
        "\n %5d HELIX STRUCTURE - SPACING OF TURNS: %8.3f AXIAL LENGTH: %8.3f  %8.3f %5d %5d %5d %4d\n       "
        "RADIUS "
        "X1:%8.3f Y1:%8.3f X2:%8.3f Y2:%8.3f ",
        ++state.section.wire_number, pd(spacing), pd(hl), pd(c.f[6]), ns, g.n + 1,
        static_cast<int>(static_cast<std::int64_t>(g.n) + ns), c.i1, pd(a1), pd(b1), pd(a2), pd(b2));
    require_count(state, ns, 0);
    const int first = begin_wire(state, ns);
    if (ns < 1) return;
    const real abs_hl = std::fabs(hl);
    // The height step is never negative: the helix rises from z = 0 even when hl is negative, and
    // the sign only selects the winding sense.
    const real dz = std::fabs(hl / real(ns));
    const bool spiral = a2 != a1;
    // Different X radii at the two ends make a spiral. A zero Y radius means a round section: b2
    // takes a2 in a spiral, and b1 takes a1 in a helix of constant radius.
    if (spiral) {
        if (b2 == 0) b2 = a2;
    } else if (b1 == 0) {
        b1 = a1;
    }
    auto point_at = [&](real z) {
        // One full turn per spacing of height: with spacing 0.5, z = 0.125 is a quarter turn. In a
        // spiral both radii also change linearly with height.
        const real t = kTwoPi * z / spacing;
        if (spiral)
            return Vec3{(a1 + (a2 - a1) * z / abs_hl) * dcos(t), (b1 + (b2 - b1) * z / abs_hl) * dsin(t), z};
        return Vec3{a1 * dcos(t), b1 * dsin(t), z};
    };
    real z1 = 0;
    for (int i = first; i < g.n; ++i) {
        Vec3 p = point_at(z1);
        Vec3 q = point_at(z1 + dz);
        // Exchanging X and Y mirrors the curve in the plane x = y, which reverses its winding.
        // Both ends must be swapped, or neighbouring segments would no longer meet.
        if (hl <= 0) {  // the opposite winding sense
            std::swap(p.x, p.y);
            std::swap(q.x, q.y);
        }
        set_segment(g, i, p, q, c.f[6], c.i1);
        z1 += dz;
    }
    if (spiral) {
        // The expression reduces to the arctangent of (a2 - a1) / abs_hl, the growth of the radius
        // per unit of height.
        state.print("\n       THE CONE ANGLE OF THE SPIRAL IS %10.4f",
                    pd(datan(a2 / (abs_hl + abs_hl * a1 / (a2 - a1)))));
        return;
    }
    real pitch = 0, turn_length = 0;
    if (b1 != a1) {  // elliptic helix
        const real hmaj = 2 * std::max(a1, b1);
        const real hmin = 2 * std::min(a1, b1);
        const real hdia = dsqrt((hmaj * hmaj + hmin * hmin) / 2 * hmaj);
        turn_length = hdia * kTwoPi;
        pitch = datan(spacing / (hdia * kPi)) * real(57.29577951308238);
    } else {
        // Unrolled, one turn is a right triangle with the circumference and the spacing as its
        // legs and the wire as its hypotenuse. A circumference of 3 and a spacing of 4 give 5 of
        // wire per turn.
        const real circumference = 2 * a1 * kPi;
        const real p = datan(spacing / circumference);
        turn_length = circumference / dcos(p);
        pitch = p * 180 / kPi;
    }
    state.print("\n       THE PITCH ANGLE IS: %.4f    THE LENGTH OF WIRE/TURN IS: %.4f", pd(pitch),
                pd(turn_length));
}

}  // namespace qir2c::QIR2C_BUILD
