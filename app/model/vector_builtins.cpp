// Vectors, 4 x 4 transforms, the wires placed by a transform, and the random numbers.

#include <cmath>
#include <string>

#include "language/runtime_stack.hpp"
#include "model/argument_checks.hpp"
#include "model/model_system.hpp"
#include "model/tapered_wire.hpp"

namespace kq {
namespace {

// Used for a first argument that is missing or of another type. After it the element readers
// return 0, while the wire makers go on with the vectors as given.
constexpr const char* kNotATransform =
    "Bad argument in function call. The first argument should be a transform variable. No transform is "
    "executed.";

// Vectors and transforms are built from floats, so reals from the program lose precision here.
float single(const ArgList& args, std::size_t i) { return static_cast<float>(argumentAsReal(args, i)); }

KQValue transformResult(const KQTransform& t) { return KQValue::valueWithTransform(t); }

// A missing argument, or one that holds no vector, gives a default KQVector without a message.
KQVector vectorArgument(const ArgList& args, std::size_t i) {
    return i < args.size() ? args[i].vectorValue().value_or(KQVector()) : KQVector();
}

}  // namespace

KQValue KQModelSystem::vect(const ArgList& args, const Prototypes&) {
    return KQValue::vectorWithXYZ(single(args, 0), single(args, 1), single(args, 2));
}

KQValue KQModelSystem::identityTransform(const ArgList&, const Prototypes&) {
    return transformResult(KQTransform::transformWithIdentity());
}

KQValue KQModelSystem::translateTransform(const ArgList& args, const Prototypes&) {
    return transformResult(KQTransform::transformWithTranslation(vectorArgument(args, 0)));
}

KQValue KQModelSystem::rotateX(const ArgList& args, const Prototypes&) {
    return transformResult(KQTransform::transformWithRotateX(single(args, 0)));
}

KQValue KQModelSystem::rotateY(const ArgList& args, const Prototypes&) {
    return transformResult(KQTransform::transformWithRotateY(single(args, 0)));
}

KQValue KQModelSystem::rotateZ(const ArgList& args, const Prototypes&) {
    return transformResult(KQTransform::transformWithRotateZ(single(args, 0)));
}

KQValue KQModelSystem::transformWithMatrix(const ArgList& args, const Prototypes&) {
    // Starts as all zeros, which leaves the entries outside the 3 x 3 part, and with them the
    // translation, at 0.
    KQTransform::Matrix m{};
    // The nine arguments are read row by row into the upper left of a matrix with rows of four.
    // Row 1, column 2 is argument 5 and goes to m[6].
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column)
            m[4 * row + column] = single(args, 3 * row + column);
    }
    // The last diagonal entry must be 1 for the matrix to act on points as a plain 3 x 3 one.
    m[15] = 1.0f;
    return transformResult(KQTransform::transformWithMatrix(m));
}

namespace {

// The transform of the first argument: none for nil (no message) and for any value that
// is not a transform (with the message); ok is false only in the second case.
std::optional<KQTransform> transformArgument(const ArgList& args, bool& ok) {
    // Only the type decides ok. A value of the transform type may still hold no transform, so
    // callers test ok for the message and the optional before use.
    ok = !args.empty() && args[0].type() == type::kTransform;
    return ok ? args[0].transformValue() : std::nullopt;
}

}  // namespace

KQValue KQModelSystem::matrixElement(const ArgList& args, const Prototypes&) {
    bool ok = false;
    const std::optional<KQTransform> t = transformArgument(args, ok);
    if (!ok) runtimeError(kNotATransform);
    // Reached without a message for nil and with one for a wrong type; both read as 0.
    if (!t) return KQValue::valueWithDouble(0.0);
    const std::int64_t i = argumentAsInteger(args, 1);
    const std::int64_t j = argumentAsInteger(args, 2);
    // Tested at 64 bits, before the casts to long, which has only 32 bits on some platforms.
    if (i < 0 || i > 2 || j < 0 || j > 2) {
        runtimeError("Bad argument in function call. Index for matrix element must be 0, 1 or 2.");
        return KQValue::valueWithDouble(0.0);
    }
    return KQValue::valueWithDouble(t->rotationMatrixElement(static_cast<long>(i), static_cast<long>(j)));
}

KQValue KQModelSystem::translationElement(const ArgList& args, const Prototypes&) {
    bool ok = false;
    const std::optional<KQTransform> t = transformArgument(args, ok);
    if (!ok) runtimeError(kNotATransform);
    if (!t) return KQValue::valueWithDouble(0.0);
    const std::int64_t i = argumentAsInteger(args, 1);
    // Unlike matrixElement, an index outside 0 to 2 raises no error and reads element 0: an index
    // of 5 gives the same as 0.
    return KQValue::valueWithDouble(t->translationElement(i >= 0 && i <= 2 ? static_cast<long>(i) : 0L));
}

namespace {

// The two end vectors of a placed wire, through the transform when there is one.
void placeEnds(KQWire& w, const ArgList& args, const KQModelSystem& system) {
    // Argument 0 is the transform, 1 and 2 the end vectors. A wrong transform is reported, yet the
    // ends are still set, untransformed, so the caller goes on to make the wire.
    bool ok = false;
    const std::optional<KQTransform> t = transformArgument(args, ok);
    if (!ok) system.runtimeError(kNotATransform);
    const KQVector a = vectorArgument(args, 1);
    const KQVector b = vectorArgument(args, 2);
    w.setEnd1FromVector(t ? t->applyTransform(a) : a);
    w.setEnd2FromVector(t ? t->applyTransform(b) : b);
}

// One sum tests all six numbers, since an infinity or a NaN in any of them carries through.
// Opposite infinities give NaN, which is not finite either.
bool finiteEnds(const KQWire& w) {
    const Coordinate a = w.end1(), b = w.end2();
    return std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z);
}

}  // namespace

// Argument 3 is the radius and 4 the segments; the finite check covers the radius alone. The ends
// are vectors and can be judged only after the transform has been applied, which finiteEnds does.
// The tag is taken last, so a refused wire uses none.
KQValue KQModelSystem::wirev(const ArgList& args, const Prototypes&) {
    const std::int64_t segments = argumentAsInteger(args, 4);
    if (!finiteArguments(*this, "wirev", args, 3, 4) ||
        !countAtLeastOne(*this, "wirev", "segments", segments))
        return KQValue::undefinedValue();
    auto w = std::make_shared<KQWire>(stack_.lock());
    placeEnds(*w, args, *this);
    if (!finiteEnds(*w)) {
        runtimeError("wirev: an end of the wire is not a finite point");
        return KQValue::undefinedValue();
    }
    w->setRadius(argumentAsReal(args, 3));
    w->setSegments(segments);
    w->setTag(nextTag());
    return KQValue::valueWithElement(w);
}

KQValue KQModelSystem::linev(const ArgList& args, const Prototypes&) {
    const std::int64_t segments = argumentAsInteger(args, 4);
    if (!finiteArguments(*this, "linev", args, 3, 4) ||
        !countAtLeastOne(*this, "linev", "segments", segments))
        return KQValue::undefinedValue();
    // The one difference from wirev: a KQLine keeps an even segment count as given.
    auto w = std::make_shared<KQLine>(stack_.lock());
    placeEnds(*w, args, *this);
    if (!finiteEnds(*w)) {
        runtimeError("linev: an end of the line is not a finite point");
        return KQValue::undefinedValue();
    }
    w->setRadius(argumentAsReal(args, 3));
    w->setSegments(segments);
    w->setTag(nextTag());
    return KQValue::valueWithElement(w);
}

KQValue KQModelSystem::taperedWirev(const ArgList& args, const Prototypes&) {
    // Covers the radius and the two tapers in arguments 3 to 5. No segment count is taken, as it
    // follows from the tapers at deck time.
    if (!finiteArguments(*this, "taperedWirev", args, 3, 6)) return KQValue::undefinedValue();
    auto w = std::make_shared<KQTaperedWire>(stack_.lock());
    placeEnds(*w, args, *this);
    if (!finiteEnds(*w)) {
        runtimeError("taperedWirev: an end of the wire is not a finite point");
        return KQValue::undefinedValue();
    }
    w->setRadius(argumentAsReal(args, 3));
    w->setTaper1(argumentAsReal(args, 4));
    w->setTaper2(argumentAsReal(args, 5));
    // A tapered wire holds three tags.
    w->setTag(nextTag());
    // Sets two more numbers aside, as taperedWire does, so both makers use up tags alike.
    nextTag();
    nextTag();
    return KQValue::valueWithElement(w);
}

// The generator is a member, so successive calls continue one sequence until seed() restarts it.
// norm() draws from a generator of its own, and calls to one do not advance the other.
KQValue KQModelSystem::rand(const ArgList&, const Prototypes&) {
    return KQValue::valueWithDouble(static_cast<double>(uniformNoise_.noiseSample()));
}

KQValue KQModelSystem::norm(const ArgList&, const Prototypes&) {
    return KQValue::valueWithDouble(gaussianNoise_.noiseSample());
}

KQValue KQModelSystem::seed(const ArgList& args, const Prototypes&) {
    // Truncated to 32 bits; 0 leaves both generators as they are.
    const auto s = static_cast<std::uint32_t>(static_cast<std::uint64_t>(argumentAsInteger(args, 0)));
    // Both generators take the same seed, so one call makes the results of rand() and norm()
    // repeatable. A seed of -1 arrives as 4294967295, and 4294967296 is cut to 0, which changes
    // nothing.
    uniformNoise_.setRandomSeed(s);
    gaussianNoise_.setRandomSeed(s);
    return KQValue::valueWithInt(0);
}

}  // namespace kq
