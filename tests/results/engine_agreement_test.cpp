// The two engines on the same decks, each run through its own executable and read back
// by its own listing parser: the input impedance agrees, a structure repeated by a GR
// card equals the same wires entered flat, and a matrix stored on scratch files solves
// as it does in memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "results/qir4_context.hpp"

namespace {

namespace fs = std::filesystem;
using kalvor::OutputContext;
using kalvor::QIR4Context;

struct Scratch {
    fs::path dir = fs::path(::testing::TempDir()) / ("engine_agreement_" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

std::string write(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
    return path.string();
}

std::complex<double> firstFeedpoint(const OutputContext& context) {
    if (context.arrayOfFeedpoints().empty() || context.arrayOfFeedpoints().front()->empty()) return {};
    const kalvor::FeedpointInfo& f = *context.arrayOfFeedpoints().front()->front().info();
    return {f.zr, f.zi};
}

// Runs qir42 in its own directory (its scratch files stay there) and parses the listing.
std::complex<double> viaQir42(const Scratch& s, const std::string& name, const std::string& deck) {
    const std::string deckPath = write(s.dir / (name + ".deck"), deck);
    const std::string listing = (s.dir / (name + ".q42")).string();
    const std::string command = "cd '" + s.dir.string() + "' && printf '%s\\n%s\\n' '" + deckPath + "' '" + listing +
                                "' | '" KALVOR_BIN "/qir42' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
    const auto context = QIR4Context::create(name, "", listing, name, {}, {}, OutputContext::kExternalEngine);
    return firstFeedpoint(*context);
}

std::complex<double> viaQir2c(const Scratch& s, const std::string& name, const std::string& deck) {
    const std::string deckPath = write(s.dir / (name + ".deck"), deck);
    const std::string listing = (s.dir / (name + ".qir2c")).string();
    EXPECT_EQ(std::system(("'" KALVOR_BIN "/qir2c' '" + deckPath + "' '" + listing + "' > /dev/null").c_str()), 0);
    const auto context = OutputContext::create(name, "", listing, name, {}, {});
    return firstFeedpoint(*context);
}

double relative(std::complex<double> a, std::complex<double> b) { return std::abs(a - b) / std::abs(b); }

const std::string kDipole =
    "CM half-wave dipole\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 299.8 0\nEX 0 1 11 0 1 0\nXQ\nEN\n";

TEST(EngineAgreement, InputImpedanceOfTheSameDeck) {
    if (!fs::exists(KALVOR_BIN "/qir42") || !fs::exists(KALVOR_BIN "/qir2c")) GTEST_SKIP() << "engines not built";
    Scratch s;
    struct Case {
        const char* name;
        std::string deck;
    };
    const Case cases[] = {
        {"dipole", kDipole},
        {"monopole",
         "CM monopole over perfect ground\nCE\nGW 1 11 0 0 0 0 0 0.25 0.001\nGE 1\nGN 1\nFR 0 1 0 0 299.8 0\n"
         "EX 0 1 1 0 1 0\nXQ\nEN\n"},
    };
    for (const Case& c : cases) {
        const auto external = viaQir42(s, c.name, c.deck);
        const auto inProcess = viaQir2c(s, c.name, c.deck);
        ASSERT_GT(std::abs(inProcess), 1.0) << c.name;
        EXPECT_LT(relative(external, inProcess), 0.005) << c.name << " qir42 " << external << " qir2c " << inProcess;
    }
}

// The wires stand on the ground: their current flows into it, over the reflection-
// coefficient and the Sommerfeld ground alike. Both engines model that end the same way (no
// charge is left at the foot), and the charges at the junctions of a sloping wire, whose
// segments see their images at different angles, cancel in the image as in the direct
// field; so the engines agree as closely as they do for elevated wires. Over the
// Sommerfeld ground the sloping wire's low segments see their neighbours' images within a
// few hundredths of a wavelength, where only the integral itself is accurate enough: qir42
// then agrees with the in-process solver, and with its own GN 3 tables, whose integrals
// are computed another way, down to a free end a few wire radii above the ground.
TEST(EngineAgreement, AWireStandingOnAFiniteGroundHasTheSameImpedanceInBothEngines) {
    if (!fs::exists(KALVOR_BIN "/qir42") || !fs::exists(KALVOR_BIN "/qir2c"))
        GTEST_SKIP() << "engines not built";
    std::ifstream in(KALVOR_FIXTURES "/solver/grounded_monopole.deck");
    const std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string sommerfeld = "GN 2 0 0 0 13 0.005", upright = "GW 1 10 0 0 0 0 0 5 0.01";
    ASSERT_NE(fixture.find(sommerfeld), std::string::npos);
    ASSERT_NE(fixture.find(upright), std::string::npos);
    Scratch s;
    struct Case {
        const char* name;
        const char* wire;
        const char* ground;
        double tolerance;     // between the engines
        double gn3Tolerance;  // qir42's GN 2 against its GN 3 (0: not compared)
    };
    const Case cases[] = {
        {"upright_reflection", "GW 1 10 0 0 0 0 0 5 0.01", "GN 0 0 0 0 13 0.005", 0.01, 0},
        {"upright_sommerfeld", "GW 1 10 0 0 0 0 0 5 0.01", "GN 2 0 0 0 13 0.005", 0.001, 0.002},
        {"sloping_reflection", "GW 1 10 0 0 0 5 0 1 0.01", "GN 0 0 0 0 13 0.005", 0.01, 0},
        {"sloping_sommerfeld", "GW 1 10 0 0 0 5 0 1 0.01", "GN 2 0 0 0 13 0.005", 0.005, 0.002},
        {"sloping_steeper_sommerfeld", "GW 1 10 0 0 0 5 0 2 0.01", "GN 2 0 0 0 13 0.005", 0.005, 0.002},
        // A thin wire whose free end is 5 mm above the ground (0.0002 wavelengths).
        {"sloping_thin_to_the_ground", "GW 1 10 0 0 0 5 0 0.1 0.001", "GN 2 0 0 0 13 0.005", 0.005, 0.002},
    };
    for (const Case& c : cases) {
        std::string deck = fixture;
        deck.replace(deck.find(sommerfeld), sommerfeld.size(), c.ground);
        deck.replace(deck.find(upright), upright.size(), c.wire);
        const auto external = viaQir42(s, c.name, deck);
        const auto inProcess = viaQir2c(s, c.name, deck);
        ASSERT_GT(std::abs(inProcess), 1.0) << c.name;
        EXPECT_LT(relative(external, inProcess), c.tolerance)
            << c.name << " qir42 " << external << " qir2c " << inProcess;
        if (c.gn3Tolerance > 0) {
            std::string halfSpaces = deck;
            halfSpaces.replace(halfSpaces.find("GN 2"), 4, "GN 3");
            const auto gn3 = viaQir42(s, std::string(c.name) + "_gn3", halfSpaces);
            EXPECT_LT(relative(external, gn3), c.gn3Tolerance) << c.name << " GN 2 " << external << " GN 3 " << gn3;
        }
    }
}

TEST(EngineAgreement, AWireLyingInAPerfectGroundPlaneCarriesNoCurrent) {
    if (!fs::exists(KALVOR_BIN "/qir42") || !fs::exists(KALVOR_BIN "/qir2c")) GTEST_SKIP() << "engines not built";
    Scratch s;
    const std::string dipole = "CM dipole over a wire on the ground\nCE\nGW 1 9 -0.25 0 0.3 0.25 0 0.3 0.001\n";
    const std::string inPlane = "GW 2 9 -0.5 0.2 0 0.5 0.2 0 0.001\n";
    const auto deck = [&](const std::string& wires, const char* ge, const char* gn) {
        return dipole + wires + "GE " + ge + "\n" + gn + "\nFR 0 1 0 0 299.8 0\nEX 0 1 5 0 1 0\nXQ\nEN\n";
    };
    const auto alone42 = viaQir42(s, "alone", deck("", "-1", "GN 1"));
    const auto alone2c = viaQir2c(s, "alone", deck("", "-1", "GN 1"));
    ASSERT_GT(std::abs(alone2c), 1.0);
    struct Case {
        const char* name;
        const char* ge;
        const char* gn;
    };
    const Case cases[] = {{"unconnected", "-1", "GN 1"},
                          {"no_ground_flag", "0", "GN 1"},
                          {"radials_named", "-1", "GN 1 60 0"}};
    for (const Case& c : cases) {
        const auto external = viaQir42(s, c.name, deck(inPlane, c.ge, c.gn));
        const auto inProcess = viaQir2c(s, c.name, deck(inPlane, c.ge, c.gn));
        EXPECT_LT(relative(external, alone42), 1e-6) << c.name << " qir42 " << external << " alone " << alone42;
        EXPECT_LT(relative(inProcess, alone2c), 1e-6) << c.name << " qir2c " << inProcess << " alone " << alone2c;
        EXPECT_LT(relative(external, inProcess), 0.005) << c.name;
    }
    // Joined to the ground at both ends, the segment would be its own image: refused.
    const std::string joined = deck(inPlane, "1", "GN 1");
    const std::string deckPath = write(s.dir / "joined.deck", joined);
    const std::string command = "cd '" + s.dir.string() + "' && printf 'joined.deck\\njoined.q42\\n' | '" KALVOR_BIN
                                "/qir42' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream q42(s.dir / "joined.q42");
    const std::string external((std::istreambuf_iterator<char>(q42)), std::istreambuf_iterator<char>());
    EXPECT_NE(external.find("SEGMENT   10 LIES IN GROUND PLANE"), std::string::npos) << external;
    EXPECT_NE(std::system(("'" KALVOR_BIN "/qir2c' '" + deckPath + "' '" + (s.dir / "joined.qir2c").string() +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
    std::ifstream q2c(s.dir / "joined.qir2c");
    const std::string inProcess((std::istreambuf_iterator<char>(q2c)), std::istreambuf_iterator<char>());
    EXPECT_NE(inProcess.find("SEGMENT 10 LIES IN GROUND PLANE"), std::string::npos) << inProcess;
}

TEST(EngineAgreement, Qir42RepeatedAndOutOfCoreStructuresSolveAsThePlainOnes) {
    if (!fs::exists(KALVOR_BIN "/qir42")) GTEST_SKIP() << "qir42 not built";
    Scratch s;
    const std::string tail = "GE 0\nFR 0 1 0 0 299.8 0\nEX 0 1 6 0 1 0\nXQ\nEN\n";
    const auto rotated = viaQir42(s, "ring", "CM ring\nCE\nGW 1 11 0.3 0 -0.25 0.3 0 0.25 0.001\nGR 1 4\n" + tail);
    const auto flat = viaQir42(s, "flat",
                               "CM flat\nCE\nGW 1 11 0.3 0 -0.25 0.3 0 0.25 0.001\n"
                               "GW 2 11 0 0.3 -0.25 0 0.3 0.25 0.001\nGW 3 11 -0.3 0 -0.25 -0.3 0 0.25 0.001\n"
                               "GW 4 11 0 -0.3 -0.25 0 -0.3 0.25 0.001\n" +
                                   tail);
    ASSERT_GT(std::abs(flat), 1.0);
    EXPECT_LT(relative(rotated, flat), 1e-5) << rotated << " " << flat;
    std::string outOfCore = kDipole;
    // MX 20 leaves too little storage for the matrix: it goes to the scratch files in blocks.
    outOfCore.replace(outOfCore.find("GE 0"), 4, "MX 20\nGE 0");
    const auto blocks = viaQir42(s, "blocks", outOfCore);
    const auto inCore = viaQir42(s, "incore", kDipole);
    EXPECT_LT(relative(blocks, inCore), 1e-6) << blocks << " " << inCore;
}

// A dipole fed through a line from a short source wire: the TL card, and the NT card
// carrying the line's admittances (y11 = y22 = -j / (Z0 tan bl), y12 = j / (Z0 sin bl)).
TEST(EngineAgreement, ATransmissionLineEqualsTheNetworkOfItsAdmittances) {
    if (!fs::exists(KALVOR_BIN "/qir42") || !fs::exists(KALVOR_BIN "/qir2c")) GTEST_SKIP() << "engines not built";
    Scratch s;
    const std::string base =
        "CM line\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGW 2 1 1 0 -0.01 1 0 0.01 0.001\nGE 0\n"
        "FR 0 1 0 0 299.8 0\n";
    const std::string tail = "EX 0 2 1 0 1 0\nXQ\nEN\n";
    const double z0 = 50, length = 0.3, beta = 2 * M_PI * 299.8e6 / 2.998e8;
    const double y11 = -1 / (z0 * std::tan(beta * length)), y12 = 1 / (z0 * std::sin(beta * length));
    char network[160];
    std::snprintf(network, sizeof network, "NT 2 1 1 11 0 %.10e 0 %.10e 0 %.10e\n", y11, y12, y11);
    const std::string line = base + "TL 2 1 1 11 50 0.3\n" + tail, admittances = base + network + tail;
    const auto externalLine = viaQir42(s, "tl", line);
    const auto externalNetwork = viaQir42(s, "nt", admittances);
    ASSERT_GT(std::abs(externalLine), 1.0);
    EXPECT_LT(relative(externalNetwork, externalLine), 1e-5) << externalNetwork << " " << externalLine;
    // The in-process listing holds the dipole's row first; its second row is the source wire.
    for (const auto& [name, deck] : {std::pair{"tl", line}, std::pair{"nt", admittances}}) {
        const std::string deckPath = write(s.dir / (std::string(name) + "2c.deck"), deck);
        const std::string listing = (s.dir / (std::string(name) + ".qir2c")).string();
        ASSERT_EQ(std::system(("'" KALVOR_BIN "/qir2c' '" + deckPath + "' '" + listing + "' > /dev/null").c_str()), 0);
        const auto context = OutputContext::create(name, "", listing, name, {}, {});
        ASSERT_FALSE(context->arrayOfFeedpoints().empty());
        std::complex<double> source;
        for (const kalvor::Feedpoint& f : *context->arrayOfFeedpoints().front())
            if (f.info()->tag == 2) source = {f.info()->zr, f.info()->zi};
        EXPECT_LT(relative(externalLine, source), 0.005) << name << " qir42 " << externalLine << " qir2c " << source;
    }
}

}  // namespace
