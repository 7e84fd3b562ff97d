// The cable builder (see coax_cable.hpp).

#include "model/coax_cable.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "language/runtime_stack.hpp"
#include "model/coax_type.hpp"
#include "model/model_system.hpp"
#include "model/wire.hpp"

namespace kq {
namespace {

// Decimal digit k (0 units, 1 tens ...) of a port code, truncating toward zero.
std::int64_t digit(std::int64_t code, int k) {
    for (int i = 0; i < k; ++i) code /= 10;
    return code % 10;
}

constexpr std::int64_t kStubSegments = 7;
constexpr std::int64_t kLineSegments = 33;

struct PlannedWire {
    Coordinate a, b;
    double radius;
    std::int64_t segments;
};

// A segment end of an element that a planned wire starts or ends on.
struct Join {
    KQWire* wire;
    std::int64_t segmentEnd;
};

struct Plan {
    std::vector<PlannedWire> wires;
    std::vector<Join> joins;
    std::int64_t segment1 = 0;
    std::int64_t segment2 = 0;
};

// The port segment and point of a wire at an end of the shield, and the segment end the
// point lies on (0 for end1, the count for end2).
struct Port {
    std::int64_t segment;
    std::int64_t segmentEnd;
    Coordinate point;
};

Port portOf(const KQWire& w, std::int64_t code) {
    const std::int64_t n = w.segments();
    switch (digit(code, 0)) {
        case 1:
            return {1, 0, w.end1()};
        case 2:
            return {n, n, w.end2()};
        default: {
            const std::int64_t centre = (n + 1) / 2;
            const std::int64_t end = digit(code, 2) != 0 ? centre - 1 : centre;
            return {centre, end, w.coordAtSegment(end)};
        }
    }
}

double segmentLengthOf(const KQWire& w) {
    return w.segments() > 0 ? w.length() / static_cast<double>(w.segments()) : w.length();
}

// How far the shield stops short of a port: 2 rs, or more where the wires meeting there are
// coarse. Both solvers join ends closer than a thousandth of the searching segment's
// length; a stub segment shorter than twice that tolerance of the port segment or of a
// shield segment lets their ends take a point inside the stub for the junction, and the
// connection check then fails. The gap at an end without a stub is kept the same, so that
// the free shield end joins nothing either.
double gapAt(const KQWire& w, double rs, double shieldSegment) {
    const double tolerance = 0.001 * std::max(segmentLengthOf(w), shieldSegment);
    return std::max(2 * rs, static_cast<double>(kStubSegments) * 2 * tolerance);
}

void planShield(KQWire& e1, KQWire& e2, const KQCoaxType& coax, const CoaxCableParams& p, Plan& plan) {
    const Port p1 = portOf(e1, p.end1);
    const Port p2 = portOf(e2, p.end2);
    const double rs = coax.shieldRadius();
    const double run = distanceBetweenCoord(p1.point, p2.point);
    const double shieldSegment = run / static_cast<double>(kLineSegments);
    double gap1 = gapAt(e1, rs, shieldSegment);
    double gap2 = gapAt(e2, rs, shieldSegment);
    if (run < gap1 + gap2 + 0.02) gap1 = gap2 = run / 2 - 0.01;  // a shield 0.02 long is always left
    const Coordinate along = scaleCoordToLength(subtractCoord(p1.point, p2.point), 1.0);
    const Coordinate s1 = addCoord(p1.point, scaleCoord(along, gap1));
    const Coordinate s2 = subtractCoord(scaleCoord(along, gap2), p2.point);
    if (digit(p.end1, 1) != 0) {
        plan.wires.push_back({p1.point, s1, std::sqrt(e1.radius() * rs), kStubSegments});
        plan.joins.push_back({&e1, p1.segmentEnd});
    }
    plan.wires.push_back({s1, s2, rs, kLineSegments});
    if (digit(p.end2, 1) != 0) {
        plan.wires.push_back({s2, p2.point, std::sqrt(rs * e2.radius()), kStubSegments});
        plan.joins.push_back({&e2, p2.segmentEnd});
    }
    plan.segment1 = p1.segment;
    plan.segment2 = p2.segment;
}

void planTwinlead(KQWire& e1, KQWire& e2, const KQCoaxType& coax, const CoaxCableParams& p, Plan& plan) {
    struct Feed {
        Coordinate a, b, m, h;
        double length;
    };
    const bool swap = digit(p.end1, 2) != 0;
    auto feedOf = [&](const KQWire& w) {
        Feed f;
        f.a = w.coordAtSegment(w.feedSegment() - 1);
        f.b = w.coordAtSegment(w.feedSegment());
        if (swap) std::swap(f.a, f.b);
        f.m = midpointBetweenCoord(f.a, f.b);
        f.length = distanceBetweenCoord(f.a, f.b);
        const double scale = f.length > 0 ? coax.separation() / 2 / f.length : 0.0;
        f.h = scaleCoord(subtractCoord(f.a, f.b), scale);
        return f;
    };
    const Feed f1 = feedOf(e1);
    const Feed f2 = feedOf(e2);
    const double rc = coax.conductorRadius();
    const bool at1 = digit(p.end1, 4) != 0;
    const bool at2 = digit(p.end2, 4) != 0;
    KQGeometry first(subtractCoord(f1.h, f1.m), subtractCoord(f2.h, f2.m));
    first.shortenEndsBy(f1.length / 2);
    plan.wires.push_back({first.end1(), first.end2(), rc, kLineSegments});
    if (at1) plan.wires.push_back({f1.a, first.end1(), std::sqrt(e1.radius() * rc), 3});
    if (at2) plan.wires.push_back({f2.a, first.end2(), std::sqrt(e2.radius() * rc), 3});
    KQGeometry second(addCoord(f1.m, f1.h), addCoord(f2.m, f2.h));
    second.shortenEndsBy(f2.length / 2);
    plan.wires.push_back({second.end1(), second.end2(), rc, kLineSegments});
    if (at1) plan.wires.push_back({f1.b, second.end1(), std::sqrt(e1.radius() * rc), 3});
    if (at2) plan.wires.push_back({f2.b, second.end2(), std::sqrt(e2.radius() * rc), 3});
    for (const auto& [wire, joined] : {std::pair<KQWire*, bool>{&e1, at1}, {&e2, at2}}) {
        if (!joined) continue;
        plan.joins.push_back({wire, wire->feedSegment() - 1});
        plan.joins.push_back({wire, wire->feedSegment()});
    }
    plan.segment1 = e1.feedSegment();
    plan.segment2 = e2.feedSegment();
}

// A wire either solver can take: a finite positive radius and a length.
bool buildable(const PlannedWire& w) {
    const double length = distanceBetweenCoord(w.a, w.b);
    return std::isfinite(w.radius) && w.radius > 0 && std::isfinite(length) && length > 1e-9;
}

}  // namespace

bool KQCoaxCable::initFrom(const std::shared_ptr<KQWire>& e1, const std::shared_ptr<KQWire>& e2,
                           const std::shared_ptr<const KQCoaxType>& coax, CoaxCableParams params,
                           KQModelSystem& system) {
    if (!e1 || !e2 || !coax) return false;
    params.length = KQWire::vectorTo(e1.get(), e2.get())->length();
    // The section's admittances divide by its length.
    if (!std::isfinite(params.length) || params.length <= 1e-9) return false;
    Plan plan;
    const bool shield = digit(params.end1, 1) != 0 || digit(params.end2, 1) != 0;
    const bool conductors = digit(params.end1, 4) != 0 || digit(params.end2, 4) != 0;
    if (shield) {
        planShield(*e1, *e2, *coax, params, plan);
    } else if (conductors) {
        // Two coincident conductors (a coax type has no separation) are no twin-lead.
        if (!(coax->separation() > 0)) return false;
        planTwinlead(*e1, *e2, *coax, params, plan);
    }
    for (const PlannedWire& w : plan.wires) {
        if (!buildable(w)) return false;
    }
    for (const PlannedWire& w : plan.wires) system.newWire(w.a, w.b, w.radius, w.segments);
    for (const Join& j : plan.joins) {
        if (j.wire->writesJoinsAsCardEnds()) j.wire->joinAtSegmentEnd(j.segmentEnd);
    }
    e1->addNetwork(KQNetwork::networkFrom(e1, plan.segment1, e2, plan.segment2, coax, params, system));
    if (auto stack = system.runtimeStack()) stack->appendCoaxLine(std::make_shared<KQCoaxLine>(coax));
    return true;
}

}  // namespace kq
