// The built-in catalogue (see builtin_catalogue.hpp). Prototypes are written as in the
// language's documentation: "7r i" is seven reals and an int; e element, v vector,
// t transform, c coaxtype, a any number of arguments.

#include "model/builtin_catalogue.hpp"

#include <cctype>
#include <unordered_map>

#include "model/model_system.hpp"

namespace kq {
namespace {

using M = BuiltinEntry::Method;

// Turns two tables of rows into the list of built-ins and finds entries in it by selector.
// makeCatalogue copies a row into a BuiltinEntry, filling in the selector where the row leaves it
// null and expanding the prototype text through parsePrototype. builtinCatalogue does this once,
// on its first call, and keeps the result. builtinForSelector indexes that same list, also once,
// and hands out pointers into it, so the list must stay unchanged after it is built. Adding a
// built-in here takes one row, in the table that matches whether control() enters it.
std::vector<std::int16_t> parsePrototype(const char* text) {
    std::vector<std::int16_t> codes;
    // The loop header has no increment: a pass moves p itself, past one space or past a count and
    // its letter. A count must be followed directly by its letter. In "7 r" the space would be
    // taken as the letter, giving seven undefined codes, and the r would then give a single real.
    for (const char* p = text; *p != '\0';) {
        // Spaces only separate groups for the reader; "2e 6r" and "2e6r" give the same codes.
        if (*p == ' ') {
            ++p;
            continue;
        }
        // Stays 0 when no digit precedes the letter. Otherwise it grows digit by digit: for 13r it
        // is 1, then 10 * 1 + 3 = 13. The cast to unsigned char in the digit test is needed
        // because isdigit is undefined for negative char values.
        int count = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) count = 10 * count + (*p++ - '0');
        // A letter without a count stands for one argument, so "e r" is one element and one real.
        // A written 0 cannot be told from a missing count and also gives one.
        if (count == 0) count = 1;
        // A letter the switch does not know keeps this code, so a mistyped prototype still yields
        // the right number of arguments, but with undefined types and without any error here.
        TypeCode code = type::kUndefined;
        // The step past the letter is part of the switch expression, so it happens for unknown
        // letters too and the loop cannot stall on one.
        switch (*p++) {
            case 'i':
                code = type::kInt;
                break;
            case 'r':
                code = type::kReal;
                break;
            case 'e':
                code = type::kElement;
                break;
            case 'v':
                code = type::kVector;
                break;
            case 't':
                code = type::kTransform;
                break;
            case 'c':
                code = type::kCoax;
                break;
            // One code covers the whole open-ended list: the prototype "a" of printf becomes kAny
            // and the terminator, however many arguments a call passes.
            case 'a':
                code = type::kAny;
                break;
            default:
                break;
        }
        // Writes the code once per argument, so positions in the result match argument positions.
        // For "e i e i 6r" that is element, int, element, int and six reals: ten codes, with the
        // terminator as the eleventh.
        for (int k = 0; k < count; ++k) codes.push_back(static_cast<std::int16_t>(code));
    }
    // The end mark is added even for an empty prototype, so a built-in without arguments has the
    // single code 0 and not an empty vector. Code that walks the prototype can stop at 0 without
    // knowing its length.
    codes.push_back(0);
    return codes;
}

// One table line in its written form. The rows are filled by position, so changing the order of
// these fields means changing the rows of both tables. The pointers refer to string literals,
// which last as long as the program, and makeCatalogue later copies them into strings.
struct Row {
    const char* name;
    TypeCode result;
    const char* prototype;
    // Needed only where the selector differs from the name models use, as for printf, which is
    // bound through print.
    const char* selector;  // null: the name
    M method;
};

// Short names for the result column only; the letters inside a prototype are a separate set. The
// two differ for c: kC is a card result, while the letter c in a prototype is a coax argument,
// whose result-column counterpart is kX. So coaxModel returns kX and twinlead takes its value as
// c.
constexpr TypeCode kI = type::kInt, kR = type::kReal, kE = type::kElement, kV = type::kVector,
                   kT = type::kTransform, kC = type::kCard, kX = type::kCoax;

// clang-format off
const Row kRows[] = {
    // Wire and surface elements
    {"wire", kE, "7r i", nullptr, &KQModelSystem::wire},
    {"taperedWire", kE, "9r", nullptr, &KQModelSystem::taperedWire},
    {"line", kE, "7r i", nullptr, &KQModelSystem::line},
    {"wireCard", kE, "13r i", nullptr, &KQModelSystem::wireCard},
    {"arcCard", kE, "4r i 6r", nullptr, &KQModelSystem::arcCard},
    {"helixCard", kE, "5r i 6r", nullptr, &KQModelSystem::helixCard},
    {"patchCard", kE, "12r", nullptr, &KQModelSystem::patchCard},
    {"rectangularPatchCard", kE, "15r", nullptr, &KQModelSystem::rectangularPatchCard},
    {"triangularPatchCard", kE, "15r", nullptr, &KQModelSystem::triangularPatchCard},
    {"quadrilateralPatchCard", kE, "18r", nullptr, &KQModelSystem::quadrilateralPatchCard},
    {"multiplePatchCard", kE, "2i 15r", nullptr, &KQModelSystem::multiplePatchCard},
    // Loads, terminations and insulation
    {"impedanceLoad", kI, "e 2r", nullptr, &KQModelSystem::impedanceLoad},
    {"lumpedSeriesLoad", kI, "e 3r", nullptr, &KQModelSystem::lumpedSeriesLoad},
    {"lumpedParallelLoad", kI, "e 3r", nullptr, &KQModelSystem::lumpedParallelLoad},
    {"resistiveLoad", kI, "e r", "lumpedRLoad", &KQModelSystem::lumpedRLoad},
    {"capacitiveLoad", kI, "e r", "lumpedCLoad", &KQModelSystem::lumpedCLoad},
    {"inductiveLoad", kI, "e r", "lumpedLLoad", &KQModelSystem::lumpedLLoad},
    {"distributedSeriesLoad", kI, "e 3r", nullptr, &KQModelSystem::distributedSeriesLoad},
    {"distributedParallelLoad", kI, "e 3r", nullptr, &KQModelSystem::distributedParallelLoad},
    {"conductivity", kI, "e r", nullptr, &KQModelSystem::conductivityLoad},
    {"impedanceTermination", kI, "e 2r", nullptr, &KQModelSystem::impedanceTermination},
    {"lumpedSeriesTermination", kI, "e 3r", "seriesRLCTermination", &KQModelSystem::seriesRLCTermination},
    {"lumpedParallelTermination", kI, "e 3r", "parallelRLCTermination", &KQModelSystem::parallelRLCTermination},
    {"resistiveTermination", kI, "e r", "lumpedRTermination", &KQModelSystem::lumpedRTermination},
    {"capacitiveTermination", kI, "e r", "lumpedCTermination", &KQModelSystem::lumpedCTermination},
    {"inductiveTermination", kI, "e r", "lumpedLTermination", &KQModelSystem::lumpedLTermination},
    {"insulate", kI, "e 3r", nullptr, &KQModelSystem::insulate},
    {"yurkovInsulate", kI, "e 3r", nullptr, &KQModelSystem::yurkovInsulate},
    {"cebikInsulate", kI, "e 2r", nullptr, &KQModelSystem::cebikInsulate},
    {"seriesLoadAtSegments", kI, "e 3r 3i", nullptr, &KQModelSystem::seriesLoadAtSegments},
    {"parallelLoadAtSegments", kI, "e 3r 3i", nullptr, &KQModelSystem::parallelLoadAtSegments},
    {"conductivityAtSegments", kI, "e r 2i", nullptr, &KQModelSystem::conductivityAtSegments},
    {"impedanceAtSegments", kI, "e 2r 2i", nullptr, &KQModelSystem::impedanceAtSegments},
    // Feeds and plane waves
    {"voltageFeed", kI, "e 2r", nullptr, &KQModelSystem::voltageFeed},
    {"currentFeed", kI, "e 2r", nullptr, &KQModelSystem::currentFeed},
    {"voltageFeedAtSegment", kI, "e 2r i", nullptr, &KQModelSystem::voltageFeedAtSegment},
    {"currentFeedAtSegment", kI, "e 2r i", nullptr, &KQModelSystem::currentFeedAtSegment},
    {"currentFeedWithPhasor", kI, "e 2r", nullptr, &KQModelSystem::currentFeedWithPhasor},
    {"currentFeedWithPhasord", kI, "e 2r", nullptr, &KQModelSystem::currentFeedWithPhasord},
    {"incidentPlaneWave", kI, "e 3r", nullptr, &KQModelSystem::incidentPlaneWave},
    {"rightPolarizedIncidentPlaneWave", kI, "e 3r", "righthandPlaneWave", &KQModelSystem::righthandPlaneWave},
    {"leftPolarizedIncidentPlaneWave", kI, "e 3r", "lefthandPlaneWave", &KQModelSystem::lefthandPlaneWave},
    // Networks and transmission lines
    {"network", kI, "2e 6r", nullptr, &KQModelSystem::network},
    {"networkAtSegments", kI, "e i e i 6r", nullptr, &KQModelSystem::networkAtSegments},
    {"transmissionLine", kI, "2e r", nullptr, &KQModelSystem::transmissionLine},
    {"crossedTransmissionLine", kI, "2e r", nullptr, &KQModelSystem::crossedTransmissionLine},
    {"longTransmissionLine", kI, "2e 2r", nullptr, &KQModelSystem::longTransmissionLine},
    {"crossedLongTransmissionLine", kI, "2e 2r", nullptr, &KQModelSystem::crossedLongTransmissionLine},
    {"terminatedTransmissionLine", kI, "2e 6r", nullptr, &KQModelSystem::terminatedTransmissionLine},
    {"crossedTerminatedTransmissionLine", kI, "2e 6r", nullptr, &KQModelSystem::crossedTerminatedTransmissionLine},
    {"transmissionLineAtSegments", kI, "e i e i 2r", nullptr, &KQModelSystem::transmissionLineAtSegments},
    // Coaxial and twin-lead cables
    {"coax", kI, "2e c", nullptr, &KQModelSystem::coax},
    {"crossedCoax", kI, "2e c", nullptr, &KQModelSystem::crossedCoax},
    {"terminatedCoax", kI, "2e c 4r", nullptr, &KQModelSystem::terminatedCoax},
    {"crossedTerminatedCoax", kI, "2e c 4r", nullptr, &KQModelSystem::crossedTerminatedCoax},
    {"coaxModel", kX, "8r", nullptr, &KQModelSystem::coaxModel},
    {"coaxWithShield", kI, "2e c", nullptr, &KQModelSystem::coaxWithShield},
    {"crossedCoaxWithShield", kI, "2e c", nullptr, &KQModelSystem::crossedCoaxWithShield},
    {"terminatedCoaxWithShield", kI, "2e c 4r", nullptr, &KQModelSystem::terminatedCoaxWithShield},
    {"crossedTerminatedCoaxWithShield", kI, "2e c 4r", nullptr, &KQModelSystem::crossedTerminatedCoaxWithShield},
    {"endFedCoax", kI, "e i e i c", nullptr, &KQModelSystem::endFedCoax},
    {"endFedTerminatedCoax", kI, "e i e i c 4r", nullptr, &KQModelSystem::endFedTerminatedCoax},
    {"twinleadModel", kX, "8r", nullptr, &KQModelSystem::twinleadModel},
    {"twinlead", kI, "2e c", nullptr, &KQModelSystem::twinlead},
    {"terminatedTwinlead", kI, "2e c 4r", nullptr, &KQModelSystem::terminatedTwinlead},
    // Frequencies, radial wires and pattern requests
    {"setFrequency", kI, "r", nullptr, &KQModelSystem::setFrequency},
    {"addFrequency", kI, "r", nullptr, &KQModelSystem::addFrequency},
    {"frequencySweep", kI, "2r i", nullptr, &KQModelSystem::frequencySweep},
    {"radials", kI, "5r i", nullptr, &KQModelSystem::radials},
    {"azimuthPlotForElevationAngle", kI, "r", nullptr, &KQModelSystem::azimuthPlotForElevationAngle},
    {"elevationPlotForAzimuthAngle", kI, "r", nullptr, &KQModelSystem::elevationPlotForAzimuthAngle},
    {"setAzimuthPlotDistance", kI, "r", nullptr, &KQModelSystem::setAzimuthPlotDistance},
    {"setElevationPlotDistance", kI, "r", nullptr, &KQModelSystem::setElevationPlotDistance},
    {"setAzimuthPlotRotation", kI, "r", nullptr, &KQModelSystem::setAzimuthPlotRotation},
    // Mathematics
    {"sin", kR, "r", nullptr, &KQModelSystem::sin}, {"sind", kR, "r", nullptr, &KQModelSystem::sind},
    {"cos", kR, "r", nullptr, &KQModelSystem::cos}, {"cosd", kR, "r", nullptr, &KQModelSystem::cosd},
    {"tan", kR, "r", nullptr, &KQModelSystem::tan}, {"tand", kR, "r", nullptr, &KQModelSystem::tand},
    {"atan", kR, "r", nullptr, &KQModelSystem::atan}, {"atand", kR, "r", nullptr, &KQModelSystem::atand},
    {"asin", kR, "r", nullptr, &KQModelSystem::asin}, {"asind", kR, "r", nullptr, &KQModelSystem::asind},
    {"acos", kR, "r", nullptr, &KQModelSystem::acos}, {"acosd", kR, "r", nullptr, &KQModelSystem::acosd},
    {"sqrt", kR, "r", nullptr, &KQModelSystem::sqrt}, {"exp", kR, "r", nullptr, &KQModelSystem::exp},
    {"log", kR, "r", nullptr, &KQModelSystem::log}, {"log10", kR, "r", nullptr, &KQModelSystem::log10},
    {"fabs", kR, "r", nullptr, &KQModelSystem::fabs}, {"sinh", kR, "r", nullptr, &KQModelSystem::sinh},
    {"cosh", kR, "r", nullptr, &KQModelSystem::cosh}, {"tanh", kR, "r", nullptr, &KQModelSystem::tanh},
    {"asinh", kR, "r", nullptr, &KQModelSystem::asinh}, {"acosh", kR, "r", nullptr, &KQModelSystem::acosh},
    {"atanh", kR, "r", nullptr, &KQModelSystem::atanh},
    {"ln", kR, "r", "log", &KQModelSystem::log},
    {"atan2", kR, "2r", nullptr, &KQModelSystem::atan2}, {"atan2d", kR, "2r", nullptr, &KQModelSystem::atan2d},
    {"pow", kR, "2r", nullptr, &KQModelSystem::pow},
    {"abs", kI, "i", nullptr, &KQModelSystem::abs},
    // Ground and solver options
    {"freespace", kI, "", "freeSpace", &KQModelSystem::freeSpace},
    {"poorGround", kI, "", nullptr, &KQModelSystem::poorGround},
    {"averageGround", kI, "", nullptr, &KQModelSystem::averageGround},
    {"goodGround", kI, "", nullptr, &KQModelSystem::goodGround},
    {"perfectGround", kI, "", nullptr, &KQModelSystem::perfectGround},
    {"freshWaterGround", kI, "", "freshWater", &KQModelSystem::freshWater},
    {"saltWaterGround", kI, "", "saltWater", &KQModelSystem::saltWater},
    {"ground", kI, "2r", nullptr, &KQModelSystem::ground},
    {"useSommerfeldGround", kI, "i", nullptr, &KQModelSystem::useSommerfeldGround},
    {"useExtendedKernel", kI, "i", nullptr, &KQModelSystem::useExtendedKernel},
    {"qirRadials", kI, "2r i", "useQIRRadials", &KQModelSystem::useQIRRadials},
    {"useQuadPrecision", kI, "i", nullptr, &KQModelSystem::useQuadPrecision},
    {"keepDataBetweenModelRuns", kI, "i", nullptr, &KQModelSystem::keepDataBetweenModelRuns},
    // Printing and timing
    {"printf", kI, "a", "print", &KQModelSystem::print},
    {"pause", kI, "r", nullptr, &KQModelSystem::pause},
    // Raw cards
    {"gwCard", kC, "2i 7r", "gw", &KQModelSystem::gw},
    {"gaCard", kC, "2i 4r", "ga", &KQModelSystem::ga},
    {"gcCard", kC, "3r", "gc", &KQModelSystem::gc},
    {"ghCard", kC, "2i 7r", "gh", &KQModelSystem::gh},
    {"gmCard", kC, "2i 7r", "gm", &KQModelSystem::gm},
    {"grCard", kC, "2i", "gr", &KQModelSystem::gr},
    {"gsCard", kC, "r", "gs", &KQModelSystem::gs},
    {"gxCard", kC, "2i", "gx", &KQModelSystem::gx},
    {"spCard", kC, "i 6r", "sp", &KQModelSystem::sp},
    {"scCard", kC, "i 6r", "sc", &KQModelSystem::sc},
    {"smCard", kC, "2i 6r", "sm", &KQModelSystem::sm},
    {"exCard", kC, "4i 6r", "ex", &KQModelSystem::ex},
    {"ldCard", kC, "4i 3r", "ld", &KQModelSystem::ld},
    {"ntCard", kC, "4i 6r", "nt", &KQModelSystem::nt},
    {"tlCard", kC, "4i 6r", "tl", &KQModelSystem::tl},
    // Vectors and transforms
    {"vect", kV, "3r", nullptr, &KQModelSystem::vect},
    {"identityTransform", kT, "", nullptr, &KQModelSystem::identityTransform},
    {"translateTransform", kT, "v", nullptr, &KQModelSystem::translateTransform},
    {"rotateX", kT, "r", nullptr, &KQModelSystem::rotateX},
    {"rotateY", kT, "r", nullptr, &KQModelSystem::rotateY},
    {"rotateZ", kT, "r", nullptr, &KQModelSystem::rotateZ},
    {"matrixElement", kR, "t 2i", nullptr, &KQModelSystem::matrixElement},
    {"translationElement", kR, "t i", nullptr, &KQModelSystem::translationElement},
    {"transformWithMatrix", kT, "9r", nullptr, &KQModelSystem::transformWithMatrix},
    // Elements placed by a transform
    {"wirev", kE, "t 2v r i", nullptr, &KQModelSystem::wirev},
    {"linev", kE, "t 2v r i", nullptr, &KQModelSystem::linev},
    {"taperedWirev", kE, "t 2v 3r", nullptr, &KQModelSystem::taperedWirev},
    // Random numbers
    {"rand", kR, "", nullptr, &KQModelSystem::rand},
    {"norm", kR, "", nullptr, &KQModelSystem::norm},
    {"seed", kI, "i", nullptr, &KQModelSystem::seed},
};

// Entered by the control() function itself; their selectors still land here.
const Row kControlRows[] = {
    {"vswr", kR, "i", nullptr, &KQModelSystem::vswr},
    {"feedpointImpedanceReal", kR, "i", nullptr, &KQModelSystem::feedpointImpedanceReal},
    {"feedpointImpedanceImaginary", kR, "i", nullptr, &KQModelSystem::feedpointImpedanceImaginary},
    {"feedpointVoltageReal", kR, "i", nullptr, &KQModelSystem::feedpointVoltageReal},
    {"feedpointVoltageImaginary", kR, "i", nullptr, &KQModelSystem::feedpointVoltageImaginary},
    {"feedpointCurrentReal", kR, "i", nullptr, &KQModelSystem::feedpointCurrentReal},
    {"feedpointCurrentImaginary", kR, "i", nullptr, &KQModelSystem::feedpointCurrentImaginary},
    {"runModel", kI, "", nullptr, &KQModelSystem::runModel},
};
// clang-format on

std::vector<BuiltinEntry> makeCatalogue() {
    // Entries are stored by value and the vector may move them while it grows, so pointers to them
    // may be taken only once this function has returned the finished list.
    std::vector<BuiltinEntry> entries;
    // Both tables go through this one conversion and differ only in the flag. The resistiveLoad
    // row, for example, becomes an entry with selector lumpedRLoad, the codes element, real, 0 and
    // controlOnly false.
    auto add = [&entries](const Row& r, bool controlOnly) {
        // The values follow the field order of BuiltinEntry, which is not quite that of Row:
        // controlOnly comes last and has no column in the tables. A null selector must be replaced
        // here, because a std::string cannot be built from a null pointer.
        entries.push_back(BuiltinEntry{r.name, r.result, r.selector ? r.selector : r.name,
                                       parsePrototype(r.prototype), r.method, controlOnly});
    };
    // The general rows go in first and in table order. That keeps the promise that control-only
    // entries come last, and it also decides which entry wins when two share a selector.
    for (const Row& r : kRows) add(r, false);
    // These entries stay in the same list, so builtinForSelector finds runModel or vswr like any
    // other; controlOnly is what tells a caller to leave them out of the globals.
    for (const Row& r : kControlRows) add(r, true);
    return entries;
}

}  // namespace

// Callers share one list and get it by const reference, so they may keep pointers to its entries
// for as long as the program runs.
const std::vector<BuiltinEntry>& builtinCatalogue() {
    // A static local is built on the first call, and the language makes that happen once even if
    // several threads arrive together. It also means the list is ready when another file's static
    // initialiser asks for it.
    static const std::vector<BuiltinEntry> catalogue = makeCatalogue();
    return catalogue;
}

// Looks up by selector, not by the name a model spells: "print" finds the printf entry, while
// "printf" gives null. The match is exact, including case, so "freeSpace" is found and "freespace"
// is not.
const BuiltinEntry* builtinForSelector(const std::string& selector) {
    // The index is made once, by a lambda called on the spot, and is const afterwards. Its keys
    // are copies of the selectors, but its values point into the vector owned by builtinCatalogue,
    // so that vector must never be copied, resized or rebuilt separately for this map.
    static const std::unordered_map<std::string, const BuiltinEntry*> bySelector = [] {
        std::unordered_map<std::string, const BuiltinEntry*> map;
        // Walks the entries in catalogue order, and emplace leaves an existing key alone. The log
        // row precedes the ln row and both have selector log, so the lookup answers the entry
        // named log. Reversing the two rows would change the name it reports, though not the
        // method.
        for (const BuiltinEntry& e : builtinCatalogue())
            map.emplace(e.selector, &e);  // first wins: log, not ln
        return map;
    }();
    // Uses find because operator[] would insert a null entry for an unknown selector and does not
    // work on a const map.
    const auto it = bySelector.find(selector);
    return it == bySelector.end() ? nullptr : it->second;
}

}  // namespace kq
