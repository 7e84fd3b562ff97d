// The settings built-ins: ground presets, frequencies, pattern requests and options,
// with their defaults and clamps.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model_run.hpp"

namespace kq {
namespace {

using testing::ModelRun;
using testing::num;
using testing::whole;

// The 20.0 and 0.0303 expected here are the pair that the goodGround preset sets in the next test,
// so a change of the default ground touches both places.
TEST(Settings, DefaultsOfANewLibrary) {
    ModelRun run;
    const KQModelSystem& y = *run.system;
    EXPECT_EQ(y.modelName(), "Kalvor");
    EXPECT_DOUBLE_EQ(y.dielectric(), 20.0);
    EXPECT_DOUBLE_EQ(y.conductivity(), 0.0303);
    // The four flags share one expectation, so a failure says that one of them is on but not
    // which.
    EXPECT_FALSE(y.isFreeSpace() || y.isPerfectGround() || y.isSommerfeld() || y.useExtendedKernel());
    EXPECT_FLOAT_EQ(y.azimuthPlotDistance(), 5000.0f);
    EXPECT_FLOAT_EQ(y.elevationPlotDistance(), 5000.0f);
    EXPECT_TRUE(y.frequencyArray().empty());
    EXPECT_EQ(y.tags(), 0);
    EXPECT_FALSE(y.abort());
}

// Sommerfeld is switched on once before the loop and never touched inside it, so a preset that
// cleared it would fail its own row and the later ones too.
TEST(Settings, GroundPresetsSetAllFourFieldsAndLeaveSommerfeldAlone) {
    struct Preset {
        const char* name;
        double dielectric, conductivity;
        bool freeSpace, perfect;
    };
    const Preset presets[] = {
        {"freespace", 1.0, 0.0, true, false},           {"poorGround", 3.0, 0.001, false, false},
        {"averageGround", 13.0, 0.005, false, false},   {"goodGround", 20.0, 0.0303, false, false},
        {"perfectGround", 1000.0, 5000.0, false, true}, {"freshWaterGround", 80.0, 0.001, false, false},
        {"saltWaterGround", 81.0, 5.0, false, false},
    };
    ModelRun run;
    run.call("useSommerfeldGround", {whole(1)});
    for (const Preset& p : presets) {
        run.call("perfectGround");  // something else first: a preset sets every field
        // Ending on free space leaves dielectric 1, conductivity 0 and the free-space flag set,
        // which the six other presets must overwrite. The perfectGround call before it gives the
        // freespace row a perfect flag to clear.
        run.call("freespace");
        EXPECT_EQ(run.call(p.name).integerValue(), 0) << p.name;
        EXPECT_DOUBLE_EQ(run.system->dielectric(), p.dielectric) << p.name;
        EXPECT_DOUBLE_EQ(run.system->conductivity(), p.conductivity) << p.name;
        EXPECT_EQ(run.system->isFreeSpace(), p.freeSpace) << p.name;
        EXPECT_EQ(run.system->isPerfectGround(), p.perfect) << p.name;
        EXPECT_TRUE(run.system->isSommerfeld()) << p.name;
    }
    // Free space is set again so that the explicit ground call has a flag to clear. Without this
    // the check below would pass even if ground wrote the two numbers only.
    run.call("freespace");
    run.call("ground", {num(7.5), num(0.02)});
    EXPECT_FALSE(run.system->isFreeSpace());
    EXPECT_DOUBLE_EQ(run.system->dielectric(), 7.5);
    run.call("useSommerfeldGround", {whole(0)});
    EXPECT_FALSE(run.system->isSommerfeld());
}

// A sweep's count includes both ends: 8 points from 14.0 to 14.7 give a step of 0.7 / 7 = 0.1. A
// count of zero or less adds nothing, and a range too narrow to divide gives the start alone. In
// the last row -5 is raised to 0.01, which lies above the high end 0, so that one value is stored.
TEST(Settings, FrequencyListsAndSweeps) {
    struct Sweep {
        double low, high;
        std::int64_t n;
        std::vector<double> expected;
    };
    const std::vector<Sweep> sweeps = {
        {14.0, 14.7, 8, {14.0, 14.1, 14.2, 14.3, 14.4, 14.5, 14.6, 14.7}},
        {14.0, 14.0005, 5, {14.0}},  // high end less than 0.001 above the start
        {14.0, 15.0, 1, {14.0}},
        {14.0, 15.0, 0, {}},
        {14.0, 15.0, -3, {}},
        {-5.0, 0.0, 4, {0.01}},  // start clamped above the high end
    };
    for (const Sweep& s : sweeps) {
        // Sweeps append to the list, so a shared run would carry the frequencies of earlier rows
        // into the size check.
        ModelRun run;
        // The return value is 1 even for counts of 0 and -3: an empty sweep is accepted, not
        // refused.
        EXPECT_EQ(run.call("frequencySweep", {num(s.low), num(s.high), whole(s.n)}).integerValue(), 1);
        const auto& f = run.system->frequencyArray();
        // The sizes must agree before the loop below indexes the expected list.
        ASSERT_EQ(f.size(), s.expected.size()) << s.low << " " << s.high << " " << s.n;
        for (std::size_t i = 0; i < f.size(); ++i) EXPECT_NEAR(f[i], s.expected[i], 1e-9);
    }
    ModelRun run;
    run.call("addFrequency", {num(7.1)});
    run.call("frequencySweep", {num(14.0), num(14.2), whole(3)});  // appends
    // One added frequency and three swept ones: 1 + 3 = 4.
    EXPECT_EQ(run.system->frequencyArray().size(), 4u);
    run.call("setFrequency", {num(0.0)});  // replaces, clamped
    EXPECT_EQ(run.system->frequencyArray(), std::vector<double>{0.01});
    // Not-a-number ends at the same lower limit as 0.0 does. The check below compares with ==,
    // which a stored NaN could never satisfy.
    run.call("addFrequency", {num(std::nan(""))});
    EXPECT_EQ(run.system->frequencyArray(), (std::vector<double>{0.01, 0.01}));
    EXPECT_TRUE(run.stack->errors().empty());
}

// The limits hold for the whole model run, not for a single call, and a refused call leaves the
// lists as they were instead of adding the part that would fit.
TEST(Settings, RunawayListsAreRefused) {
    ModelRun run;
    EXPECT_EQ(run.call("frequencySweep", {num(1), num(30), whole(2000000000)}).integerValue(), 0);
    EXPECT_TRUE(run.system->frequencyArray().empty());
    // Exactly 100000 is still accepted, which leaves the list full, so the single frequency added
    // next is one too many.
    EXPECT_EQ(run.call("frequencySweep", {num(1), num(30), whole(100000)}).integerValue(), 1);
    EXPECT_EQ(run.call("addFrequency", {num(7)}).integerValue(), 0);
    EXPECT_EQ(run.system->frequencyArray().size(), 100000u);
    EXPECT_EQ(
        run.call("radials", {num(0), num(0), num(0), num(5), num(0.001), whole(1000000)}).integerValue(), 0);
    EXPECT_TRUE(run.system->radials().empty());
    // On success radials returns the number of wires. 6000 fit under 10000, but 4001 more would
    // make 10001, so the next call returns 0 and the first set stays the only one.
    EXPECT_EQ(run.call("radials", {num(0), num(0), num(0), num(5), num(0.001), whole(6000)}).integerValue(),
              6000);
    EXPECT_EQ(run.call("radials", {num(0), num(0), num(0), num(5), num(0.001), whole(4001)}).integerValue(),
              0);
    EXPECT_EQ(run.system->radials().size(), 1u);
    // Messages come in call order, one for each of the four refused calls and none for the two
    // accepted.
    EXPECT_EQ(run.stack->errors(),
              (std::vector<std::string>{"frequencySweep: a model run may have at most 100000 frequencies",
                                        "addFrequency: a model run may have at most 100000 frequencies",
                                        "radials: a model run may have at most 10000 radial wires",
                                        "radials: a model run may have at most 10000 radial wires"}));
}

TEST(Settings, PatternRequestsDistancesAndRotation) {
    ModelRun run;
    // Requests pile up in call order, unsorted, and an integer angle is taken as well as a real
    // one.
    run.call("azimuthPlotForElevationAngle", {num(30)});
    run.call("azimuthPlotForElevationAngle", {whole(10)});
    run.call("elevationPlotForAzimuthAngle", {num(45)});
    EXPECT_EQ(run.system->azimuthPlots(), (std::vector<double>{30, 10}));
    EXPECT_EQ(run.system->elevationPlots(), std::vector<double>{45});
    // A negative distance is raised to 0.01 without an error, unlike the infinite and NaN
    // distances refused in a later test.
    run.call("setAzimuthPlotDistance", {num(-4)});
    run.call("setElevationPlotDistance", {num(250)});
    EXPECT_FLOAT_EQ(run.system->azimuthPlotDistance(), 0.01f);
    EXPECT_FLOAT_EQ(run.system->elevationPlotDistance(), 250.0f);
    // Whole turns are dropped and the sign is kept, so the result lies strictly between -360 and
    // 360: -725 + 720 = -5, not 355.
    const std::pair<double, float> rotations[] = {
        {400, 40}, {-400, -40}, {720, 0}, {-725, -5}, {359.5, 359.5f}};
    for (const auto& [given, stored] : rotations) {
        run.call("setAzimuthPlotRotation", {num(given)});
        EXPECT_FLOAT_EQ(run.system->azimuthPlotRotation(), stored) << given;
    }
    // The wire and the radials give the clearing call something to remove. Afterwards the tag
    // count is back at 0, as in a new library.
    run.call("wire", {num(0), num(0), num(0), num(0), num(0), num(1), num(0.001), whole(3)});
    run.call("radials", {num(0), num(0), num(0), num(10), num(0.001), whole(4)});
    run.system->clearRadialsAndPlots();
    EXPECT_TRUE(run.system->azimuthPlots().empty() && run.system->elevationPlots().empty());
    EXPECT_TRUE(run.system->radials().empty());
    EXPECT_EQ(run.system->tags(), 0);
}

TEST(Settings, OptionFlagsModelNameAndAuxiliaryHeights) {
    ModelRun run;
    // A value of 2 counts as on, so the flag is a test for non-zero.
    EXPECT_EQ(run.call("useQuadPrecision", {whole(2)}).integerValue(), 1);
    EXPECT_TRUE(run.system->useQuadPrecision());
    run.call("keepDataBetweenModelRuns", {num(0.5)});  // read as an integer: 0
    EXPECT_FALSE(run.system->keepDataBetweenModelRuns());
    run.call("useExtendedKernel", {whole(1)});
    EXPECT_TRUE(run.system->useExtendedKernel());
    EXPECT_EQ(run.call("qirRadials", {num(12.5), num(0.002), whole(60)}).integerValue(), 0);
    EXPECT_TRUE(run.system->radialScreen()->useQIRRadials.load());
    EXPECT_EQ(run.system->radialScreen()->n, 60);

    // A null name gives miniKalvor, which differs from the Kalvor of a new library. Long names are
    // cut: 300 characters become 255.
    run.system->setModelName(nullptr);
    EXPECT_EQ(run.system->modelName(), "miniKalvor");
    run.system->setModelName(std::string(300, 'x').c_str());
    EXPECT_EQ(run.system->modelName().size(), 255u);

    // Reading the displacement also advances it by 0.5, so two reads in a row differ and their
    // order matters until the reset.
    EXPECT_DOUBLE_EQ(run.system->farFieldDisplacement(), 1000.0);
    EXPECT_DOUBLE_EQ(run.system->farFieldDisplacement(), 1000.5);
    run.system->resetFarFieldDisplacement();
    EXPECT_DOUBLE_EQ(run.system->farFieldDisplacement(), 1000.0);
}

// Values are checked before anything is stored: after a refusal the screen flag is still off and
// both distances are still 5000.
TEST(Settings, ScreenAndDistanceTheCardsCannotCarryAreRunTimeErrors) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* builtin;
        std::vector<KQValue> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"qirRadials", {num(10), num(0.001), whole(-5)}, "qirRadials: the number of radials must be from 0 to 99999, not -5"},
        {"qirRadials", {num(10), num(0.001), whole(100000)},
         "qirRadials: the number of radials must be from 0 to 99999, not 100000"},
        {"qirRadials", {num(nan), num(0.001), whole(16)}, "qirRadials: argument 1 is not a finite number"},
        {"qirRadials", {num(10), num(-inf), whole(16)}, "qirRadials: argument 2 is not a finite number"},
        {"setAzimuthPlotDistance", {num(inf)},
         "setAzimuthPlotDistance: the distance must be a finite number of at most 3.403E+38, not inf"},
        {"setAzimuthPlotDistance", {num(nan)},
         "setAzimuthPlotDistance: the distance must be a finite number of at most 3.403E+38, not nan"},
        {"setElevationPlotDistance", {num(1e39)},
         "setElevationPlotDistance: the distance must be a finite number of at most 3.403E+38, not 1e+39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ModelRun run;
        // An accepted qirRadials call returns 0 as well, so for that built-in only the error list
        // tells success from failure.
        EXPECT_EQ(run.call(c.builtin, c.args).integerValue(), 0);
        EXPECT_EQ(run.stack->errors(), std::vector<std::string>{c.error});
        EXPECT_FALSE(run.system->radialScreen()->useQIRRadials.load());
        EXPECT_FLOAT_EQ(run.system->azimuthPlotDistance(), 5000.0f);
        EXPECT_FLOAT_EQ(run.system->elevationPlotDistance(), 5000.0f);
    }
    // The edges that still fit: no radials, and the largest distance a float holds.
    ModelRun run;
    EXPECT_EQ(run.call("qirRadials", {num(10), num(0.001), whole(0)}).integerValue(), 0);
    EXPECT_EQ(run.call("qirRadials", {num(10), num(0.001), whole(99999)}).integerValue(), 0);
    // The largest float converts to double and back without loss, so it sits exactly on the limit,
    // while the 1e39 refused above is beyond it.
    EXPECT_EQ(run.call("setElevationPlotDistance", {num(std::numeric_limits<float>::max())}).integerValue(), 1);
    EXPECT_TRUE(run.stack->errors().empty()) << ::testing::PrintToString(run.stack->errors());
    // The second accepted call replaced the count of 0 set by the first.
    EXPECT_EQ(run.system->radialScreen()->n, 99999);
    EXPECT_FLOAT_EQ(run.system->elevationPlotDistance(), std::numeric_limits<float>::max());
}

TEST(Settings, EachLibraryKeepsItsOwnRadialScreen) {
    // Two documents compiled side by side: a built-in of one never reaches the other.
    ModelRun first(1), second(2);
    first.call("qirRadials", {num(10), num(0.001), whole(16)});
    EXPECT_TRUE(first.system->radialScreen()->useQIRRadials.load());
    EXPECT_FALSE(second.system->radialScreen()->useQIRRadials.load());
    auto documentScreen = std::make_shared<QIRRadials>();
    // The library shares the screen object it is given: the later built-in call writes into it,
    // and the count of 8 is read through the test's own pointer.
    second.system->setRadialScreen(documentScreen);
    second.call("qirRadials", {num(5), num(0.001), whole(8)});
    EXPECT_EQ(documentScreen->n, 8);
    EXPECT_EQ(first.system->radialScreen()->n, 16);
}

}  // namespace
}  // namespace kq
