// Whole antennas through the solution routines: the half-wave dipole and the
// quarter-wave monopole over a perfect ground against the in-process solver, the
// matrix on scratch files against the matrix in core, and symmetric structures solved
// by sections against the same wires entered flat.
#include <gtest/gtest.h>

#include "listing_capture.hpp"
#include "qir42/data/common_blocks.hpp"
#include "scratch_directory.hpp"
#include "wire_structure.hpp"

namespace qir42 {
namespace {

using testing::RunSettings;
using testing::Wire;

double rel(complex a, complex b) { return std::abs(a - b) / std::abs(b); }

const std::vector<Wire> kDipole = {{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}};

TEST(FirstImpedance, DipoleAndMonopoleAgreeWithTheInProcessSolver) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    // examples/dipole.deck and examples/monopole.deck through qir2c: 84.830 + j48.056 and
    // 42.018 + j24.481 ohms.
    const complex dipole = testing::input_impedance(kDipole, RunSettings{});
    EXPECT_LT(rel(dipole, complex(84.830, 48.056)), 0.005) << dipole;
    RunSettings over_ground;
    over_ground.ground_type = 1;
    over_ground.feed_segment = 1;
    const complex monopole =
        testing::input_impedance({{1, 10, 0.0, 0.0, 0.0, 0.0, 0.0, 0.25, 0.001}}, over_ground);
    EXPECT_LT(rel(monopole, complex(42.018, 24.481)), 0.005) << monopole;
}

TEST(FirstImpedance, MatrixOnFileReproducesTheMatrixInCore) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    const complex in_core = testing::input_impedance(kDipole, RunSettings{});
    for (std::int64_t limit : {20 * 20, 21 * 5, 42}) {
        RunSettings on_file;
        on_file.limit = limit;
        const complex z = testing::input_impedance(kDipole, on_file);
        EXPECT_EQ(matpar.ICASE, 3);
        EXPECT_LT(rel(z, in_core), 1e-6) << limit;
    }
}

TEST(FirstImpedance, SymmetricArraysEqualTheSameWiresFlat) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    // Four vertical dipoles on a circle, each the 90-degree turn of the one before.
    std::vector<Wire> ring;
    for (int k = 0; k < 4; ++k) {
        const double a = k * 1.5707963267948966;
        const double x = 0.3 * std::cos(a), y = 0.3 * std::sin(a);
        ring.push_back({k + 1, 11, x, y, -0.25, x, y, 0.25, 0.001});
    }
    RunSettings flat;
    const complex z_flat = testing::input_impedance(ring, flat);
    RunSettings rotational;
    rotational.ipsym = -1;
    rotational.section_wires = 1;
    const complex z_rot = testing::input_impedance(ring, rotational);
    EXPECT_EQ(matpar.ICASE, 2);
    EXPECT_LT(rel(z_rot, z_flat), 1e-9) << z_rot << " " << z_flat;
    rotational.limit = 11 * 44 - 1;  // sections factored in core
    EXPECT_LT(rel(testing::input_impedance(ring, rotational), z_flat), 1e-9);
    EXPECT_EQ(matpar.ICASE, 4);
    rotational.limit = 100;  // sections in column blocks
    EXPECT_LT(rel(testing::input_impedance(ring, rotational), z_flat), 1e-9);
    EXPECT_EQ(matpar.ICASE, 5);
}

}  // namespace
}  // namespace qir42
