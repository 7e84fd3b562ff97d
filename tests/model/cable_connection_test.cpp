// Cables whose shield or conductors are wires, through the product: every line type of the
// catalogue, with each way the built-ins set the port codes, cable runs from 1 to 100 m and
// coarse and fine elements. Each model is solved in process (kq --run) and by qir42 on the
// same deck: neither may fail its connection check, and both must have joined every wire
// end that was meant to join, so that only the ends meant to be free are free (the ends of
// the elements not taken by a stub, and a shield end without a stub). qir42 also lists each
// join of three ends.
//
// The two engines' feedpoints agree closely when qir42 shares the in-process solver's
// junction charges (the logarithmic radius factor of its JN option): a cable whose stub
// segments were shorter than their radius beside element segments hundreds of times
// longer gave feedpoints tens of ohms apart even so. With qir42's own solved junction
// charges they differ by a few percent wherever three wires meet at a fed segment, as a
// plain T of wires does. A lossless line between two far-apart dipoles is checked against
// line theory, and the far field of a lossless shielded cable against the power fed in.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model_run.hpp"
#include "results/qir4_context.hpp"

namespace kq {
namespace {

using testing::readText;

// A scratch directory of one test, removed with its files.
class Scratch {
  public:
    explicit Scratch(const std::string& name)
        : path_(::testing::TempDir() + "kalvor_cable_" + name + "_" + std::to_string(::getpid())) {
        std::filesystem::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

struct Row {
    const char* call;    // the cable built-in; LINE stands for the line type
    const char* line;    // catalogue constant
    double run;          // metres between the two elements
    int segments;        // of each element (3 makes segments longer than 3 m)
    bool ground;         // over average ground instead of free space
    int junctions;       // joins of three ends qir42 must list
    int freeEnds;        // segment ends joined to nothing
};

constexpr const char* kShield = "coaxWithShield(a, b, LINE);";
constexpr const char* kCrossedShield = "crossedCoaxWithShield(a, b, LINE);";
constexpr const char* kTerminatedShield = "terminatedCoaxWithShield(a, b, LINE, 0.01, 0, 0.02, 0);";
constexpr const char* kCrossedTerminatedShield =
    "crossedTerminatedCoaxWithShield(a, b, LINE, 0.01, 0, 0.02, -0.01);";
constexpr const char* kEndToEnd = "endFedCoax(a, 11, b, 12, LINE);";         // end 1 of a to end 2 of b
constexpr const char* kCentreToEnd = "endFedCoax(a, 10, b, 2, LINE);";       // stub at a only
constexpr const char* kEndToStartCrossed = "endFedCoax(a, 111, b, 21, LINE);";  // same units: crossed
constexpr const char* kEndFedTerminated = "endFedTerminatedCoax(a, 2, b, 21, LINE, 0, 0.01, 0, 0);";
constexpr const char* kTwinlead = "twinlead(a, b, LINE);";
constexpr const char* kTerminatedTwinlead = "terminatedTwinlead(a, b, LINE, 0.002, 0, 0.002, 0);";

// Two parallel horizontal elements `run` apart, at coordinates that no card field holds
// exactly once divided into segments, the first fed at its centre.
std::string model(const Row& r) {
    std::string call = r.call;
    call.replace(call.find("LINE"), 4, r.line);
    const std::string n = std::to_string(r.segments);
    const std::string xb = std::to_string(-0.37 - r.run);
    return std::string("model(\"cable\") {\n    element a, b;\n    ") + (r.ground ? "averageGround();" : "freespace();") +
           "\n    setFrequency(7.05);\n"
           "    a = wire(-0.37, -5.31, 10.13, -0.37, 5.29, 10.13, 0.001, " + n + ");\n"
           "    b = wire(" + xb + ", -5.11, 10.13, " + xb + ", 5.32, 10.13, 0.0015, " + n + ");\n"
           "    voltageFeed(a, 1, 0);\n    " + call + "\n}\n";
}

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

using Complex = std::complex<double>;

// The first feedpoint of a listing (NaN when there is none).
Complex feedpointOf(const kalvor::OutputContext& c) {
    const bool found = !c.arrayOfFeedpoints().empty() && !c.arrayOfFeedpoints()[0]->empty();
    EXPECT_TRUE(found);
    const kalvor::FeedpointInfo* p = found ? c.arrayOfFeedpoints()[0]->front().info() : nullptr;
    return p ? Complex(p->zr, p->zi) : Complex(NAN, NAN);
}

std::unique_ptr<kalvor::OutputContext> ownListing(const std::string& path) {
    return kalvor::OutputContext::create("cable", "", path, "cable.kq", {}, {});
}

std::unique_ptr<kalvor::OutputContext> externalListing(const std::string& path) {
    return kalvor::QIR4Context::create("cable", "", path, "cable.kq", {}, {}, kalvor::OutputContext::kExternalEngine);
}

// Runs qir42 in `dir` on `deck` (a name there), leaving the listing `listing` beside it.
void runQir42(const std::string& dir, const std::string& deck, const std::string& listing) {
    const std::string command = "cd '" + dir + "' && printf '" + deck + "\\n" + listing + "\\n' | '" +
                                std::string(KALVOR_BIN) + "/qir42' > /dev/null 2>&1";
    ASSERT_TRUE(exitedWith(std::system(command.c_str()), 0)) << deck;
}

// The deck with a JN card after its GE card: qir42 then takes the logarithmic radius factor
// for the charges at its junctions, as the in-process solver does.
std::string withLogarithmicJunctionCharges(std::string deck) {
    const std::size_t ge = deck.find("\nGE");
    if (ge == std::string::npos) return deck;
    return deck.insert(deck.find('\n', ge + 1) + 1, "JN  0\n");
}

// Joins of three or more ends in qir42's junction table.
int listedJunctions(const std::string& listing) {
    const std::size_t table = listing.find("- MULTIPLE WIRE JUNCTIONS -");
    if (table == std::string::npos) return -1;
    std::size_t at = listing.find('\n', listing.find('\n', table) + 1) + 1;
    int count = 0;
    while (at < listing.size()) {
        const std::size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at);
        if (line.find_first_not_of(' ') == std::string::npos || line.find("NONE") != std::string::npos) break;
        ++count;
        at = end + 1;
    }
    return count;
}

// Segment ends without a connection in the segmentation table that both engines print:
// its rows end in the I-, I, I+ and tag columns. -1 without the table.
int freeSegmentEnds(const std::string& listing) {
    std::size_t at = listing.find("SEGMENTATION DATA");
    if (at == std::string::npos) return -1;
    at = listing.find(" I+ ", listing.find("CONNECTION DATA", at));  // the second title line
    at = listing.find('\n', at) + 1;
    int free = 0;
    while (at < listing.size()) {
        const std::size_t end = listing.find('\n', at);
        std::istringstream row(listing.substr(at, end - at));
        std::vector<double> fields;
        for (double v; row >> v;) fields.push_back(v);
        if (fields.size() < 11) break;
        const std::size_t n = fields.size();
        free += (fields[n - 4] == 0) + (fields[n - 2] == 0);
        at = end + 1;
    }
    return free;
}

// Relative distance of two impedances.
double apart(Complex a, Complex b) { return std::abs(a - b) / std::abs(b); }

// Feedpoints of both engines within 0.5% with the same junction charges; with qir42's own
// solved charges within `solvedChargesTolerance` (0: not compared).
constexpr double kSameChargesTolerance = 0.005;

// Solves the model `source` in process (kq --run writes cable.deck and its listing
// cable.deck.listing) and by qir42 on the same deck (listing external.txt).
void solveModel(const Scratch& dir, const std::string& source) {
    std::ofstream(dir.file("cable.kq")) << source;
    const std::string inProcess = "'" + std::string(KALVOR_BIN) + "/kq' --deck '" + dir.file("cable.deck") +
                                  "' --run '" + dir.file("cable.kq") + "' > '" + dir.file("kq.out") + "' 2>&1";
    ASSERT_TRUE(exitedWith(std::system(inProcess.c_str()), 0)) << readText(dir.file("kq.out"));
    runQir42(dir.path(), "cable.deck", "external.txt");
}

// Solves the row's model in process and by qir42 on the same deck.
void solveBoth(const Row& r, const Scratch& dir, double solvedChargesTolerance) {
    ASSERT_NO_FATAL_FAILURE(solveModel(dir, model(r)));
    const std::string deck = dir.file("cable.deck");
    const std::string own = readText(deck + ".listing");
    EXPECT_EQ(own.find("CONNECTION ERROR"), std::string::npos);
    const std::string theirs = readText(dir.file("external.txt"));
    EXPECT_EQ(theirs.find("CONNECTION ERROR"), std::string::npos);
    EXPECT_EQ(theirs.find("SEGCHK: ERROR"), std::string::npos);
    EXPECT_EQ(listedJunctions(theirs), r.junctions);

    EXPECT_EQ(freeSegmentEnds(own), r.freeEnds) << "in process";
    EXPECT_EQ(freeSegmentEnds(theirs), r.freeEnds) << "by qir42";

    std::ofstream(dir.file("same_charges.deck")) << withLogarithmicJunctionCharges(readText(deck));
    runQir42(dir.path(), "same_charges.deck", "same_charges.txt");
    const Complex zOwn = feedpointOf(*ownListing(deck + ".listing"));
    const Complex zSame = feedpointOf(*externalListing(dir.file("same_charges.txt")));
    EXPECT_LT(apart(zSame, zOwn), kSameChargesTolerance) << "qir42 " << zSame << ", in process " << zOwn;
    if (solvedChargesTolerance > 0) {
        const Complex zSolved = feedpointOf(*externalListing(dir.file("external.txt")));
        EXPECT_LT(apart(zSolved, zOwn), solvedChargesTolerance)
            << "qir42 with solved junction charges " << zSolved << ", in process " << zOwn;
    }
}

void solveRows(const std::vector<Row>& rows, const char* name, double solvedChargesTolerance) {
    for (const char* tool : {"kq", "qir42"})
        if (!std::filesystem::exists(std::string(KALVOR_BIN) + "/" + tool)) GTEST_SKIP() << tool << " not built";
    Scratch dir(name);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.line) + " " + r.call + " run " + std::to_string(r.run) + " m, " +
                     std::to_string(r.segments) + " segments");
        solveBoth(r, dir, solvedChargesTolerance);
    }
}

// Shields meet the elements at three-wire junctions beside the fed segment, where the two
// junction-charge models part by up to about 4%.
constexpr double kShieldSolvedChargesTolerance = 0.06;

TEST(CableConnection, ShieldsBetweenCentresJoinBothElements) {
    solveRows({
                  {kShield, "RG174", 1, 21, false, 2, 4},  // the thinnest shields: 0.3 mm stub segments
                  {kShield, "LMR100", 100, 3, false, 2, 4},
                  {kCrossedShield, "RG6", 10, 41, false, 2, 4},
                  {kCrossedShield, "RG6hdtv", 100, 21, true, 2, 4},
                  {kTerminatedShield, "RG6catv", 1, 3, false, 2, 4},
                  {kTerminatedShield, "RG8", 10, 21, false, 2, 4},
                  {kCrossedTerminatedShield, "RG8foam", 100, 41, false, 2, 4},
                  {kCrossedTerminatedShield, "RG8X", 10, 3, true, 2, 4},
                  {kShield, "RG11", 10, 41, false, 2, 4},
                  {kCrossedShield, "RG11foam", 1, 21, false, 2, 4},
                  {kTerminatedShield, "RG58", 100, 21, false, 2, 4},
                  {kCrossedTerminatedShield, "RG58foam", 1, 41, false, 2, 4},
                  {kShield, "RG59", 10, 3, false, 2, 4},
                  {kCrossedShield, "RG59foam", 100, 3, false, 2, 4},
                  {kShield, "RG213", 10, 21, false, 2, 4},
              },
              "centres", kShieldSolvedChargesTolerance);
}

TEST(CableConnection, EndFedShieldsJoinTheEndsTheirCodesName) {
    solveRows({
                  {kEndToEnd, "RG62", 10, 21, false, 0, 2},
                  {kCentreToEnd, "LMR200", 1, 3, false, 1, 5},
                  {kEndToStartCrossed, "LMR240", 100, 41, false, 0, 2},
                  {kEndFedTerminated, "LMR300", 10, 21, true, 0, 4},
                  {kCentreToEnd, "LMR400", 100, 21, false, 1, 5},
                  {kEndToEnd, "LMR600", 1, 41, false, 0, 2},
                  {kEndToStartCrossed, "LMR900", 10, 3, false, 0, 2},
                  {kCentreToEnd, "BuryFLEX", 10, 41, false, 1, 5},
                  {kEndFedTerminated, "LDF4", 100, 3, false, 0, 4},
                  {kEndToEnd, "LDF5", 100, 21, false, 0, 2},
                  {kCentreToEnd, "LDF6", 1, 21, true, 1, 5},
              },
              "ends", kShieldSolvedChargesTolerance);
}

// Each twin-lead conductor meets each fed segment at a three-wire junction, two at every
// feed, where the junction-charge models part by up to about 10% on the coarsest elements
// (stubs of three short segments meeting the conductors at 45 degrees gave up to 28%).
constexpr double kTwinleadSolvedChargesTolerance = 0.12;

TEST(CableConnection, TwinleadConductorsJoinBothFeedSegments) {
    solveRows({
                  {kTwinlead, "Wireman551", 10, 21, false, 4, 4},
                  {kTwinlead, "Wireman552", 1, 3, false, 4, 4},
                  {kTerminatedTwinlead, "Wireman553", 100, 41, false, 4, 4},
                  {kTwinlead, "Wireman554", 10, 41, true, 4, 4},
                  {kTerminatedTwinlead, "Wireman551wet", 1, 21, false, 4, 4},
                  {kTwinlead, "Wireman552wet", 100, 3, false, 4, 4},
                  {kTerminatedTwinlead, "Wireman553wet", 10, 21, false, 4, 4},
                  {kTwinlead, "Wireman554wet", 1, 41, false, 4, 4},
                  {kTwinlead, "Generic450ohm", 100, 21, false, 4, 4},
                  {kTerminatedTwinlead, "Generic600ohm", 10, 3, false, 4, 4},
                  {kTwinlead, "JSC1318", 1, 21, true, 4, 4},
              },
              "twinlead", kTwinleadSolvedChargesTolerance);
}

// Two collinear half-wave dipoles 200 m apart (ten wavelengths end to end: their coupling
// is far below the tolerance), the first fed. Through a lossless line between their
// centres the first sees its own impedance in parallel with the second's transformed by the
// line: Z0 (ZB + j Z0 t) / (Z0 + j ZB t), t = tan(w l / v).
TEST(CableLineTheory, ALosslessLineTransformsTheFarDipole) {
    for (const char* tool : {"kq", "qir42"})
        if (!std::filesystem::exists(std::string(KALVOR_BIN) + "/" + tool)) GTEST_SKIP() << tool << " not built";
    const double f = 14.2, z0 = 75, vf = 0.8, length = 200;
    Scratch dir("theory");
    // The feedpoint of the model whose body ends with `tail`, from qir2c and from qir42.
    auto solve = [&](const std::string& fed, const std::string& tail) {
        solveModel(dir, std::string("model(\"line\") {\n    element a, b;\n    coaxtype t;\n    freespace();\n"
                                    "    setFrequency(14.2);\n    a = wire(0, -5, 10, 0, 5, 10, 0.001, 21);\n"
                                    "    b = wire(0, 195, 10, 0, 205, 10, 0.001, 21);\n    voltageFeed(") +
                            fed + ", 1, 0);\n    " + tail + "\n}\n");
        return std::vector<Complex>{feedpointOf(*ownListing(dir.file("cable.deck.listing"))),
                                    feedpointOf(*externalListing(dir.file("external.txt")))};
    };
    const std::vector<Complex> za = solve("a", "");
    const std::vector<Complex> zb = solve("b", "");
    const std::vector<Complex> zin = solve("a", "t = coaxModel(75, 0.8, 0, 0, 0, 0.007, 0.01, 2.3);\n    coax(a, b, t);");
    const double t = std::tan(6.283185307 * f * 1e6 * length / (vf * 299792458.0));
    for (std::size_t engine = 0; engine < 2; ++engine) {
        SCOPED_TRACE(engine == 0 ? "in process" : "qir42");
        const Complex j(0, 1);
        const Complex transformed = z0 * (zb[engine] + j * z0 * t) / (z0 + j * zb[engine] * t);
        const Complex expected = 1.0 / (1.0 / za[engine] + 1.0 / transformed);
        EXPECT_LT(std::abs(zin[engine] - expected), 0.002 * std::abs(expected))
            << zin[engine] << " against " << expected << " (ZA " << za[engine] << ", ZB " << zb[engine] << ")";
    }
}

// The far field of a shielded cable carries the power fed in: over the whole sphere the
// average power gain of a lossless line is 1 (the pattern grid's 3.97 pi steradians and
// the thin-wire model's own error keep it within 3%). The elements are those of the table
// above, 10 m apart; with the shield's stubs cut into millimetre segments qir42's far field
// carried half as much again as was fed in.
TEST(CablePowerBalance, TheFarFieldOfALosslessShieldedCableCarriesTheInputPower) {
    for (const char* tool : {"kq", "qir42"})
        if (!std::filesystem::exists(std::string(KALVOR_BIN) + "/" + tool)) GTEST_SKIP() << tool << " not built";
    Scratch dir("balance");
    for (const char* call : {"coaxWithShield(a, b, t);", "crossedCoaxWithShield(a, b, t);",
                             "endFedCoax(a, 11, b, 12, t);"}) {
        SCOPED_TRACE(call);
        ASSERT_NO_FATAL_FAILURE(solveModel(
            dir, std::string("model(\"cable\") {\n    element a, b;\n    coaxtype t;\n    freespace();\n"
                             "    setFrequency(7.05);\n"
                             "    a = wire(-0.37, -5.31, 10.13, -0.37, 5.29, 10.13, 0.001, 21);\n"
                             "    b = wire(-10.37, -5.11, 10.13, -10.37, 5.32, 10.13, 0.0015, 21);\n"
                             "    voltageFeed(a, 1, 0);\n    t = coaxModel(50, 0.66, 0, 0, 0, 0.0035, 0.005, 2.3);\n    ") +
                     call + "\n}\n"));
        const auto own = ownListing(dir.file("cable.deck.listing"));
        const auto theirs = externalListing(dir.file("external.txt"));
        for (const kalvor::OutputContext* c : {own.get(), theirs.get()}) {
            SCOPED_TRACE(c == own.get() ? "in process" : "qir42");
            EXPECT_NEAR(c->efficiency(), 100, 1e-6);  // nothing is lost in the line
            EXPECT_NEAR(c->averageGain(), 1, 0.03);
        }
    }
}

}  // namespace
}  // namespace kq
