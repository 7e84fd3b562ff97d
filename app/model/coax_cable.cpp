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

constexpr std::int64_t kLineSegments = 33;

// The thin-wire kernel holds for segments several times longer than their radius, and the
// basis functions across a junction for neighbouring segments of similar lengths. A shield
// stopping 2 rs short of the element, with stubs of millimetre segments beside element
// segments of half a metre, is far outside both: the two engines then give feedpoints tens
// of ohms apart and the far field no longer carries the power fed in. So the cable is cut
// into segments of one length d: each stub one segment and the shield kLineSegments, fewer
// where d would be shorter than kMinLengthToRadius shield radii or than a kMaxNeighbourRatio-th
// of the longer port segment. The shield stops d short of a port without a stub too, so that
// its free end joins nothing.
constexpr double kMinLengthToRadius = 8.0;
constexpr double kMaxNeighbourRatio = 3.0;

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

// The shield's segment count: kLineSegments, or the largest odd count (at least 1) whose
// segments, with a stub segment of the same length at each end, are no shorter than
// `shortest`.
std::int64_t shieldSegments(double run, double shortest) {
    if (!(shortest > 0) || run >= static_cast<double>(kLineSegments + 2) * shortest) return kLineSegments;
    const auto fit = static_cast<std::int64_t>(std::floor(run / shortest)) - 2;
    return std::max<std::int64_t>(1, fit % 2 == 0 ? fit - 1 : fit);
}

void planShield(KQWire& e1, KQWire& e2, const KQCoaxType& coax, const CoaxCableParams& p, Plan& plan) {
    const Port p1 = portOf(e1, p.end1);
    const Port p2 = portOf(e2, p.end2);
    const double rs = coax.shieldRadius();
    const double run = distanceBetweenCoord(p1.point, p2.point);
    const double shortest = std::max(kMinLengthToRadius * rs,
                                     std::max(segmentLengthOf(e1), segmentLengthOf(e2)) / kMaxNeighbourRatio);
    const std::int64_t segments = shieldSegments(run, shortest);
    const double gap = run / static_cast<double>(segments + 2);
    const Coordinate along = scaleCoordToLength(subtractCoord(p1.point, p2.point), 1.0);
    const Coordinate s1 = addCoord(p1.point, scaleCoord(along, gap));
    const Coordinate s2 = subtractCoord(scaleCoord(along, gap), p2.point);
    if (digit(p.end1, 1) != 0) {
        plan.wires.push_back({p1.point, s1, std::sqrt(e1.radius() * rs), 1});
        plan.joins.push_back({&e1, p1.segmentEnd});
    }
    plan.wires.push_back({s1, s2, rs, segments});
    if (digit(p.end2, 1) != 0) {
        plan.wires.push_back({s2, p2.point, std::sqrt(rs * e2.radius()), 1});
        plan.joins.push_back({&e2, p2.segmentEnd});
    }
    plan.segment1 = p1.segment;
    plan.segment2 = p2.segment;
}

// A twin-lead conductor on the line from `from` to `to`, with the element points its two
// stubs start at.
struct ConductorLine {
    Coordinate from, to, stub1, stub2;
};

// The count of segments no shorter than `shortest` for a wire `length` long: kLineSegments,
// or the largest odd count (at least 1) that fits.
std::int64_t segmentsNoShorterThan(double length, double shortest) {
    if (!(shortest > 0) || length >= static_cast<double>(kLineSegments) * shortest) return kLineSegments;
    const auto fit = static_cast<std::int64_t>(std::floor(length / shortest));
    return std::max<std::int64_t>(1, fit % 2 == 0 ? fit - 1 : fit);
}

// How far out from the element a twin-lead stub meets its conductor, in feed-segment
// lengths. A stub that meets the conductor close to the element runs back over the fed
// segment at an acute angle to it, and there neither engine's currents carry the power fed
// in (the far field of a lossless cable fell 6 to 13% short with the stubs at 45 degrees,
// 1 to 5% at 63 degrees); at this reach the stub leaves the element at about 76 degrees.
constexpr double kStubReach = 2.0;

// The two conductors run `separation` apart, each from beside one element's feed segment to
// beside the other's, and a one-segment stub joins each end of each feed segment to its
// conductor. Each conductor starts kStubReach feed-segment lengths out from its element (a
// third of the run where that is shorter), so that the stubs leave the feed segments nearly
// square, and is cut into kLineSegments, fewer where they would be shorter than
// kMinLengthToRadius radii of the thickest of these wires or than a kMaxNeighbourRatio-th
// of the longer feed segment. Both conductors start equally far out, so their segments lie
// side by side.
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
    const ConductorLine lines[2] = {
        {subtractCoord(f1.h, f1.m), subtractCoord(f2.h, f2.m), f1.a, f2.a},
        {addCoord(f1.m, f1.h), addCoord(f2.m, f2.h), f1.b, f2.b},
    };
    const double r1 = std::sqrt(e1.radius() * rc);
    const double r2 = std::sqrt(e2.radius() * rc);
    const double shortest = std::max(kMinLengthToRadius * std::max({rc, r1, r2}),
                                     std::max(f1.length, f2.length) / kMaxNeighbourRatio);
    const double run = std::min(distanceBetweenCoord(lines[0].from, lines[0].to),
                                distanceBetweenCoord(lines[1].from, lines[1].to));
    const double reach1 = std::min(kStubReach * f1.length, run / 3);
    const double reach2 = std::min(kStubReach * f2.length, run / 3);
    for (const ConductorLine& c : lines) {
        const Coordinate along = scaleCoordToLength(subtractCoord(c.from, c.to), 1.0);
        const Coordinate start = addCoord(c.from, scaleCoord(along, reach1));
        const Coordinate end = subtractCoord(scaleCoord(along, reach2), c.to);
        plan.wires.push_back({start, end, rc, segmentsNoShorterThan(distanceBetweenCoord(start, end), shortest)});
        if (at1) plan.wires.push_back({c.stub1, start, r1, 1});
        if (at2) plan.wires.push_back({c.stub2, end, r2, 1});
    }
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
