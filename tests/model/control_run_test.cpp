// control() runs: runModel() and its budget, the VSWR and feedpoint readers against the
// feedpoints of the last run, and the kq driver's headless run controller, whose sweep
// through runModel() must give what the single-run decks give when solved one by one.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "model/application_context.hpp"
#include "headless/headless_run_controller.hpp"
#include "model_run.hpp"
#include "results/output_context.hpp"
#include "solver/solver_entry.hpp"
#include "support/headless_model_run.hpp"
#include "support/recording_run_host.hpp"

namespace kq {
namespace {

using testing::fixture;
using testing::ModelRun;
using testing::readLines;
using testing::readText;
using testing::RecordingRunHost;
using testing::scratchPath;
using testing::whole;

// The voltage and current are fixed and do not follow from the impedance: 1 / (0.02 - 0.01j) is 40
// + 20j, whatever zr and zi are. A reader that derived the impedance from them, or returned the
// wrong field, would therefore show up in the tests. The imaginary voltage keeps its default.
FeedpointInfo feedpointWithImpedance(double zr, double zi) {
    FeedpointInfo f;
    f.zr = zr;
    f.zi = zi;
    f.vr = 1;
    f.cr = 0.02;
    f.ci = -0.01;
    return f;
}

// A model run with a recording host attached, so a test can plant feedpoints and count model runs
// without solving anything. The constructor body runs after both members are initialized, so the
// host already exists when the stack receives it.
struct ControlRun {
    ControlRun() { run.stack->setHost(host); }
    // Calls a builtin by name with one integer argument, the way the feedpoint readers take their
    // index, and reads the result as a double.
    double real(const char* builtin, std::int64_t i) {
        return run.system->perform(builtin, {whole(i)}, {}).doubleValue();
    }
    ModelRun run;
    std::shared_ptr<RecordingRunHost> host = std::make_shared<RecordingRunHost>();
};

// The expected values follow from 50 ohms: rho = |Z - 50| / |Z + 50| and VSWR = (1 + rho) / (1 -
// rho). For 150 ohms rho is 100 / 200 = 0.5, which gives 3; for 25 ohms it is 25 / 75, which gives
// 2. At 0 ohms rho is 1 and the quotient has no finite value, and at 1e9 it would be about 2e7;
// both are reported as 99.
TEST(ControlRun, VswrOfTheFeedpoint) {
    struct Case {
        double zr, zi;
        double vswr;
    };
    const Case cases[] = {{50, 0, 1.0}, {0, 0, 99.0}, {150, 0, 3.0}, {25, 0, 2.0}, {1e9, 0, 99.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zr);
        ControlRun r;
        r.host->feedpointList = {feedpointWithImpedance(c.zr, c.zi)};
        EXPECT_NEAR(r.real("vswr", 1), c.vswr, 1e-12);
    }
}

// Feedpoint indices count from 1, so with two feedpoints 1 and 2 are valid and 0 and 3 lie just
// outside. Out of range the six readers give 0, while vswr gives 99, the same value as for a total
// mismatch, so a script cannot take a missing feedpoint for a good match.
TEST(ControlRun, FeedpointReadersOutOfRange) {
    ControlRun r;
    r.host->feedpointList = {feedpointWithImpedance(70, -5), feedpointWithImpedance(30, 8)};
    EXPECT_EQ(r.real("feedpointImpedanceReal", 2), 30.0);
    EXPECT_EQ(r.real("feedpointImpedanceImaginary", 1), -5.0);
    EXPECT_EQ(r.real("feedpointVoltageReal", 1), 1.0);
    EXPECT_EQ(r.real("feedpointCurrentImaginary", 2), -0.01);
    // The smallest 64-bit integer is included because subtracting 1 from it to get a zero-based
    // index would overflow; the range has to be checked first.
    for (const std::int64_t i :
         {std::int64_t{0}, std::int64_t{3}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min()}) {
        SCOPED_TRACE(i);
        for (const char* reader :
             {"feedpointImpedanceReal", "feedpointImpedanceImaginary", "feedpointVoltageReal",
              "feedpointVoltageImaginary", "feedpointCurrentReal", "feedpointCurrentImaginary"})
            EXPECT_EQ(r.real(reader, i), 0.0) << reader;
        EXPECT_EQ(r.real("vswr", i), 99.0);
    }
    // Without a run host there are no feedpoints.
    ModelRun bare;
    // This run never had setHost() called on its stack, unlike a ControlRun.
    EXPECT_EQ(bare.system->perform("vswr", {whole(1)}, {}).doubleValue(), 99.0);
}

// Each call that runs the model returns 1, so the sum counts the successful runs. The host's own
// count is checked after the extra call as well: it must still be 20000, which shows that the
// refused call did not reach the host.
TEST(ControlRun, RunModelSpendsTheBudgetAndThe20001stRunsNothing) {
    ControlRun r;
    // The budget comes from the controller's constant, so changing that constant also means
    // changing the 20000 below.
    r.run.system->setRunLoops(HeadlessRunController::kRunLoops);
    std::int64_t ran = 0;
    for (int i = 0; i < 20000; ++i) ran += r.run.system->perform("runModel", {}, {}).integerValue();
    EXPECT_EQ(ran, 20000);
    EXPECT_EQ(r.run.system->perform("runModel", {}, {}).integerValue(), 0);
    EXPECT_EQ(r.host->modelRuns, 20000);
    // A program without model(): the budget ends at once.
    ControlRun none;
    // A single failed call takes the budget from 5 to 0 instead of to 4, so a control() loop that
    // watches the budget does not keep retrying.
    none.host->hasModel = false;
    none.run.system->setRunLoops(5);
    EXPECT_EQ(none.run.system->perform("runModel", {}, {}).integerValue(), 0);
    EXPECT_EQ(none.run.system->runLoops(), 0);
}

// The first feedpoint of the deck of one dipole of the given half length, solved alone.
FeedpointInfo singleRun(double half) {
    std::ostringstream model;
    model << "model(\"Dipole sweep\") { element d; freespace(); setFrequency(14.2);"
          << " d = wire(0, -" << half << ", 10, 0, " << half << ", 10, 0.001, 21); voltageFeed(d, 1, 0); }";
    headless::ModelRun run(model.str());
    EXPECT_TRUE(run.runModel());
    const std::string deck = scratchPath("single_run.deck");
    const std::string listing = deck + ".lst";
    DeckOptions options;
    EXPECT_TRUE(run.writeDeck(deck, options));
    EXPECT_EQ(qir2c::dbl::solver_run(deck.c_str(), listing.c_str(), 1), 0);
    // Both files are removed right after this call, so everything read below has to come from the
    // context.
    const auto context = kalvor::OutputContext::create("single", deck, listing, "", {}, {});
    std::filesystem::remove(deck);
    std::filesystem::remove(listing);
    // Calling front() on an empty container is undefined, so both levels are checked first.
    // ADD_FAILURE does not stop the test; the caller goes on comparing with a default
    // FeedpointInfo.
    if (context->arrayOfFeedpoints().empty() || context->arrayOfFeedpoints().front()->empty()) {
        ADD_FAILURE() << "no feedpoint for half length " << half;
        return {};
    }
    return *context->arrayOfFeedpoints().front()->front().info();
}

TEST(ControlRun, DriverSweepMatchesTheSingleRunsSolvedOneByOne) {
    const std::string deck = scratchPath("sweep_last.deck");
    const std::string output = scratchPath("sweep.out");
    // Standard error goes into the same file, so an unexpected log message would break the count
    // of three lines below and be printed with the failure.
    const std::string command = std::string(KALVOR_BIN) + "/kq --deck '" + deck + "' '" +
                                fixture("dipole_sweep.kq") + "' > '" + output + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(output);
    const std::vector<std::string> lines = readLines(output);
    ASSERT_EQ(lines.size(), 3u) << readText(output);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        double half = 0, vswr = 0, zr = 0, zi = 0, directivity = 0;
        // All five numbers must parse, otherwise the zeros set above would be compared as if the
        // driver had printed them.
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf %lf %lf", &half, &vswr, &zr, &zi, &directivity),
                  5);
        // Near half-wave dipoles in free space: about 2.1 dBi, read back after each run.
        EXPECT_GT(directivity, 1.9);
        EXPECT_LT(directivity, 2.3);
        EXPECT_NEAR(half, 4.8 + 0.2 * static_cast<double>(i), 1e-9);
        const FeedpointInfo alone = singleRun(half);
        // The driver prints a rounded decimal, so the absolute term covers the rounding and the
        // relative term covers large impedances.
        EXPECT_NEAR(zr, alone.zr, 1e-5 + 1e-9 * std::abs(alone.zr));
        EXPECT_NEAR(zi, alone.zi, 1e-5 + 1e-9 * std::abs(alone.zi));
        // Recomputed from the separately solved impedance, not from the printed one, so the
        // driver's VSWR is checked independently of its own zr and zi.
        const double rho = std::abs((std::complex<double>(alone.zr, alone.zi) - 50.0) /
                                    (std::complex<double>(alone.zr, alone.zi) + 50.0));
        EXPECT_NEAR(vswr, (1 + rho) / (1 - rho), 1e-5);
    }
    // The deck kept is the last model run's: the longest dipole.
    const std::vector<std::string> cards = readLines(deck);
    ASSERT_GE(cards.size(), 3u);
    // The last half length is 4.8 + 2 * 0.2 = 5.2, so the wire runs from y = -5.2 to 5.2 at height
    // 10. A deck left from an earlier run would show 4.8 or 5.0 here.
    EXPECT_EQ(cards[2], "GW  1   21  0.000000  -5.20000  10.00000  0.000000  5.200000  10.00000  0.001000");
    std::filesystem::remove(deck);
    std::filesystem::remove(output);
}

// The same fixture gives different helix and ground cards for each engine, so the deck itself
// shows which engine the run used, in addition to what runEngine() reports.
TEST(ControlRun, TheEngineIsLatchedOncePerModelRun) {
    struct Case {
        std::int64_t engine;
        const char* helix;
        const char* ground;
    };
    const Case cases[] = {
        {ApplicationContext::kInProcessEngine,
         "GH  1   21  0.100000  0.500000  0.100000  0.100000  0.100000  0.100000  0.002000", "GN  2"},
        {ApplicationContext::kExternalEngine,
         "GH  1   21  5.000000  0.500000  0.100000  0.100000  0.002000  0.002000         1", "GN  3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        HeadlessRunOptions options;
        options.engine = c.engine;
        options.deckPath = scratchPath("latched.deck");
        HeadlessRunController controller(readText(fixture("helix_engine.kq")), fixture("helix_engine.kq"),
                                         options);
        ASSERT_TRUE(controller.compiled());
        // Whatever the application selects meanwhile, the run keeps its engine.
        ApplicationContext::sharedInstance().setEngineType(ApplicationContext::kExternalEngine - c.engine);
        ASSERT_TRUE(controller.execute());
        // The instance is shared by the whole process; without this line the next case and later
        // tests would start with the switched engine.
        ApplicationContext::sharedInstance().setEngineType(ApplicationContext::kInProcessEngine);
        EXPECT_EQ(controller.system()->runEngine(), c.engine);
        const Cards& deck = controller.lastDeck();
        ASSERT_GE(deck.size(), 4u);
        EXPECT_EQ(deck[2], c.helix);
        bool groundSeen = false;
        // rfind with position 0 can match only at the start of the card, so this is a prefix test.
        // The whole deck is searched because the ground card has no fixed place here.
        for (const std::string& card : deck) groundSeen = groundSeen || card.rfind(c.ground, 0) == 0;
        EXPECT_TRUE(groundSeen);
        // The helix starts 0.2 above the origin, where the deck puts it.
        const auto helix =
            std::dynamic_pointer_cast<KQGeometry>(controller.stack()->geometryElements().at(0));
        EXPECT_NEAR(helix->end1().z, 0.2, 1e-12);
        std::filesystem::remove(options.deckPath);
    }
}

// Only the text up to "Z = " is matched, so the test pins which segment is fed and the frequency
// but not the impedance itself.
TEST(ControlRun, DriverSolvesASingleModelRunOnRequest) {
    const std::string output = scratchPath("single.out");
    const std::string command =
        std::string(KALVOR_BIN) + "/kq --run '" + fixture("patch_reflector.kq") + "' > '" + output + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(output);
    EXPECT_TRUE(
        std::regex_search(readText(output), std::regex("feedpoint tag 2 segment 6 at 299.8 MHz: Z = ")))
        << readText(output);
    std::filesystem::remove(output);
}

// Standard output and standard error are captured separately because each case fixes which stream
// a message goes to: the missing model is reported on the first, the log line and the usage text
// on the second.
TEST(ControlRun, DriverStatuses) {
    struct Case {
        const char* what;
        const char* arguments;  // the fixture last
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {"neither control() nor model()", "no_model.kq", 2, "did not find model function?\n", ""},
        // qir42 decks are written, not solved here: said once for the whole loop, and the
        // feedpoint readers see no feedpoints.
        {"qir42 decks in a control() loop", "--engine qir42 dipole_sweep.kq", 2,
         "4.80 99.000000 0.000000 0.000000 0.000\n5.00 99.000000 0.000000 0.000000 0.000\n"
         "5.20 99.000000 0.000000 0.000000 0.000\n",
         "log: The deck was written for qir42; this driver solves decks with the in-process solver only.\n"},
        {"an unknown engine", "--engine nec dipole_sweep.kq", 3, "",
         "usage: kq [--deck OUT] [--run] [--engine qir2c|qir42] FILE.kq\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = scratchPath("status.out");
        const std::string err = scratchPath("status.err");
        std::string arguments = c.arguments;
        // Everything after the last space is the fixture name, so that name must not contain a
        // space. In "--engine qir42 dipole_sweep.kq" the last space is at 14 and the name starts
        // at 15; "no_model.kq" has no space and starts at 0. Only the name is expanded to a quoted
        // path, and the options stay as they are.
        const std::size_t space = arguments.rfind(' ');
        const std::size_t file = space == std::string::npos ? 0 : space + 1;
        arguments.replace(file, std::string::npos, "'" + fixture(arguments.substr(file)) + "'");
        const std::string command =
            "'" + std::string(KALVOR_BIN) + "/kq' " + arguments + " > '" + out + "' 2> '" + err + "'";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code, and WEXITSTATUS has a meaning only
        // when the process exited normally.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_EQ(readText(out), c.out);
        EXPECT_EQ(readText(err), c.err);
        std::filesystem::remove(out);
        std::filesystem::remove(err);
    }
}

}  // namespace
}  // namespace kq
