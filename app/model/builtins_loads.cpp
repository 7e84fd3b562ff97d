// The load, termination and insulation built-ins of the library. Each puts its record on
// the wire of its first argument and answers 1; a missing element or a number that is
// not finite is a run-time error (the run is not submitted) and adds nothing.

#include <algorithm>
#include <cmath>
#include <string>

#include "model/application_context.hpp"
#include "model/argument_checks.hpp"
#include "model/builtin_arguments.hpp"
#include "model/model_system.hpp"
#include "model/termination.hpp"

namespace kq {
namespace {

// Turns the arguments of a built-in call into a load, termination or insulation record along one
// path: check the arguments, build the record, hand it to the wire. The checks run before anything
// is changed, so a refused call leaves the wire as it was. The member functions mostly pick a
// circuit type and a name, and the shared helpers do the rest. Insulation is either one record for
// the external engine or a distributed inductance with a new wire radius. In the second case the
// inductance must be worked out from the old radius before that radius is replaced.
KQValue done() { return KQValue::valueWithInt(1); }
KQValue refused() { return KQValue::valueWithInt(0); }

// The R, L, C of the single-value loads and terminations: resistive, inductive, capacitive.
enum SimpleKind { kResistive = 0, kInductive = 1, kCapacitive = 2 };
struct SimpleValues {
    double r, l, c;
};
// Fills in the two values the caller did not give so that they hardly disturb the one it did. The
// fillers fit only the circuit that simpleLoad and simpleTermination choose for each kind:
// parallel for resistive and inductive, series for capacitive. Change the two together.
SimpleValues simpleValues(SimpleKind kind, double v) {
    switch (kind) {
        case kResistive:
            // In parallel, 1 H has a reactance of about 88 megohms at 14 MHz, so a 50 ohm resistor
            // carries practically all the current, and a capacitance of 0 carries none.
            return {v, 1.0, 0.0};
        case kInductive:
            // One megohm sits beside the inductor: 1 uH is about 88 ohms at 14 MHz, so the
            // resistor takes very little of the current.
            return {1000000.0, v, 0.0};
        default:
            // In series a resistance and an inductance of 0 add nothing, which leaves the
            // capacitor alone.
            return {0.0, 0.0, v};
    }
}

// A wire in argument 0 and finite reals in arguments 1 .. lastReal, or null.
std::shared_ptr<KQWire> loadTarget(KQModelSystem& y, const ArgList& args, std::size_t lastReal,
                                   const char* builtin) {
    auto w = wireArgument(y, args, 0, builtin);
    // finiteArguments takes an exclusive upper bound, hence the + 1: a lastReal of 3 checks
    // arguments 1, 2 and 3. Without a wire the numbers are not looked at.
    if (w && !finiteArguments(y, builtin, args, 1, lastReal + 1)) return nullptr;
    return w;
}

// Arguments 1 to 3 are R, L and C in that order for each type. The type alone decides between
// series and parallel, and between lumped and per metre.
KQValue rlcLoad(KQModelSystem& y, const ArgList& args, std::int64_t type, const char* builtin) {
    const auto w = loadTarget(y, args, 3, builtin);
    if (!w) return refused();
    w->addLoad(KQLoad::rlc(type, argumentAsReal(args, 1), argumentAsReal(args, 2), argumentAsReal(args, 3)));
    return done();
}

KQValue simpleLoad(KQModelSystem& y, const ArgList& args, SimpleKind kind, const char* builtin) {
    const auto w = loadTarget(y, args, 1, builtin);
    if (!w) return refused();
    const SimpleValues v = simpleValues(kind, argumentAsReal(args, 1));
    // This choice must agree with simpleValues: its zero R and L for a capacitor vanish only in
    // series, and its large fillers for the other kinds only in parallel.
    w->addLoad(KQLoad::rlc(kind == kCapacitive ? KQLoad::kSeriesRLC : KQLoad::kParallelRLC, v.r, v.l, v.c));
    return done();
}

// The finite check stops at argument 3 because the rest are read as integers: argument 4 is a
// flag, true for any nonzero value, and 5 and 6 are passed on in order.
KQValue rlcLoadAtSegments(KQModelSystem& y, const ArgList& args, std::int64_t type, const char* builtin) {
    const auto w = loadTarget(y, args, 3, builtin);
    if (!w) return refused();
    w->addLoad(KQLoad::rlcAtSegments(type, argumentAsReal(args, 1), argumentAsReal(args, 2),
                                     argumentAsReal(args, 3), argumentAsInteger(args, 4) != 0,
                                     argumentAsInteger(args, 5), argumentAsInteger(args, 6)));
    return done();
}

// The type here is one of the KQNetwork terminator constants, not a KQLoad type as in rlcLoad. The
// wire is handed to the call itself, so no separate add step follows.
KQValue rlcTermination(KQModelSystem& y, const ArgList& args, std::int64_t type, const char* builtin) {
    const auto w = loadTarget(y, args, 3, builtin);
    if (!w) return refused();
    KQTerminationF::rlcTermination(w, type, argumentAsReal(args, 1), argumentAsReal(args, 2),
                                   argumentAsReal(args, 3), y);
    return done();
}

KQValue simpleTermination(KQModelSystem& y, const ArgList& args, SimpleKind kind, const char* builtin) {
    const auto w = loadTarget(y, args, 1, builtin);
    if (!w) return refused();
    const SimpleValues v = simpleValues(kind, argumentAsReal(args, 1));
    KQTerminationF::rlcTermination(
        w, kind == kCapacitive ? KQNetwork::kSeriesTerminator : KQNetwork::kParallelTerminator, v.r, v.l, v.c,
        y);
    return done();
}

// The insulation radius becomes the wire's radius on its GW card: it must be positive.
bool insulationRadiusUsable(KQModelSystem& y, double radius, const char* builtin) {
    // The comparison is also false for NaN. The error is reported here, so callers only have to
    // return refused().
    if (radius > 0) return true;
    y.runtimeError(std::string(builtin) + ": the insulation radius must be greater than 0");
    return false;
}

// A distributed inductance of inductancePerMetre, then the outer radius for the cards.
KQValue addInsulationInductance(KQModelSystem& y, KQWire& w, double inductancePerMetre, double radius,
                                const char* builtin) {
    // Finite arguments can still give a result that is not finite: in cebikInsulate a permittivity
    // of -1 makes std::pow return NaN. Testing before the two changes below keeps the wire from
    // being half insulated.
    if (!std::isfinite(inductancePerMetre)) {
        y.runtimeError(std::string(builtin) + ": the inductance of the insulation is not a finite number");
        return refused();
    }
    w.addLoad(KQLoad::rlc(KQLoad::kSeriesRLCPerMetre, 0.0, inductancePerMetre, 0.0));
    w.modifyRadius(radius);
    return done();
}

KQValue yurkov(KQModelSystem& y, KQWire& w, double radius, double permittivity, double velocityFactor,
               const char* builtin) {
    if (!insulationRadiusUsable(y, radius, builtin)) return refused();
    // The floor of 1e-6 keeps a wire radius of 0 from causing a division by zero in the
    // logarithm's argument.
    const double rw = std::max(w.radius(), 1e-6);
    // With a wire radius of 1 mm, an insulation radius of 2 mm, permittivity 2.25 and velocity
    // factor 0.92, the bracket is 1 - 1/1.904 = 0.475 and the logarithm 0.693, giving about 6.6e-8
    // per metre. With permittivity 1 the bracket is negative, about -0.18, and the result is held
    // at 0.
    const double l = std::max(
        0.0, 2e-7 * (1 - 1 / (velocityFactor * velocityFactor * permittivity)) * std::log(radius / rw));
    return addInsulationInductance(y, w, l, radius, builtin);
}

}  // namespace

KQValue KQModelSystem::impedanceLoad(const ArgList& args, const Prototypes&) {
    const auto w = loadTarget(*this, args, 2, "impedanceLoad");
    if (!w) return refused();
    w->addLoad(KQLoad::impedanceLoad(argumentAsReal(args, 1), argumentAsReal(args, 2)));
    return done();
}

KQValue KQModelSystem::impedanceAtSegments(const ArgList& args, const Prototypes&) {
    const auto w = loadTarget(*this, args, 2, "impedanceAtSegments");
    if (!w) return refused();
    w->addLoad(KQLoad::impedanceAtSegments(argumentAsReal(args, 1), argumentAsReal(args, 2),
                                           argumentAsInteger(args, 3), argumentAsInteger(args, 4)));
    return done();
}

KQValue KQModelSystem::conductivityLoad(const ArgList& args, const Prototypes&) {
    const auto w = loadTarget(*this, args, 1, "conductivity");
    if (!w) return refused();
    w->addLoad(KQLoad::conductivity(argumentAsReal(args, 1)));
    return done();
}

// Only one real value precedes the segment numbers, so they are arguments 2 and 3, not 3 and 4 as
// in impedanceAtSegments.
KQValue KQModelSystem::conductivityAtSegments(const ArgList& args, const Prototypes&) {
    const auto w = loadTarget(*this, args, 1, "conductivityAtSegments");
    if (!w) return refused();
    w->addLoad(KQLoad::conductivityAtSegments(argumentAsReal(args, 1), argumentAsInteger(args, 2),
                                              argumentAsInteger(args, 3)));
    return done();
}

KQValue KQModelSystem::lumpedSeriesLoad(const ArgList& args, const Prototypes&) {
    return rlcLoad(*this, args, KQLoad::kSeriesRLC, "lumpedSeriesLoad");
}

KQValue KQModelSystem::lumpedParallelLoad(const ArgList& args, const Prototypes&) {
    return rlcLoad(*this, args, KQLoad::kParallelRLC, "lumpedParallelLoad");
}

KQValue KQModelSystem::distributedSeriesLoad(const ArgList& args, const Prototypes&) {
    return rlcLoad(*this, args, KQLoad::kSeriesRLCPerMetre, "distributedSeriesLoad");
}

KQValue KQModelSystem::distributedParallelLoad(const ArgList& args, const Prototypes&) {
    return rlcLoad(*this, args, KQLoad::kParallelRLCPerMetre, "distributedParallelLoad");
}

// The name passed to the checks is resistiveLoad, not the method's own name; the other
// single-value loads and the RLC terminations differ in the same way.
KQValue KQModelSystem::lumpedRLoad(const ArgList& args, const Prototypes&) {
    return simpleLoad(*this, args, kResistive, "resistiveLoad");
}

KQValue KQModelSystem::lumpedLLoad(const ArgList& args, const Prototypes&) {
    return simpleLoad(*this, args, kInductive, "inductiveLoad");
}

KQValue KQModelSystem::lumpedCLoad(const ArgList& args, const Prototypes&) {
    return simpleLoad(*this, args, kCapacitive, "capacitiveLoad");
}

KQValue KQModelSystem::seriesLoadAtSegments(const ArgList& args, const Prototypes&) {
    return rlcLoadAtSegments(*this, args, KQLoad::kSeriesRLC, "seriesLoadAtSegments");
}

KQValue KQModelSystem::parallelLoadAtSegments(const ArgList& args, const Prototypes&) {
    return rlcLoadAtSegments(*this, args, KQLoad::kParallelRLC, "parallelLoadAtSegments");
}

KQValue KQModelSystem::impedanceTermination(const ArgList& args, const Prototypes&) {
    const auto w = loadTarget(*this, args, 2, "impedanceTermination");
    if (!w) return refused();
    // Unlike the RLC terminations, this record is built first and then added to the wire
    // explicitly.
    w->addTermination(
        KQTermination::impedanceTermination(*w, argumentAsReal(args, 1), argumentAsReal(args, 2), *this));
    return done();
}

KQValue KQModelSystem::seriesRLCTermination(const ArgList& args, const Prototypes&) {
    return rlcTermination(*this, args, KQNetwork::kSeriesTerminator, "lumpedSeriesTermination");
}

KQValue KQModelSystem::parallelRLCTermination(const ArgList& args, const Prototypes&) {
    return rlcTermination(*this, args, KQNetwork::kParallelTerminator, "lumpedParallelTermination");
}

KQValue KQModelSystem::lumpedRTermination(const ArgList& args, const Prototypes&) {
    return simpleTermination(*this, args, kResistive, "resistiveTermination");
}

KQValue KQModelSystem::lumpedLTermination(const ArgList& args, const Prototypes&) {
    return simpleTermination(*this, args, kInductive, "inductiveTermination");
}

KQValue KQModelSystem::lumpedCTermination(const ArgList& args, const Prototypes&) {
    return simpleTermination(*this, args, kCapacitive, "capacitiveTermination");
}

KQValue KQModelSystem::insulate(const ArgList& args, const Prototypes&) {
    // The empty test must come first, since args[0] is read right after it.
    if (args.empty() || !isWireElement(args[0].elementValue())) {
        runtimeError("The first argument of the insulate function should be a wire element.");
        return refused();
    }
    const auto w = std::dynamic_pointer_cast<KQWire>(args[0].elementValue());
    // Covers permittivity, sigma and radius before the engine is consulted, so a sigma that is not
    // finite is refused even where the inductance formula would not use it.
    if (!finiteArguments(*this, "insulate", args, 1, 4)) return refused();
    const double permittivity = argumentAsReal(args, 1);
    const double sigma = argumentAsReal(args, 2);
    const double radius = argumentAsReal(args, 3);
    // The external branch relies on this test; the other branch meets it again inside yurkov.
    if (!insulationRadiusUsable(*this, radius, "insulate")) return refused();
    // The run's engine, latched when the model run began, so one run never mixes kinds.
    if (runEngine() == ApplicationContext::kExternalEngine) {
        // The external solver models the sheath itself (IS card); the wire keeps its radius.
        w->addLoad(KQLoad::insulateWithPermittivity(permittivity, sigma, radius));
        return done();
    }
    // Sigma plays no part here: only permittivity and radius enter the formula, with a fixed
    // velocity factor of 0.92.
    return yurkov(*this, *w, radius, permittivity, 0.92, "insulate");
}

KQValue KQModelSystem::yurkovInsulate(const ArgList& args, const Prototypes&) {
    const auto w = loadTarget(*this, args, 3, "yurkovInsulate");
    if (!w) return refused();
    // The call's arguments are permittivity, radius, velocity factor, but yurkov takes the radius
    // first, so 2 comes before 1 here. All are doubles, so the compiler would not notice a swap.
    return yurkov(*this, *w, argumentAsReal(args, 2), argumentAsReal(args, 1), argumentAsReal(args, 3),
                  "yurkovInsulate");
}

KQValue KQModelSystem::cebikInsulate(const ArgList& args, const Prototypes&) {
    const auto w = loadTarget(*this, args, 2, "cebikInsulate");
    if (!w) return refused();
    const double permittivity = argumentAsReal(args, 1);
    const double radius = argumentAsReal(args, 2);
    if (!insulationRadiusUsable(*this, radius, "cebikInsulate")) return refused();
    const double q = radius / std::max(w->radius(), 1e-6);
    // For permittivity 2.25 and q = 2 this is 0.556 * 2e-7 * 4.5^(1/12) * 0.693, about 8.7e-8 per
    // metre. The exponent is written 1.0 / 12 because 1 / 12 in integers would be 0 and turn the
    // power into 1.
    const double l = (1 - 1 / permittivity) * 2e-7 * std::pow(q * permittivity, 1.0 / 12) * std::log(q);
    return addInsulationInductance(*this, *w, l, radius, "cebikInsulate");
}

}  // namespace kq
