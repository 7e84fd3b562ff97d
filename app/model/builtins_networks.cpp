// The network and transmission-line built-ins of the library. Each adds its network to
// the wire of its first element argument and answers 1; a missing element or a number
// that is not finite is a run-time error (the run is not submitted) and adds nothing.

#include "model/argument_checks.hpp"
#include "model/builtin_arguments.hpp"
#include "model/model_system.hpp"
#include "model/network.hpp"

namespace kq {
namespace {

struct Ports {
    std::shared_ptr<KQWire> a, b;
    std::int64_t s1 = 0, s2 = 0;
};

// Elements at argument positions ia and ib (with their segments after them when
// atSegments) and finite reals from firstReal to lastReal.
bool readPorts(KQModelSystem& y, const ArgList& args, bool atSegments, std::size_t firstReal,
               std::size_t lastReal, const char* builtin, Ports& p) {
    const std::size_t ib = atSegments ? 2 : 1;
    p.a = wireArgument(y, args, 0, builtin);
    if (!p.a) return false;
    p.b = wireArgument(y, args, ib, builtin);
    if (!p.b) return false;
    if (atSegments) {
        p.s1 = argumentAsInteger(args, 1);
        p.s2 = argumentAsInteger(args, 3);
    }
    return finiteArguments(y, builtin, args, firstReal, lastReal + 1);
}

AdmittanceMatrix matrixAt(const ArgList& args, std::size_t i) {
    return {argumentAsReal(args, i),     argumentAsReal(args, i + 1), argumentAsReal(args, i + 2),
            argumentAsReal(args, i + 3), argumentAsReal(args, i + 4), argumentAsReal(args, i + 5)};
}

// A line from the arguments: z0 at 2, then the length and the four shunts as far as given.
KQValue transmissionLineOf(KQModelSystem& y, const ArgList& args, bool crossed, std::size_t lastReal,
                           const char* builtin) {
    Ports p;
    if (!readPorts(y, args, false, 2, lastReal, builtin, p)) return KQValue::valueWithInt(0);
    auto value = [&](std::size_t i) { return i <= lastReal ? argumentAsReal(args, i) : 0.0; };
    p.a->addNetwork(KQNetwork::transmissionLineFrom(p.a, p.b, value(2), crossed, value(3), value(4), value(5),
                                                    value(6), value(7)));
    return KQValue::valueWithInt(1);
}

}  // namespace

KQValue KQModelSystem::network(const ArgList& args, const Prototypes&) {
    Ports p;
    if (!readPorts(*this, args, false, 2, 7, "network", p)) return KQValue::valueWithInt(0);
    p.a->addNetwork(KQNetwork::networkFrom(p.a, p.b, matrixAt(args, 2)));
    return KQValue::valueWithInt(1);
}

KQValue KQModelSystem::networkAtSegments(const ArgList& args, const Prototypes&) {
    Ports p;
    if (!readPorts(*this, args, true, 4, 9, "networkAtSegments", p)) return KQValue::valueWithInt(0);
    p.a->addNetwork(KQNetwork::networkFrom(p.a, p.s1, p.b, p.s2, matrixAt(args, 4)));
    return KQValue::valueWithInt(1);
}

KQValue KQModelSystem::transmissionLine(const ArgList& args, const Prototypes&) {
    return transmissionLineOf(*this, args, false, 2, "transmissionLine");
}

KQValue KQModelSystem::crossedTransmissionLine(const ArgList& args, const Prototypes&) {
    return transmissionLineOf(*this, args, true, 2, "crossedTransmissionLine");
}

KQValue KQModelSystem::longTransmissionLine(const ArgList& args, const Prototypes&) {
    return transmissionLineOf(*this, args, false, 3, "longTransmissionLine");
}

KQValue KQModelSystem::crossedLongTransmissionLine(const ArgList& args, const Prototypes&) {
    return transmissionLineOf(*this, args, true, 3, "crossedLongTransmissionLine");
}

KQValue KQModelSystem::terminatedTransmissionLine(const ArgList& args, const Prototypes&) {
    return transmissionLineOf(*this, args, false, 7, "terminatedTransmissionLine");
}

KQValue KQModelSystem::crossedTerminatedTransmissionLine(const ArgList& args, const Prototypes&) {
    return transmissionLineOf(*this, args, true, 7, "crossedTerminatedTransmissionLine");
}

KQValue KQModelSystem::transmissionLineAtSegments(const ArgList& args, const Prototypes&) {
    Ports p;
    if (!readPorts(*this, args, true, 4, 5, "transmissionLineAtSegments", p)) return KQValue::valueWithInt(0);
    p.a->addNetwork(KQNetwork::transmissionLineFrom(
        p.a, p.s1, p.b, p.s2,
        TransmissionLineRecord{argumentAsReal(args, 4), argumentAsReal(args, 5), 0, 0, 0, 0}));
    return KQValue::valueWithInt(1);
}

std::shared_ptr<KQNetwork> KQModelSystem::newTransmissionline(const std::shared_ptr<KQWire>& a,
                                                              const std::shared_ptr<KQWire>& b, double z0) {
    return KQNetwork::transmissionLineFrom(a, b, z0, false, 0.0, 0.0, 0.0, 0.0, 0.0);
}

}  // namespace kq
