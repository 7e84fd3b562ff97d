// A wire whose end stands on the ground carries its current into the ground, so the charge
// its last segment would leave at the foot must not appear over any ground model. Over a
// very conductive ground the reflection-coefficient model must then give the perfect
// ground's impedance; the point field at the unfed segment centres must show the boundary
// condition the solution enforced; and a structure below the ground surface, which these
// kernels cannot model, is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>

#include "scratch_files.hpp"
#include "solver/solver_entry.hpp"

namespace {

struct Build {
    const char* name;
    int (*run)(const char*, const char*, long);
};

const Build kBuilds[] = {{"double", qir2c::dbl::solver_run}, {"extended", qir2c::ext::solver_run}};

using solver_test::read_file;
using solver_test::ScratchDir;
using solver_test::write_file;

// The 5 m monopole at 14 MHz of the fixture with its GN card replaced by `ground` and
// `extra` cards (near fields) placed before EN.
std::string monopole_deck(const std::string& ground, const std::string& extra = "") {
    std::string deck = read_file(KALVOR_FIXTURES "/solver/grounded_monopole.deck");
    const std::size_t gn = deck.find("GN 2 0 0 0 13 0.005\n");
    if (gn == std::string::npos) return {};
    deck.replace(gn, 20, ground + "\n");
    deck.replace(deck.find("EN\n"), 3, extra + "EN\n");
    return deck;
}

// Numbers of the `count` rows following the first line that contains `heading`.
std::vector<std::vector<double>> rows_after(const std::string& listing, const std::string& heading,
                                            int count) {
    std::vector<std::vector<double>> rows;
    std::size_t at = listing.find(heading);
    if (at == std::string::npos) return rows;
    at = listing.find('\n', at);
    for (int r = 0; r < count && at != std::string::npos; ++r) {
        const std::size_t end = listing.find('\n', at + 1);
        std::istringstream line(listing.substr(at + 1, end - at - 1));
        std::vector<double> values;
        double v = 0;
        while (line >> v) values.push_back(v);
        rows.push_back(values);
        at = end;
    }
    return rows;
}

// Input impedance of the first source in a listing (0 when there is none).
std::complex<double> input_impedance(const std::string& listing) {
    const auto rows = rows_after(listing, "(WATTS)", 1);
    if (rows.size() != 1 || rows[0].size() < 8) return {};
    return {rows[0][6], rows[0][7]};
}

int run_deck(const Build& b, const ScratchDir& dir, const std::string& deck, const std::string& name) {
    write_file(dir.file(name + ".deck"), deck);
    return b.run(dir.file(name + ".deck").c_str(), dir.file(name + ".txt").c_str(), 1);
}

TEST(GroundedWire, VeryConductiveFiniteGroundGivesThePerfectGroundsImpedance) {
    // 500 S/m leaves the reflection coefficients 0.2% short of the perfect ground's; a charge
    // left at the foot by them moved the impedance by 5%. The Sommerfeld ground's own
    // correction is allowed its interpolation error.
    struct Case {
        const char* ground;
        double tolerance;
    };
    const Case cases[] = {{"GN 0 0 0 0 13 500", 0.005}, {"GN 2 0 0 0 13 500", 0.015}};
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        ASSERT_EQ(run_deck(b, dir, monopole_deck("GN 1"), "perfect"), 0) << b.name;
        const std::complex<double> perfect = input_impedance(read_file(dir.file("perfect.txt")));
        ASSERT_NEAR(perfect.real(), 33.74, 0.05) << b.name;
        for (const Case& c : cases) {
            ASSERT_EQ(run_deck(b, dir, monopole_deck(c.ground), "finite"), 0) << b.name << " " << c.ground;
            const std::complex<double> z = input_impedance(read_file(dir.file("finite.txt")));
            EXPECT_LT(std::abs(z - perfect), c.tolerance * std::abs(perfect))
                << b.name << " " << c.ground << ": " << z << " against " << perfect;
        }
    }
}

TEST(GroundedWire, PointFieldAtTheUnfedSegmentCentresVanishesOverEveryGround) {
    // Segments 2 to 4 are unfed: the solution makes their tangential field zero (the gap
    // field of segment 1 is about 2 V/m). The point field must use the same image as the
    // fill, the charges at the grounded end and at the junctions included, or a field of
    // the order of the gap field shows up there. The monopole stands upright; the second
    // wire rises from the ground at 11 degrees, so each segment sees its image at its own
    // angle.
    struct Case {
        const char* wire;
        const char* centres;  // NE grid that holds the centres of segments 2 to 4
        int points;           // its number of points
        double ux, uz;        // wire direction
    };
    const Case wires[] = {
        {"GW 1 10 0 0 0 0 0 5 0.01", "NE 0 1 1 3 0 0 0.75 0 0 0.5\n", 3, 0, 1},
        {"GW 1 10 0 0 0 5 0 1 0.01", "NE 0 3 1 3 0.75 0 0.15 0.5 0 0.1\n", 9, 5 / std::sqrt(26.0),
         1 / std::sqrt(26.0)},
    };
    const char* grounds[] = {"GN 1", "GN 0 0 0 0 13 0.005", "GN 2 0 0 0 13 0.005"};
    for (const Build& b : kBuilds) {
        for (const Case& w : wires) {
            for (const char* ground : grounds) {
                ScratchDir dir;
                std::string deck = monopole_deck(ground, w.centres);
                deck.replace(deck.find("GW 1 10 0 0 0 0 0 5 0.01"), 24, w.wire);
                ASSERT_EQ(run_deck(b, dir, deck, "near"), 0) << b.name << " " << ground;
                const auto rows =
                    rows_after(read_file(dir.file("near.txt")), "METERS    METERS    METERS", w.points);
                ASSERT_EQ(rows.size(), static_cast<std::size_t>(w.points)) << b.name << " " << ground;
                int on_wire = 0;
                for (const auto& row : rows) {
                    ASSERT_EQ(row.size(), 9u);
                    // Grid points off the wire (x, z not along its direction) are not checked.
                    if (std::abs(row[0] * w.uz - row[2] * w.ux) > 1e-6) continue;
                    ++on_wire;
                    const double rad = M_PI / 180;
                    const std::complex<double> et =
                        w.ux * std::polar(row[3], row[4] * rad) + w.uz * std::polar(row[7], row[8] * rad);
                    EXPECT_LT(std::abs(et), 0.01)
                        << b.name << " " << w.wire << " " << ground << " tangential field at x = " << row[0];
                }
                EXPECT_EQ(on_wire, 3) << w.wire;
            }
        }
    }
}

TEST(GroundedWire, StructureBelowTheGroundSurfaceIsRefused) {
    const std::string buried =
        "CM buried dipole\nCE\nGW 1 11 -2 0 -1 2 0 -1 0.01\nGE 0\n%GN%\nFR 0 1 0 0 14\nEX 0 1 6 0 1 "
        "0\nXQ\nEN\n";
    const char* grounds[] = {"GN 0 0 0 0 13 0.005", "GN 1", "GN 2 0 0 0 13 0.005"};
    for (const Build& b : kBuilds) {
        for (const char* ground : grounds) {
            ScratchDir dir;
            std::string deck = buried;
            deck.replace(deck.find("%GN%"), 4, ground);
            EXPECT_EQ(run_deck(b, dir, deck, "buried"), -1) << b.name << " " << ground;
            const std::string listing = read_file(dir.file("buried.txt"));
            EXPECT_NE(listing.find("GROUND ERROR -- SEGMENT 1 LIES BELOW THE GROUND SURFACE"),
                      std::string::npos)
                << b.name << " " << ground;
            EXPECT_EQ(listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos) << b.name << " " << ground;
        }
        // In free space the same wire is an ordinary dipole.
        ScratchDir dir;
        std::string deck = buried;
        deck.replace(deck.find("%GN%"), 4, "GN -1");
        EXPECT_EQ(run_deck(b, dir, deck, "free"), 0) << b.name;
    }
}

}  // namespace
