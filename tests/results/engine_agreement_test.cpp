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

}  // namespace
