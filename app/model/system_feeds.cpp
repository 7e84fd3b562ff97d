// The wire built-in, the wire makers and the feed built-ins of the library.

#include <string>

#include "language/runtime_stack.hpp"
#include "model/model_system.hpp"

namespace kq {

// Makes and tags a wire without adding it to the stack's geometry. wire() hands the result to the
// program as a value, while newWire() also lists it; code that needs a wire no program value
// refers to must use newWire().
std::shared_ptr<KQWire> KQModelSystem::wireElement(const Coordinate& end1, const Coordinate& end2,
                                                   double radius, std::int64_t segments) {
    auto w = std::make_shared<KQWire>(stack_.lock());
    w->setEnd1(end1);
    w->setEnd2(end2);
    w->setRadius(radius);
    w->setSegments(segments);
    w->setTag(nextTag());
    return w;
}

std::shared_ptr<KQWire> KQModelSystem::newWire(const Coordinate& end1, const Coordinate& end2, double radius,
                                               std::int64_t segments) {
    auto w = wireElement(end1, end2, radius, segments);
    // The stack is held weakly. If it is gone, the wire is still made and returned, but it is
    // listed nowhere.
    if (auto stack = stack_.lock()) stack->appendGeometryElement(w);
    return w;
}

// Only the two end points are taken from g. The radius and segments are the caller's and the tag
// is a new one.
std::shared_ptr<KQWire> KQModelSystem::newWire(const KQGeometry& g, double radius, std::int64_t segments) {
    return newWire(g.end1(), g.end2(), radius, segments);
}

KQValue KQModelSystem::wire(const ArgList& args, const Prototypes&) {
    const std::int64_t segments = argumentAsInteger(args, 7);
    if (segments < 1) {
        // Refused here: a wire without segments would only fail later, inside the solver.
        runtimeError("wire: the number of segments must be at least 1, not " + std::to_string(segments));
        return KQValue::undefinedValue();
    }
    return KQValue::valueWithElement(wireElement(
        argumentsAsCoordinate(args, 0), argumentsAsCoordinate(args, 3), argumentAsReal(args, 6), segments));
}

// Shared by all the feed built-ins. Argument 0 must hold a wire; the excitation is already built
// by the caller. Returns 1 when the feed is set and an undefined value after an error. Built-ins
// without a segment argument pass 0 as the segment.
KQValue KQModelSystem::attachFeed(const ArgList& args, const char* callName, const KQExcitation& e,
                                  std::int64_t segment) {
    // The empty test must come before args[0] is touched. An element that is null or not a KQWire
    // makes the cast give null, so all these cases end in the same message.
    auto w = args.empty() ? nullptr : std::dynamic_pointer_cast<KQWire>(args[0].elementValue());
    if (!w) {
        runtimeError(std::string("undefined element parameter (first argument) for '") + callName + "'");
        return KQValue::undefinedValue();
    }
    w->setExcitation(e, segment);
    return KQValue::valueWithInt(1);
}

namespace {

// The numbers start at argument 1 because argument 0 is the wire. They are read before attachFeed
// has looked at the wire, so a bad wire is reported only after this.
KQExcitation source(std::int64_t type, const ArgList& args) {
    return KQExcitation::initWithTypeRealImag(type, argumentAsReal(args, 1), argumentAsReal(args, 2));
}

// Three angles in arguments 1 to 3, in the order theta, phi, eta.
KQExcitation planeWave(std::int64_t type, const ArgList& args) {
    return KQExcitation::initWithTypeThetaPhiEta(type, argumentAsReal(args, 1), argumentAsReal(args, 2),
                                                 argumentAsReal(args, 3));
}

}  // namespace

KQValue KQModelSystem::voltageFeed(const ArgList& args, const Prototypes&) {
    return attachFeed(args, "voltageFeed", source(KQExcitation::kVoltage, args), 0);
}

KQValue KQModelSystem::currentFeed(const ArgList& args, const Prototypes&) {
    return attachFeed(args, "currentFeed", source(KQExcitation::kCurrent, args), 0);
}

KQValue KQModelSystem::voltageFeedAtSegment(const ArgList& args, const Prototypes&) {
    return attachFeed(args, "voltageFeedAtSegment", source(KQExcitation::kVoltage, args),
                      argumentAsInteger(args, 3));
}

KQValue KQModelSystem::currentFeedAtSegment(const ArgList& args, const Prototypes&) {
    return attachFeed(args, "currentFeedAtSegment", source(KQExcitation::kCurrent, args),
                      argumentAsInteger(args, 3));
}

// The two numbers go on unconverted, as in currentFeed. Only the excitation type tells that they
// are a phasor and not a real and an imaginary part.
KQValue KQModelSystem::currentFeedWithPhasor(const ArgList& args, const Prototypes&) {
    return attachFeed(args, "currentFeedWithPhasor", source(KQExcitation::kCurrentPhasor, args), 0);
}

// Nothing is turned into radians here; the degrees are marked by the type alone.
KQValue KQModelSystem::currentFeedWithPhasord(const ArgList& args, const Prototypes&) {
    return attachFeed(args, "currentFeedWithPhasord", source(KQExcitation::kCurrentPhasorDegrees, args), 0);
}

KQValue KQModelSystem::incidentPlaneWave(const ArgList& args, const Prototypes&) {
    return attachFeed(args, "incidentPlaneWave", planeWave(KQExcitation::kLinearPlaneWave, args), 0);
}

// The name in the error message is not the name of this method; the same holds for
// lefthandPlaneWave.
KQValue KQModelSystem::righthandPlaneWave(const ArgList& args, const Prototypes&) {
    return attachFeed(args, "rightHandPolarizedIncidentPlaneWave",
                      planeWave(KQExcitation::kRightHandPlaneWave, args), 0);
}

KQValue KQModelSystem::lefthandPlaneWave(const ArgList& args, const Prototypes&) {
    return attachFeed(args, "leftHandPolarizedIncidentPlaneWave",
                      planeWave(KQExcitation::kLeftHandPlaneWave, args), 0);
}

}  // namespace kq
