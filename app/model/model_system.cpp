// The library of one compile: registration, dispatch and the settings built-ins (see
// model_system.hpp). The wire and feed built-ins are in system_feeds.cpp.

#include "model/model_system.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "language/runtime_stack.hpp"
#include "language/symbol.hpp"
#include "language/symbol_table.hpp"
#include "model/application_context.hpp"
#include "model/argument_checks.hpp"
#include "model/builtin_catalogue.hpp"
#include "model/card_format.hpp"
#include "model/coax_type.hpp"

namespace kq {
namespace {

// Sets up the library that a model is compiled against and carries out its settings calls. The
// constructor fills the global symbol table with functions and constants; later, perform() finds a
// function by its selector and runs the matching method. These methods put ground, frequencies,
// radials and plot requests into members. A refused argument is reported through runtimeError()
// and answered with 0, leaving the earlier settings in place.
struct CoaxConstant {
    const char* name;
    std::int64_t catalogueNumber;
};

// Each name becomes a global variable of the model language, so renaming or removing an entry
// breaks models that use it. The number is what KQCoaxType::initWithType receives.
const CoaxConstant kCoaxConstants[] = {
    {"RG6", 8215},           {"RG6hdtv", 7915},       {"RG6catv", 9116},       {"RG8", 8237},
    {"RG8foam", 9914},       {"RG8X", 9258},          {"RG11", 9212},          {"RG11foam", 8213},
    {"RG58", 8240},          {"RG58foam", 8219},      {"RG59", 9241},          {"RG59foam", 8212},
    {"RG62", 9269},          {"RG174", 8216},         {"RG213", 8267},         {"LMR100", 100},
    {"LMR200", 200},         {"LMR240", 240},         {"LMR300", 300},         {"LMR400", 400},
    {"LMR600", 600},         {"LMR900", 900},         {"BuryFLEX", 2001},      {"LDF4", 3004},
    {"LDF5", 3005},          {"LDF6", 3006},          {"Wireman551", 1551},    {"Wireman552", 1552},
    {"Wireman553", 1553},    {"Wireman554", 1554},    {"Wireman551wet", 2551}, {"Wireman552wet", 2552},
    {"Wireman553wet", 2553}, {"Wireman554wet", 2554}, {"Generic450ohm", 4450}, {"Generic600ohm", 4600},
    {"JSC1318", 11318},
};

KQValue intResult(std::int64_t i) { return KQValue::valueWithInt(i); }

// max(x, floor) that also turns a NaN into the floor.
double atLeast(double x, double floor) { return x >= floor ? x : floor; }

}  // namespace

// A missing argument counts as 0 rather than as an error, so the built-ins can read their
// positions without checking the count first.
double argumentAsReal(const ArgList& args, std::size_t i) {
    return i < args.size() ? args[i].doubleValue() : 0.0;
}

std::int64_t argumentAsInteger(const ArgList& args, std::size_t i) {
    return i < args.size() ? args[i].integerValue() : 0;
}

// Three consecutive arguments starting at i are x, y and z; those past the end of the list become
// 0.
Coordinate argumentsAsCoordinate(const ArgList& args, std::size_t i) {
    return {argumentAsReal(args, i), argumentAsReal(args, i + 1), argumentAsReal(args, i + 2)};
}

KQModelSystem::KQModelSystem(KQSymbolTable& globals, std::int64_t documentNumber)
    : radialScreen_(std::make_shared<QIRRadials>()), documentNumber_(documentNumber) {
    // The reserved sizes only save reallocations and are not limits; the vectors grow beyond them.
    frequencyArray_.reserve(10);
    azimuthPlots_.reserve(6);
    elevationPlots_.reserve(6);
    radials_.reserve(2);
    resetFarFieldDisplacement();
    makeSystem(globals, 0);
}

// The returned function lets a caller that knows only KQSystem create this library for its own
// symbol table and document number.
KQSystemFactory KQModelSystem::factory() {
    return [](KQSymbolTable& globals, std::int64_t documentNumber) -> std::shared_ptr<KQSystem> {
        return std::make_shared<KQModelSystem>(globals, documentNumber);
    };
}

void KQModelSystem::makeSystem(KQSymbolTable& globals, int /*flag*/) {
    for (const BuiltinEntry& e : builtinCatalogue()) {
        // Entries marked controlOnly get no global symbol, but perform() does not look at the mark
        // and still runs one if its selector is passed in.
        if (e.controlOnly) continue;
        // The function object carries the selector, which is the key perform() uses later; the
        // name is what the model text refers to.
        globals.addObject(
            std::make_shared<KQFunctionObject>(e.name, e.result, e.selector, e.prototype.data()));
    }
    globals.addObject(KQObject::initWithRealVariable("pi", 3.141592653589793));
    // Metres per microsecond: c / f with f in MHz is the wavelength in metres.
    globals.addObject(KQObject::initWithRealVariable("c", 299.792458));
    for (const CoaxConstant& k : kCoaxConstants) {
        globals.addObject(
            KQObject::initWithCoaxVariable(k.name, KQCoaxType::initWithType(k.catalogueNumber)));
    }
    globals.addObject(KQObject::initAsNil("nil"));
}

void KQModelSystem::setModelName(const char* name) {
    // A null name gives the default name, while an empty string is kept as an empty name.
    modelName_ = name ? std::string(name) : std::string("miniKalvor");
    // The cut is made in bytes, so a multi-byte character at the limit may be split.
    if (modelName_.size() > kModelNameCapacity) modelName_.resize(kModelNameCapacity);
}

KQValue KQModelSystem::perform(const std::string& selector, const ArgList& args,
                               const Prototypes& prototypes) {
    // The same catalogue supplies both the symbols and the methods, so a new built-in needs its
    // entry there to be callable at all.
    const BuiltinEntry* entry = builtinForSelector(selector);
    if (entry == nullptr) {
        runtimeError("function '" + selector + "' is not in the library");
        return KQValue::undefinedValue();
    }
    // The entry holds a pointer to a member function, hence the call through this.
    return (this->*(entry->method))(args, prototypes);
}

void KQModelSystem::runtimeError(const std::string& message) const {
    // The stack is held weakly, so it may already be gone. The message then goes to the
    // application context instead of being lost.
    if (auto stack = stack_.lock()) {
        stack->appendError(message);
    } else {
        ApplicationContext::sharedInstance().postErrorMessage(message);
    }
}

void KQModelSystem::clearRadialsAndPlots() {
    // The tag counter starts again from 0 along with the lists. Frequencies, ground and plot
    // distances are not touched here.
    tag_ = 0;
    azimuthPlots_.clear();
    elevationPlots_.clear();
    radials_.clear();
}

// --- ground and solver options ---

void KQModelSystem::setGround(double dielectric, double conductivity, bool freeSpace, bool perfect) {
    // All four values are replaced together, so the last ground call wins and no flag survives
    // from an earlier choice, such as free space followed by salt water.
    dielectric_ = dielectric;
    conductivity_ = conductivity;
    isFreeSpace_ = freeSpace;
    isPerfectGround_ = perfect;
}

KQValue KQModelSystem::freeSpace(const ArgList&, const Prototypes&) {
    setGround(1.0, 0.0, true, false);
    // Zero is the ordinary answer of the ground calls and does not signal a failure.
    return intResult(0);
}

KQValue KQModelSystem::poorGround(const ArgList&, const Prototypes&) {
    setGround(3.0, 0.001, false, false);
    return intResult(0);
}

KQValue KQModelSystem::averageGround(const ArgList&, const Prototypes&) {
    setGround(13.0, 0.005, false, false);
    return intResult(0);
}

KQValue KQModelSystem::goodGround(const ArgList&, const Prototypes&) {
    setGround(20.0, 0.0303, false, false);
    return intResult(0);
}

KQValue KQModelSystem::perfectGround(const ArgList&, const Prototypes&) {
    // The perfect flag is what sets this case apart; the two large numbers are stored beside it.
    setGround(1000.0, 5000.0, false, true);
    return intResult(0);
}

KQValue KQModelSystem::freshWater(const ArgList&, const Prototypes&) {
    setGround(80.0, 0.001, false, false);
    return intResult(0);
}

KQValue KQModelSystem::saltWater(const ArgList&, const Prototypes&) {
    setGround(81.0, 5.0, false, false);
    return intResult(0);
}

KQValue KQModelSystem::ground(const ArgList& args, const Prototypes&) {
    // Both flags are cleared, so a model's own values also end an earlier free space or perfect
    // ground.
    setGround(argumentAsReal(args, 0), argumentAsReal(args, 1), false, false);
    return intResult(0);
}

KQValue KQModelSystem::useSommerfeldGround(const ArgList& args, const Prototypes&) {
    isSommerfeld_ = argumentAsInteger(args, 0) != 0;
    return intResult(0);
}

KQValue KQModelSystem::useExtendedKernel(const ArgList& args, const Prototypes&) {
    isUseExtendedKernel_ = argumentAsInteger(args, 0) != 0;
    return intResult(0);
}

KQValue KQModelSystem::useQIRRadials(const ArgList& args, const Prototypes&) {
    // Everything is checked before the screen is touched, so a refused call leaves the previous
    // screen as it was.
    if (!finiteArguments(*this, "qirRadials", args, 0, 2)) return intResult(0);
    // The count fills a five-column field of the GN card.
    const std::int64_t n = argumentAsInteger(args, 2);
    if (n < 0 || n > kMaxScreenRadials) {
        runtimeError("qirRadials: the number of radials must be from 0 to " + std::to_string(kMaxScreenRadials) +
                     ", not " + std::to_string(n));
        return intResult(0);
    }
    QIRRadials& screen = *radialScreen_;
    screen.length = argumentAsReal(args, 0);
    screen.wireRadius = argumentAsReal(args, 1);
    screen.n = argumentAsInteger(args, 2);
    // The flag is raised after the three values are in place, so a screen is not marked as used
    // before it has been filled.
    screen.useQIRRadials.store(true);
    return intResult(0);
}

KQValue KQModelSystem::useQuadPrecision(const ArgList& args, const Prototypes&) {
    setUseQuadPrecision(argumentAsInteger(args, 0) != 0);
    return intResult(1);
}

KQValue KQModelSystem::keepDataBetweenModelRuns(const ArgList& args, const Prototypes&) {
    setKeepDataBetweenModelRuns(argumentAsInteger(args, 0) != 0);
    return intResult(1);
}

// --- frequencies, radial wires, pattern requests ---

KQValue KQModelSystem::radials(const ArgList& args, const Prototypes&) {
    // The count is the sixth argument, although the KQRadials constructor takes it first.
    const std::int64_t n = argumentAsInteger(args, 5);
    std::int64_t total = 0;
    // A set with a negative count is added as zero, so it cannot make room for more wires than the
    // limit allows.
    for (const auto& set : radials_) total += std::max<std::int64_t>(set->numberOfElements(), 0);
    // The limit is compared with a subtraction because total + n could overflow for a huge n. If
    // the limit were 100 with 90 wires present, 10 more would pass and 11 would be refused.
    if (n > kMaxRadials - total) {
        runtimeError("radials: a model run may have at most " + std::to_string(kMaxRadials) +
                     " radial wires");
        return intResult(0);
    }
    radials_.push_back(std::make_shared<KQRadials>(n, argumentAsReal(args, 0), argumentAsReal(args, 1),
                                                   argumentAsReal(args, 2), argumentAsReal(args, 3),
                                                   argumentAsReal(args, 4)));
    return intResult(n);
}

KQValue KQModelSystem::setFrequency(const ArgList& args, const Prototypes&) {
    // The whole list is replaced by this one frequency, whereas addFrequency and frequencySweep
    // append to it. Zero, negative and NaN values become 0.01.
    frequencyArray_.assign(1, atLeast(argumentAsReal(args, 0), 0.01));
    return intResult(1);
}

bool KQModelSystem::roomForFrequencies(const char* builtin, std::int64_t n) const {
    // Every append is checked here first, which keeps the list within the limit and the unsigned
    // subtraction from wrapping around.
    if (n <= static_cast<std::int64_t>(kMaxFrequencies - frequencyArray_.size())) return true;
    runtimeError(std::string(builtin) + ": a model run may have at most " + std::to_string(kMaxFrequencies) +
                 " frequencies");
    return false;
}

KQValue KQModelSystem::addFrequency(const ArgList& args, const Prototypes&) {
    if (!roomForFrequencies("addFrequency", 1)) return intResult(0);
    frequencyArray_.push_back(atLeast(argumentAsReal(args, 0), 0.01));
    return intResult(1);
}

KQValue KQModelSystem::frequencySweep(const ArgList& args, const Prototypes&) {
    const double high = argumentAsReal(args, 1);
    const std::int64_t n = argumentAsInteger(args, 2);
    // A count of zero or less adds nothing and still answers 1, as a finished sweep does.
    if (n <= 0) return intResult(1);
    const double start = atLeast(argumentAsReal(args, 0), 0.01);
    // The room asked for is what will really be added: one entry when the sweep collapses to its
    // start, otherwise n. A large count over an empty range is therefore not refused.
    if (!roomForFrequencies("frequencySweep", n == 1 || start + 0.001 > high ? 1 : n)) return intResult(0);
    // One point, or an upper end less than 0.001 above the start or below it, gives the start
    // alone. This also keeps n - 1 from being zero in the division below.
    if (n == 1 || start + 0.001 > high) {
        frequencyArray_.push_back(start);
        return intResult(1);
    }
    // Repeated addition, as the sweep has always been laid out.
    const double step = (high - start) / static_cast<double>(n - 1);
    // From 14 to 14.4 with n = 5 the step is 0.1 and both ends are included. Rounding adds up
    // along the way, so the last value may differ from the upper end in its final digits.
    double f = start;
    for (std::int64_t i = 0; i < n; ++i, f += step) frequencyArray_.push_back(f);
    return intResult(1);
}

KQValue KQModelSystem::azimuthPlotForElevationAngle(const ArgList& args, const Prototypes&) {
    // Each call adds another plot, and equal angles are kept as separate requests until
    // clearRadialsAndPlots() empties the list.
    azimuthPlots_.push_back(argumentAsReal(args, 0));
    return intResult(1);
}

KQValue KQModelSystem::elevationPlotForAzimuthAngle(const ArgList& args, const Prototypes&) {
    elevationPlots_.push_back(argumentAsReal(args, 0));
    return intResult(1);
}

bool KQModelSystem::plotDistanceFits(const char* builtin, double d) const {
    // The distance is kept in single precision and written as %9.3E: beyond the float
    // range it would be written as INF.
    if (std::isfinite(d) && d <= std::numeric_limits<float>::max()) return true;
    runtimeError(std::string(builtin) + ": the distance must be a finite number of at most " +
                 cardFormat("%.3E", static_cast<double>(std::numeric_limits<float>::max())) + ", not " +
                 cardFormat("%g", d));
    return false;
}

KQValue KQModelSystem::setAzimuthPlotDistance(const ArgList& args, const Prototypes&) {
    const double d = argumentAsReal(args, 0);
    if (!plotDistanceFits("setAzimuthPlotDistance", d)) return intResult(0);
    // The range check has to come before this cast, since a double beyond the float range cannot
    // be converted meaningfully.
    azimuthPlotDistance_ = static_cast<float>(atLeast(d, 0.01));
    return intResult(1);
}

KQValue KQModelSystem::setElevationPlotDistance(const ArgList& args, const Prototypes&) {
    const double d = argumentAsReal(args, 0);
    if (!plotDistanceFits("setElevationPlotDistance", d)) return intResult(0);
    elevationPlotDistance_ = static_cast<float>(atLeast(d, 0.01));
    return intResult(1);
}

KQValue KQModelSystem::setAzimuthPlotRotation(const ArgList& args, const Prototypes&) {
    double a = argumentAsReal(args, 0);
    // Whole turns are removed toward zero, so the sign is kept: 725 becomes 5 and -450 becomes
    // -90. Angles already within a turn are stored without any arithmetic on them.
    if (std::fabs(a) >= 360) a -= 360 * std::trunc(a / 360);
    azimuthPlotRotation_ = static_cast<float>(a);
    return intResult(1);
}

}  // namespace kq
