// The coax and twin-lead built-ins of the library: two workers build every cable, one
// for the cables between the centres of two wires, one for the end-fed cables; the two
// model built-ins make line types from parameters.

#include <string>

#include "model/argument_checks.hpp"
#include "model/builtin_arguments.hpp"
#include "model/coax_cable.hpp"
#include "model/coax_type.hpp"
#include "model/model_system.hpp"

namespace kq {
namespace {

// Checks the arguments of a cable built-in, packs the end codes and shunt admittances into a
// CoaxCableParams and has KQCoaxCable build the cable. The public methods only choose flags:
// centreCable serves cables given as wire, wire, line type, and endFedCable those given as wire,
// code, wire, code, line type. Both read the wires and type first, then the shunts, and build
// last, so a refused call builds nothing. The answer is the int 1 for a cable and 0 after an
// error. coaxModel and twinleadModel make the line type these calls take.
constexpr const char* kBadCoax = "Bad parameter passed into coax function.\n\nExecution terminated.";
constexpr const char* kShieldOnTwinlead = "shield being used for twinlead?\n\nExecution terminated.";
constexpr const char* kBadEndFed = "Bad parameter passed into endFedCoax function.\n\nExecution terminated.";

struct Cable {
    std::shared_ptr<KQWire> e1, e2;
    std::shared_ptr<const KQCoaxType> coax;
};

// The two wires at e1 and e2 and the line type at t, or false when one holds nothing.
bool readCable(const ArgList& args, std::size_t e1, std::size_t e2, std::size_t t, Cable& c) {
    // The index is tested before the argument is read, and a surface patch gives null just as a
    // missing element does.
    auto wireAt = [&args](std::size_t i) -> std::shared_ptr<KQWire> {
        if (i >= args.size() || !isWireElement(args[i].elementValue())) return nullptr;
        return std::dynamic_pointer_cast<KQWire>(args[i].elementValue());
    };
    c.e1 = wireAt(e1);
    c.e2 = wireAt(e2);
    // The cast gives null for an argument without a line type, so the final test covers all three
    // parts.
    c.coax = t < args.size() ? std::dynamic_pointer_cast<const KQCoaxType>(args[t].coaxValue()) : nullptr;
    return c.e1 && c.e2 && c.coax;
}

// The four shunt admittances from argument i on (zeros when the built-in takes none).
bool readShunts(KQModelSystem& y, const ArgList& args, bool terminated, std::size_t i, const char* builtin,
                CoaxCableParams& p) {
    // Without terminations p keeps its initial admittances and no further arguments are read.
    if (!terminated) return true;
    // The upper bound is exclusive: from i = 3 this checks arguments 3 to 6.
    if (!finiteArguments(y, builtin, args, i, i + 4)) return false;
    p.y1r = argumentAsReal(args, i);
    p.y1i = argumentAsReal(args, i + 1);
    p.y2r = argumentAsReal(args, i + 2);
    p.y2i = argumentAsReal(args, i + 3);
    return true;
}

// Lets a caller report and return in one statement. It is not used after readShunts fails, since
// finiteArguments has already recorded that error.
KQValue failed(KQModelSystem& y, const char* message) {
    y.runtimeError(message);
    return KQValue::valueWithInt(0);
}

// coax:prototype:y1r:y1i:y2r:y2i:crossed:exposeShield:exposeConductor:
KQValue centreCable(KQModelSystem& y, const ArgList& args, bool terminated, bool crossed, bool exposeShield,
                    bool exposeConductor, const char* builtin) {
    Cable c;
    if (!readCable(args, 0, 1, 2, c)) return failed(y, kBadCoax);
    // Must follow readCable, which guarantees that c.coax is not null.
    if (exposeShield && !c.coax->isCoax()) return failed(y, kShieldOnTwinlead);
    CoaxCableParams p;
    if (!readShunts(y, args, terminated, 3, builtin, p)) return KQValue::valueWithInt(0);
    // The shield flag takes precedence over the conductor flag. Crossing adds 100 at the second
    // end only: crossedCoax gives 0 and 100, crossedCoaxWithShield 10 and 110, and twinlead 10000
    // at both ends.
    const std::int64_t code = exposeShield ? 10 : exposeConductor ? 10000 : 0;
    p.end1 = code;
    p.end2 = crossed ? code + 100 : code;
    if (!KQCoaxCable::initFrom(c.e1, c.e2, c.coax, p, y)) return failed(y, kBadCoax);
    return KQValue::valueWithInt(1);
}

// endFedCoax:prototype:y1r:y1i:y2r:y2i:
KQValue endFedCable(KQModelSystem& y, const ArgList& args, bool terminated, const char* builtin) {
    Cable c;
    if (!readCable(args, 0, 2, 4, c)) return failed(y, kBadEndFed);
    // Keeps the last two decimal digits, so 112 becomes 12. The remainder keeps the sign, so -5
    // stays -5 and is refused below.
    std::int64_t a1 = argumentAsInteger(args, 1) % 100;
    std::int64_t a2 = argumentAsInteger(args, 3) % 100;
    // A negative code would turn every digit of the port code into a different request.
    if (a1 < 0 || a2 < 0) return failed(y, kBadEndFed);
    // For a line type that is not coax, codes 0 to 9 move up to 10 to 19 and larger ones stay. The
    // last digit, compared below, does not change.
    if (!c.coax->isCoax()) {
        if (a1 <= 9) a1 += 10;
        if (a2 <= 9) a2 += 10;
    }
    CoaxCableParams p;
    if (!readShunts(y, args, terminated, 5, builtin, p)) return KQValue::valueWithInt(0);
    p.end1 = 1000 + a1;
    // Equal last digits other than 0 add 100 at the second end: codes 11 and 21 give 1011 and
    // 1121, while 10 and 20 give 1010 and 1020.
    p.end2 = 1000 + a2 + (a1 % 10 != 0 && a1 % 10 == a2 % 10 ? 100 : 0);
    if (!KQCoaxCable::initFrom(c.e1, c.e2, c.coax, p, y)) return failed(y, kBadEndFed);
    return KQValue::valueWithInt(1);
}

}  // namespace

KQValue KQModelSystem::coax(const ArgList& args, const Prototypes&) {
    return centreCable(*this, args, false, false, false, false, "coax");
}

KQValue KQModelSystem::crossedCoax(const ArgList& args, const Prototypes&) {
    return centreCable(*this, args, false, true, false, false, "crossedCoax");
}

KQValue KQModelSystem::terminatedCoax(const ArgList& args, const Prototypes&) {
    return centreCable(*this, args, true, false, false, false, "terminatedCoax");
}

KQValue KQModelSystem::crossedTerminatedCoax(const ArgList& args, const Prototypes&) {
    return centreCable(*this, args, true, true, false, false, "crossedTerminatedCoax");
}

KQValue KQModelSystem::coaxWithShield(const ArgList& args, const Prototypes&) {
    return centreCable(*this, args, false, false, true, false, "coaxWithShield");
}

KQValue KQModelSystem::crossedCoaxWithShield(const ArgList& args, const Prototypes&) {
    return centreCable(*this, args, false, true, true, false, "crossedCoaxWithShield");
}

KQValue KQModelSystem::terminatedCoaxWithShield(const ArgList& args, const Prototypes&) {
    return centreCable(*this, args, true, false, true, false, "terminatedCoaxWithShield");
}

KQValue KQModelSystem::crossedTerminatedCoaxWithShield(const ArgList& args, const Prototypes&) {
    return centreCable(*this, args, true, true, true, false, "crossedTerminatedCoaxWithShield");
}

KQValue KQModelSystem::twinlead(const ArgList& args, const Prototypes&) {
    return centreCable(*this, args, false, false, false, true, "twinlead");
}

KQValue KQModelSystem::terminatedTwinlead(const ArgList& args, const Prototypes&) {
    return centreCable(*this, args, true, false, false, true, "terminatedTwinlead");
}

KQValue KQModelSystem::endFedCoax(const ArgList& args, const Prototypes&) {
    return endFedCable(*this, args, false, "endFedCoax");
}

KQValue KQModelSystem::endFedTerminatedCoax(const ArgList& args, const Prototypes&) {
    return endFedCable(*this, args, true, "endFedTerminatedCoax");
}

// The arguments are reordered for the initialiser: 5 and 6 are halved and move ahead of 2, 3 and
// 4. A number that is not finite gives a value made from null.
KQValue KQModelSystem::coaxModel(const ArgList& args, const Prototypes&) {
    if (!finiteArguments(*this, "coaxModel", args, 0, 8)) return KQValue::valueWithCoax(nullptr);
    auto r = [&args](std::size_t i) { return argumentAsReal(args, i); };
    return KQValue::valueWithCoax(
        KQCoaxType::initWithRoShieldRadius(r(0), r(5) / 2, r(1), r(6) / 2, r(7), r(2), r(3), r(4)));
}

// Takes its arguments in the same order as coaxModel, but passes argument 5 whole as the
// separation and halves only argument 6.
KQValue KQModelSystem::twinleadModel(const ArgList& args, const Prototypes&) {
    if (!finiteArguments(*this, "twinleadModel", args, 0, 8)) return KQValue::valueWithCoax(nullptr);
    auto r = [&args](std::size_t i) { return argumentAsReal(args, i); };
    return KQValue::valueWithCoax(
        KQCoaxType::initWithRoSeparation(r(0), r(5), r(1), r(6) / 2, r(7), r(2), r(3), r(4)));
}

}  // namespace kq
