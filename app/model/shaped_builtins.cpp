// The built-ins that make shaped elements: lines, tapered wires, moved wires, arcs,
// helices and surface patches (see tapered_wire.hpp, arc_helix.hpp, patch.hpp).

#include <string>

#include "language/runtime_stack.hpp"
#include "model/arc_helix.hpp"
#include "model/argument_checks.hpp"
#include "model/model_system.hpp"
#include "model/patch.hpp"
#include "model/tapered_wire.hpp"

namespace kq {

namespace {

// Rotation (rx, ry, rz) and translation (tx, ty, tz) from six arguments starting at i.
void setMove(KQWire& w, const ArgList& args, std::size_t i) {
    // Six consecutive arguments are read, i to i + 2 for the rotation and i + 3 to i + 5 for the
    // translation. With i = 8, as in wireCard, these are 8, 9, 10 and 11, 12, 13. The callers have
    // run finiteArguments over all six before they come here.
    w.setRotate(argumentsAsCoordinate(args, i));
    w.setTranslate(argumentsAsCoordinate(args, i + 3));
}

}  // namespace

// Arguments 0 to 5 are the two ends, 6 the radius, 7 and 8 the tapers. There is no segment count
// to pass: KQTaperedWire::geometryCards works it out from the tapers and the first frequency when
// the deck is written.
KQValue KQModelSystem::taperedWire(const ArgList& args, const Prototypes&) {
    if (!finiteArguments(*this, "taperedWire", args, 0, 9)) return KQValue::undefinedValue();
    auto w = std::make_shared<KQTaperedWire>(stack_.lock());
    w->setEnd1(argumentsAsCoordinate(args, 0));
    w->setEnd2(argumentsAsCoordinate(args, 3));
    w->setRadius(argumentAsReal(args, 6));
    w->setTaper1(argumentAsReal(args, 7));
    w->setTaper2(argumentAsReal(args, 8));
    // A tapered wire holds three tags.
    w->setTag(nextTag());
    // The results are dropped on purpose. The cards of the wire all carry the tag set above; these
    // calls only use up two more numbers so that no later element is given them.
    nextTag();
    nextTag();
    return KQValue::valueWithElement(w);
}

// The order of the two tests matters for what is refused first: a coordinate or radius that is not
// finite ends the call before the count is looked at. Both come before nextTag(), so a refused
// line uses up no tag.
KQValue KQModelSystem::line(const ArgList& args, const Prototypes&) {
    const std::int64_t segments = argumentAsInteger(args, 7);
    if (!finiteArguments(*this, "line", args, 0, 7) || !countAtLeastOne(*this, "line", "segments", segments))
        return KQValue::undefinedValue();
    auto w = std::make_shared<KQLine>(stack_.lock());
    w->setEnd1(argumentsAsCoordinate(args, 0));
    w->setEnd2(argumentsAsCoordinate(args, 3));
    w->setRadius(argumentAsReal(args, 6));
    // The pointer is to a KQLine, so this is KQLine::setSegments, which keeps an even count: 10
    // stays 10, with the feed at segment (10 + 1) / 2 = 5.
    w->setSegments(segments);
    w->setTag(nextTag());
    return KQValue::valueWithElement(w);
}

// The layout is that of line() with a move behind it: ends in 0 to 5, radius in 6, segments in 7,
// move in 8 to 13. The finite check therefore runs up to 14.
KQValue KQModelSystem::wireCard(const ArgList& args, const Prototypes&) {
    const std::int64_t segments = argumentAsInteger(args, 7);
    if (!finiteArguments(*this, "wireCard", args, 0, 14) ||
        !countAtLeastOne(*this, "wireCard", "segments", segments))
        return KQValue::undefinedValue();
    auto w = std::make_shared<KQWire>(stack_.lock());
    w->setEnd1(argumentsAsCoordinate(args, 0));
    w->setEnd2(argumentsAsCoordinate(args, 3));
    w->setRadius(argumentAsReal(args, 6));
    w->setSegments(segments);
    setMove(*w, args, 8);
    w->setTag(nextTag());
    return KQValue::valueWithElement(w);
}

// An arc is given by its shape, not by its ends: arc radius, start angle, end angle, wire radius
// and segments in arguments 0 to 4, then the move in 5 to 10.
KQValue KQModelSystem::arcCard(const ArgList& args, const Prototypes&) {
    const std::int64_t segments = argumentAsInteger(args, 4);
    if (!finiteArguments(*this, "arcCard", args, 0, 11) ||
        !countAtLeastOne(*this, "arcCard", "segments", segments))
        return KQValue::undefinedValue();
    auto a = std::make_shared<KQArc>(stack_.lock());
    a->setArcRadius(argumentAsReal(args, 0));
    a->setStartAngle(argumentAsReal(args, 1));
    a->setEndAngle(argumentAsReal(args, 2));
    a->setRadius(argumentAsReal(args, 3));
    a->setSegments(segments);
    setMove(*a, args, 5);
    // This has to follow the setters above, because the ends are worked out from the shape and the
    // move. The engine is the one latched for the whole run, the same that the deck is written
    // for.
    a->placeEnds(runEngine_);
    a->setTag(nextTag());
    return KQValue::valueWithElement(a);
}

KQValue KQModelSystem::helixCard(const ArgList& args, const Prototypes&) {
    const std::int64_t segments = argumentAsInteger(args, 5);
    if (!finiteArguments(*this, "helixCard", args, 0, 12) ||
        !countAtLeastOne(*this, "helixCard", "segments", segments))
        return KQValue::undefinedValue();
    // A spacing of 0 is finite and so passes the check above, but the number of turns, length over
    // spacing, would have no value. A negative spacing is let through.
    if (argumentAsReal(args, 0) == 0) {
        runtimeError("helixCard: the spacing of the turns must not be 0");
        return KQValue::undefinedValue();
    }
    auto h = std::make_shared<KQHelix>(stack_.lock());
    h->setTurnsSpacing(argumentAsReal(args, 0));
    h->setHelixLength(argumentAsReal(args, 1));
    h->setStartRadius(argumentAsReal(args, 2));
    h->setEndRadius(argumentAsReal(args, 3));
    h->setRadius(argumentAsReal(args, 4));
    h->setSegments(segments);
    setMove(*h, args, 6);
    // The GH layout of the deck depends on the engine too, so the ends must be placed for the same
    // engine or they would not match the helix that the card describes.
    h->placeEnds(runEngine_);
    h->setTag(nextTag());
    return KQValue::valueWithElement(h);
}

namespace {

// A patch of the given shape from its corner arguments (three reals each) and its move.
std::shared_ptr<KQPatch> makePatch(const std::shared_ptr<RuntimeStack>& stack, std::int64_t shape,
                                   const ArgList& args, std::size_t corners) {
    // The corners take the first 3 * corners arguments and the move the six after them. With 3
    // corners that is 0 to 8 and 9 to 14, so the caller must have checked 15 arguments. Placing
    // the ends and taking the tag are left to the caller.
    auto p = std::make_shared<KQPatch>(stack);
    p->setShape(shape);
    for (std::size_t i = 0; i < corners; ++i) p->setCorner(i, argumentsAsCoordinate(args, 3 * i));
    setMove(*p, args, 3 * corners);
    return p;
}

}  // namespace

KQValue KQModelSystem::patchCard(const ArgList& args, const Prototypes&) {
    if (!finiteArguments(*this, "patchCard", args, 0, 12)) return KQValue::undefinedValue();
    // Two triples and a move make 2 * 3 + 6 = 12 arguments, the bound checked above. The corner
    // count here and that bound must change together.
    auto p = makePatch(stack_.lock(), KQPatch::kArbitrary, args, 2);
    p->placeEnds(runEngine_);
    p->setTag(nextTag());
    return KQValue::valueWithElement(p);
}

KQValue KQModelSystem::rectangularPatchCard(const ArgList& args, const Prototypes&) {
    if (!finiteArguments(*this, "rectangularPatchCard", args, 0, 15)) return KQValue::undefinedValue();
    auto p = makePatch(stack_.lock(), KQPatch::kRectangular, args, 3);
    p->placeEnds(runEngine_);
    p->setTag(nextTag());
    return KQValue::valueWithElement(p);
}

KQValue KQModelSystem::triangularPatchCard(const ArgList& args, const Prototypes&) {
    if (!finiteArguments(*this, "triangularPatchCard", args, 0, 15)) return KQValue::undefinedValue();
    auto p = makePatch(stack_.lock(), KQPatch::kTriangular, args, 3);
    p->placeEnds(runEngine_);
    p->setTag(nextTag());
    return KQValue::valueWithElement(p);
}

KQValue KQModelSystem::quadrilateralPatchCard(const ArgList& args, const Prototypes&) {
    if (!finiteArguments(*this, "quadrilateralPatchCard", args, 0, 18)) return KQValue::undefinedValue();
    // Four corners and a move need 4 * 3 + 6 = 18 arguments.
    auto p = makePatch(stack_.lock(), KQPatch::kQuadrilateral, args, 4);
    p->placeEnds(runEngine_);
    p->setTag(nextTag());
    return KQValue::valueWithElement(p);
}

KQValue KQModelSystem::multiplePatchCard(const ArgList& args, const Prototypes&) {
    if (!finiteArguments(*this, "multiplePatchCard", args, 0, 17)) return KQValue::undefinedValue();
    auto p = std::make_shared<KQMultiplePatch>(stack_.lock());
    // The counts are stored first and then checked through nx() and ny(), so the test sees the
    // counts the patch will use, not the reals passed in. A refused patch is simply dropped,
    // before it has a tag.
    p->setNX(argumentAsReal(args, 0));
    p->setNY(argumentAsReal(args, 1));
    if (!countAtLeastOne(*this, "multiplePatchCard", "patches along the first side", p->nx()) ||
        !countAtLeastOne(*this, "multiplePatchCard", "patches along the second side", p->ny()))
        return KQValue::undefinedValue();
    // The two counts shift everything by 2: the corners start at 2, 5 and 8 and end at 10, which
    // puts the move at 11 to 16.
    for (std::size_t i = 0; i < 3; ++i) p->setCorner(i, argumentsAsCoordinate(args, 2 + 3 * i));
    setMove(*p, args, 11);
    p->placeEnds(runEngine_);
    p->setTag(nextTag());
    return KQValue::valueWithElement(p);
}

}  // namespace kq
