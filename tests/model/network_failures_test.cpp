// What the load, termination, network and cable built-ins refuse: each refusal is one
// run-time error (so the run is not submitted), answers 0, and leaves the model as it
// was: no wire, load or network added.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "model_run.hpp"

namespace kq {
namespace {

using testing::ModelRun;
using testing::num;
using testing::whole;

// Quiet NaN and infinity stand for the two kinds of number the builtins must reject as not finite.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The blank line and the closing sentence belong to one error string, so they count as a single
// entry in the error list. coax, coaxWithShield and twinlead share this text.
const std::string kBadCoax = "Bad parameter passed into coax function.\n\nExecution terminated.";
const std::string kBadEndFed = "Bad parameter passed into endFedCoax function.\n\nExecution terminated.";

// An element that is not a wire (a raw card, say).
class CardElement : public KQModelElement {};

// Placeholders for arguments that can exist only inside a run. The case table is built before any
// run is, so it stores these and argumentValue turns them into values for each case.
enum Arg {
    kA,
    kB,
    kZeroRadius,
    kNothing,
    kCard,
    kPatch,
    kRG58,
    kRG213,
    kWireman551,
    kLMR400,
    kTwinModel,
    kNoLine
};

// One call and the exact error it must leave. The type of a number selects the KQ type passed: a
// double becomes a real value and a std::int64_t a whole one, which is why segment numbers are
// written as one or std::int64_t{12}.
struct Refusal {
    const char* builtin;
    std::vector<std::variant<Arg, double, std::int64_t>> args;
    std::string message;
};

// Turns one table entry into a value for this run. The patch and the twinlead model are made by
// calling builtins, so resolving arguments can itself change the run; the caller must do it before
// taking its baseline.
KQValue argumentValue(ModelRun& run, const KQValue& a, const KQValue& b, const KQValue& thin,
                      const std::variant<Arg, double, std::int64_t>& v) {
    if (std::holds_alternative<double>(v)) return num(std::get<double>(v));
    if (std::holds_alternative<std::int64_t>(v)) return whole(std::get<std::int64_t>(v));
    // The symbol is used without a null check, so the name must be one that the library defines.
    auto line = [&run](const char* name) { return *run.globals.containsIdent(name)->value(); };
    switch (std::get<Arg>(v)) {
        case kA:
            return a;
        case kB:
            return b;
        case kZeroRadius:
            return thin;
        case kNothing:
            return KQValue();
        case kCard:
            // A non-null element of another class, so it gets past a check for a missing element
            // and reaches the check for a wire.
            return KQValue::valueWithElement(std::make_shared<CardElement>());
        case kPatch:
            return run.call("patchCard", {num(0), num(0), num(5), num(90), num(0), num(0.01), num(0), num(0),
                                          num(0), num(0), num(0), num(0)});
        case kRG58:
            return line("RG58");
        case kRG213:
            return line("RG213");
        case kWireman551:
            return line("Wireman551");
        case kLMR400:
            return line("LMR400");
        case kTwinModel:
            return run.call("twinleadModel",
                            {num(450), num(0.9), num(0), num(0), num(0), num(0.02), num(0.003), num(1)});
        case kNoLine:
            // A cable value that holds no cable, unlike kNothing, which is an empty value with no
            // type chosen.
            return KQValue::valueWithCoax(nullptr);
    }
    // Each enumerator returns above, so this only gives the function a value on its formal last
    // path.
    return KQValue();
}

TEST(NetworkFailures, RefusedCallsAddNothingAndStopTheRun) {
    const std::int64_t one = 1;
    // Argument numbers in the messages count from 1 and include elements and segments: in
    // lumpedSeriesLoad with a wire, 1.0, infinity and 0.0, the infinity is argument 3. Likewise
    // the missing second wire of transmissionLineAtSegments is the third argument, since a segment
    // precedes it. The coax family mostly gives one general message, but a number that is not
    // finite is still reported by position.
    const std::vector<Refusal> cases = {
        // Missing or wrong elements.
        {"impedanceLoad",
         {kNothing, 50.0, 0.0},
         "undefined element parameter (first argument) for 'impedanceLoad'"},
        {"resistiveLoad",
         {kNothing, 50.0},
         "undefined element parameter (first argument) for 'resistiveLoad'"},
        {"seriesLoadAtSegments",
         {kNothing, 1.0, 0.0, 0.0, one, one, one},
         "undefined element parameter (first argument) for 'seriesLoadAtSegments'"},
        {"impedanceTermination",
         {kNothing, 50.0, 0.0},
         "undefined element parameter (first argument) for 'impedanceTermination'"},
        {"lumpedParallelTermination",
         {kNothing, 50.0, 0.0, 0.0},
         "undefined element parameter (first argument) for 'lumpedParallelTermination'"},
        {"capacitiveTermination",
         {kCard, 1e-12},
         "the first argument of 'capacitiveTermination' is not a wire element"},
        {"impedanceLoad", {kCard, 50.0, 0.0}, "the first argument of 'impedanceLoad' is not a wire element"},
        {"lumpedSeriesLoad",
         {kPatch, 1.0, 0.0, 0.0},
         "the first argument of 'lumpedSeriesLoad' is not a wire element"},
        {"transmissionLine",
         {kA, kPatch, 50.0},
         "the second argument of 'transmissionLine' is not a wire element"},
        {"coax", {kPatch, kB, kRG58}, kBadCoax},
        {"insulate",
         {kPatch, 2.3, 0.0, 0.002},
         "The first argument of the insulate function should be a wire element."},
        {"insulate",
         {kNothing, 2.3, 0.0, 0.002},
         "The first argument of the insulate function should be a wire element."},
        {"yurkovInsulate",
         {kNothing, 2.3, 0.002, 0.92},
         "undefined element parameter (first argument) for 'yurkovInsulate'"},
        {"network",
         {kA, kNothing, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0},
         "undefined element parameter (second argument) for 'network'"},
        {"transmissionLine",
         {kNothing, kB, 50.0},
         "undefined element parameter (first argument) for 'transmissionLine'"},
        {"transmissionLineAtSegments",
         {kA, one, kNothing, one, 50.0, 1.0},
         "undefined element parameter (third argument) for 'transmissionLineAtSegments'"},
        {"coax", {kA, kNothing, kRG58}, kBadCoax},
        {"coax", {kA, kB, kNoLine}, kBadCoax},
        {"endFedCoax", {kNothing, one, kB, one, kLMR400}, kBadEndFed},
        {"endFedCoax", {kA, one, kB, one, kNoLine}, kBadEndFed},
        // Numbers that are not finite.
        {"impedanceLoad", {kA, kNaN, 0.0}, "impedanceLoad: argument 2 is not a finite number"},
        {"lumpedSeriesLoad", {kA, 1.0, kInf, 0.0}, "lumpedSeriesLoad: argument 3 is not a finite number"},
        {"inductiveTermination", {kA, kNaN}, "inductiveTermination: argument 2 is not a finite number"},
        {"transmissionLine", {kA, kB, kInf}, "transmissionLine: argument 3 is not a finite number"},
        {"longTransmissionLine",
         {kA, kB, 50.0, kNaN},
         "longTransmissionLine: argument 4 is not a finite number"},
        {"network", {kA, kB, kNaN, 0.0, 0.0, 1.0, 0.0, 0.0}, "network: argument 3 is not a finite number"},
        {"terminatedCoax",
         {kA, kB, kRG58, 0.01, kNaN, 0.0, 0.0},
         "terminatedCoax: argument 5 is not a finite number"},
        {"cebikInsulate",
         {kA, 0.0, 0.002},
         "cebikInsulate: the inductance of the insulation is not a finite number"},
        {"yurkovInsulate",
         {kA, 2.3, 0.0, 0.92},
         "yurkovInsulate: the insulation radius must be greater than 0"},
        // Cables that cannot be built.
        {"coaxWithShield", {kA, kB, kWireman551}, "shield being used for twinlead?\n\nExecution terminated."},
        {"crossedTerminatedCoaxWithShield",
         {kA, kB, kWireman551, 0.0, 0.0, 0.0, 0.0},
         "shield being used for twinlead?\n\nExecution terminated."},
        {"endFedCoax", {kA, std::int64_t{-1}, kB, one, kLMR400}, kBadEndFed},
        {"endFedCoax", {kA, one, kB, std::int64_t{12}, kWireman551}, kBadEndFed},  // a shield of radius 0
        {"twinlead", {kA, kB, kTwinModel}, kBadCoax},                              // conductors of radius 0
        {"twinlead", {kA, kB, kRG58}, kBadCoax},                  // two coincident conductors
        {"coax", {kA, kA, kRG58}, kBadCoax},                      // a section of no length
        {"coaxWithShield", {kA, kZeroRadius, kRG213}, kBadCoax},  // a stub of radius 0
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(std::string(c.builtin) + ": " + c.message);
        // Each case gets its own run, so a load or network wrongly added by one cannot affect the
        // next.
        ModelRun run;
        run.call("freespace");
        const KQValue a = run.wire(0, 0, 0, 0, 0, 10, 0.001, 21);
        const KQValue b = run.wire(10, 0, 0, 10, 0, 10, 0.001, 21);
        // A wire of radius 0 can be made and passed; it is refused only when a shielded cable has
        // to derive a stub from it.
        const KQValue thin = run.wire(20, 0, 0, 20, 0, 10, 0.0, 21);
        std::vector<KQValue> args;
        for (const auto& v : c.args) args.push_back(argumentValue(run, a, b, thin, v));
        // Counted after the arguments are made, because the three wires, and the patch where one
        // is used, already belong to the geometry.
        const std::size_t elements = run.stack->geometryElements().size();
        // Drops whatever the setup may have reported, so the comparison below sees only the errors
        // of the call under test.
        run.stack->setErrors({});
        EXPECT_EQ(run.call(c.builtin, args).integerValue(), 0);
        // Equality with a one-element list checks both the text and that a refusal is reported
        // once, not again by a later check.
        EXPECT_EQ(run.stack->errors(), std::vector<std::string>{c.message});
        EXPECT_EQ(run.stack->geometryElements().size(), elements);
        // The values refer to the wires that were passed in, so a load or network attached before
        // the refusal would be visible here. An empty slot 0 means the wire has no network.
        for (const KQValue& w : {a, b}) {
            const auto wire = std::dynamic_pointer_cast<KQWire>(w.elementValue());
            EXPECT_TRUE(wire->loads().empty());
            EXPECT_EQ(wire->networkAtIndex(0), nullptr);
        }
        // Cables are recorded on the stack apart from the geometry, so an unchanged element count
        // would not reveal one left behind.
        EXPECT_TRUE(run.stack->coaxLines().empty());
    }
}

// The cable model builtins return a cable, not a status, so their refusal is a null cable in place
// of 0. That is the kind of value kNoLine supplies above, which coax then refuses in turn.
TEST(NetworkFailures, ModelParametersThatAreNotFinite) {
    for (const char* builtin : {"coaxModel", "twinleadModel"}) {
        SCOPED_TRACE(builtin);
        ModelRun run;
        // Only the second argument is bad; the other seven are finite, so the message must name
        // position 2. No wires are needed, and the errors need no clearing because this is the
        // run's first call.
        const KQValue v =
            run.call(builtin, {num(50), num(kNaN), num(0), num(0), num(0), num(0.01), num(0.02), num(1)});
        EXPECT_EQ(v.coaxValue(), nullptr);
        EXPECT_EQ(run.stack->errors(),
                  std::vector<std::string>{std::string(builtin) + ": argument 2 is not a finite number"});
    }
}

}  // namespace
}  // namespace kq
