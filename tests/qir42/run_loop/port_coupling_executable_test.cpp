// Coupling between the feed points of two antennas fed through networks, through the
// executable: the ISOLATION DATA row of a CP card on the line ends is the coupling of
// the admittance parameters that two driven runs of the same structure give.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "executable_run.hpp"
#include "qir42/solution/coupling.hpp"

namespace qir42 {
namespace {

using testing::executable_dir;

// Two dipoles 0.4 m apart, each fed at its centre by a network from a short source wire.
const std::string kStructure =
    "CM two dipoles fed by lines\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGW 2 21 0.4 0 -0.25 0.4 0 0.25 0.001\n"
    "GW 3 1 -2 3 -0.01 -2 3 0.01 0.001\nGW 4 1 2 3 -0.01 2 3 0.01 0.001\nGE 0\nFR 0 1 0 0 299.8 0\n";

std::string run_listing(const executable_dir& dir, const std::string& name, const std::string& deck) {
    dir.put(name + ".deck", deck);
    const testing::process_result r = dir.run(name + ".deck\n" + name + ".lst\n");
    EXPECT_EQ(r.status, 0) << name << r.err;
    return dir.get(name + ".lst");
}

double field(const std::string& line, std::size_t first, std::size_t width) {
    return std::stod(line.substr(first, width));
}

// Currents of the ANTENNA INPUT PARAMETERS rows of the two sources, in row order.
void source_currents(const std::string& listing, complex& first, complex& second) {
    std::istringstream in(listing.substr(listing.find("ANTENNA INPUT PARAMETERS")));
    std::string line;
    for (int skip = 0; skip < 4; ++skip) std::getline(in, line);
    std::getline(in, line);
    first = {field(line, 36, 12), field(line, 48, 12)};
    std::getline(in, line);
    second = {field(line, 36, 12), field(line, 48, 12)};
}

TEST(PortCoupling, TheIsolationRowIsTheCouplingOfTheDrivenRuns) {
    struct Case {
        const char* what;
        std::string networks;
        const char* port1;  // tag and position of the CP card's segments
        const char* port2;
    } cases[] = {
        {"two lines, CP on their source ends", "TL 3 1 1 11 50 0.3\nTL 4 1 2 11 75 0.2\n", "3 1", "4 1"},
        {"a crossed line and a two-port", "TL 3 1 1 11 -50 0.3\nNT 4 1 2 11 0 -0.01 0 0.012 0 -0.008\n", "3 1",
         "4 1"},
        {"a line end and a plain segment", "TL 3 1 1 11 50 0.3\nTL 4 1 2 11 75 0.2\n", "3 1", "2 5"},
    };
    executable_dir dir;
    int k = 0;
    for (const Case& c : cases) {
        const std::string tag = "case" + std::to_string(++k);
        const std::string base = kStructure + c.networks;
        // Two drives of both segments at once, (1, e) and (e, 1) volts; the currents they
        // give are Y times the drive, so Y follows with no zero voltage in the listing.
        const double e = 0.001;
        auto driven = [&](double v1, double v2) {
            std::ostringstream deck;
            deck << base << "EX 0 " << c.port1 << " 0 " << v1 << " 0\nEX 0 " << c.port2 << " 0 " << v2 << " 0\n"
                 << "XQ\nEN\n";
            complex i1, i2;
            source_currents(run_listing(dir, tag + (v1 == 1.0 ? "a" : "b"), deck.str()), i1, i2);
            return std::pair{i1, i2};
        };
        const auto [i1a, i2a] = driven(1.0, e);
        const auto [i1b, i2b] = driven(e, 1.0);
        const double det = 1.0 - e * e;
        const complex y11 = (i1a - e * i1b) / det, y12 = (i1b - e * i1a) / det;
        const complex y21 = (i2a - e * i2b) / det, y22 = (i2b - e * i2a) / det;
        const CouplingResult expected = maximum_coupling(y11, y21, y12, y22);
        ASSERT_TRUE(expected.valid) << c.what;

        const std::string listing = run_listing(
            dir, tag + "cp", base + "CP " + c.port1 + " " + c.port2 + "\nEN\n");
        ASSERT_EQ(listing.find("YSCMAT: ERROR"), std::string::npos) << c.what;
        const std::size_t heading = listing.find("- - - ISOLATION DATA - - -");
        ASSERT_NE(heading, std::string::npos) << c.what;
        std::istringstream in(listing.substr(heading));
        std::string row;
        for (int skip = 0; skip < 6; ++skip) std::getline(in, row);
        ASSERT_GT(row.size(), 100u) << c.what << "\n" << listing.substr(heading);
        const double db = field(row, 36, 9);
        const complex zload(field(row, 49, 12), field(row, 62, 12));
        const complex zin(field(row, 76, 12), field(row, 89, 12));
        EXPECT_NEAR(db, 10.0 * std::log10(expected.gain), 1e-3) << c.what;
        EXPECT_LT(std::abs(zload - expected.zload), 1e-4 * std::abs(expected.zload))
            << c.what << " " << zload << " " << expected.zload;
        EXPECT_LT(std::abs(zin - expected.zin), 1e-4 * std::abs(expected.zin))
            << c.what << " " << zin << " " << expected.zin;
    }
}

}  // namespace
}  // namespace qir42
