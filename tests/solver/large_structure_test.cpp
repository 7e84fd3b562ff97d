// A structure of ten thousand segments solves in process: a 10 x 10 grid of half-wave
// dipoles, fed at the centre of the first, segmented three times more finely. The feed
// impedance converges as the segments shrink: each refinement moves it less than the one
// before, and the finest two agree to well under one per cent.
#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <sstream>
#include <string>

#include "scratch_files.hpp"
#include "solver/solver_entry.hpp"

namespace {

using solver_test::read_file;
using solver_test::ScratchDir;
using solver_test::write_file;

std::string dipole_grid(int segments_per_dipole) {
    std::ostringstream deck;
    deck << "CM grid of 100 dipoles\nCE\n";
    for (int k = 0; k < 100; ++k) {
        const double x = 0.6 * (k % 10), y = 0.6 * (k / 10);
        char card[160];
        std::snprintf(card, sizeof card, "GW %d %d %.3f %.3f -0.24 %.3f %.3f 0.24 0.0005\n", k + 1,
                      segments_per_dipole, x, y, x, y);
        deck << card;
    }
    deck << "GE 0\nEX 0 1 " << segments_per_dipole / 2 + 1 << " 0 1. 0.\nFR 0 1 0 0 299.7925 0\nXQ\nEN\n";
    return deck.str();
}

// The impedance of the first line of ANTENNA INPUT PARAMETERS.
std::complex<double> feed_impedance(const std::string& listing) {
    const auto at = listing.find("ANTENNA INPUT PARAMETERS");
    if (at == std::string::npos) return {0, 0};
    std::istringstream in(listing.substr(at));
    std::string line;
    for (int k = 0; k < 4; ++k) std::getline(in, line);
    int tag = 0, segment = 0;
    double vr = 0, vi = 0, cr = 0, ci = 0, zr = 0, zi = 0;
    if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf %lf %lf", &tag, &segment, &vr, &vi, &cr, &ci, &zr,
                    &zi) != 8)
        return {0, 0};
    return {zr, zi};
}

TEST(LargeStructure, TenThousandSegmentsSolveAndAgreeWithCoarserSegmentation) {
    ScratchDir dir;
    std::complex<double> z[3];
    const int per_dipole[3] = {61, 81, 101};  // 6100, 8100 and 10100 segments
    for (int k = 0; k < 3; ++k) {
        const std::string deck = dir.file("grid.deck"), listing = dir.file("grid.txt");
        write_file(deck, dipole_grid(per_dipole[k]));
        ASSERT_EQ(qir2c::dbl::solver_run(deck.c_str(), listing.c_str(), 1), 0) << per_dipole[k];
        z[k] = feed_impedance(read_file(listing));
        ASSERT_GT(z[k].real(), 30) << per_dipole[k];
        ASSERT_LT(z[k].real(), 70) << per_dipole[k];
    }
    EXPECT_LT(std::abs(z[2] - z[1]), std::abs(z[1] - z[0]));
    EXPECT_LT(std::abs(z[2] - z[1]), 0.01 * std::abs(z[2]));
}

}  // namespace
