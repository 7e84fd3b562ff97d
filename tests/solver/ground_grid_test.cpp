// Sommerfeld ground grids: the two integration forms agree where both apply, the grids
// meet where their ranges touch, the values on the vertical axis have the symmetry of a
// source straight above its observation point, the ground's correction vanishes without
// contrast and falls like 1/|k1| towards the perfect ground, and the parallel computation
// is bit-identical to the serial one.
#include "solver/shared/ground_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "solver/shared/sommerfeld_contour.hpp"

namespace {

using cd = std::complex<double>;
using qir2c::GroundGrid;

struct Ground {
    const char* what;
    double epsr, sigma, mhz;
};

const Ground kAverage{"average ground", 13.0, 0.005, 14.0};
const Ground kPoor{"poor ground", 4.0, 0.001, 3.0};
const Ground kSea{"sea water", 80.0, 4.0, 10.0};
const Ground kLossless{"lossless dielectric", 5.0, 0.0, 10.0};

cd epscf_of(const Ground& g) { return qir2c::ground_epscf(g.epsr, g.sigma, g.mhz); }

double largest(const qir2c::GroundPointFields& f) {
    return std::max({std::abs(f.v_rho), std::abs(f.v_z), std::abs(f.h_rho), std::abs(f.h_phi)});
}

// Largest magnitude over every grid value except the R = 0 column (a quasi-static limit).
double largest_value(const GroundGrid& grid) {
    double m = 0.0;
    for (int g = 1; g <= 3; ++g) {
        const qir2c::GridShape& shape = qir2c::kGroundGridLayout.grids[g - 1];
        for (int k = 0; k < qir2c::kGroundComponentCount; ++k)
            for (int it = 0; it < shape.theta_count; ++it)
                for (int ir = g == 1 ? 1 : 0; ir < shape.r_count; ++ir)
                    m = std::max(m, std::abs(grid.at(g, k, it, ir)));
    }
    return m;
}

TEST(SommerfeldFields, BesselAndHankelFormsAgreeWhereBothApply) {
    struct Point {
        double rho, z;
    };
    const Point points[] = {{0.05, 0.2}, {0.1, 0.25}, {0.2, 0.45}, {0.4, 0.9}, {0.3, 0.5}, {0.15, 0.1}};
    for (const Ground& ground : {kAverage, kPoor, kSea, kLossless}) {
        const auto constants = qir2c::SommerfeldConstants::for_ground(epscf_of(ground));
        for (const Point& p : points) {
            SCOPED_TRACE(testing::Message() << ground.what << " at rho " << p.rho << ", z " << p.z);
            const auto bessel = qir2c::grid_point_fields(constants, p.rho, p.z, qir2c::ContourForm::bessel);
            const auto hankel = qir2c::grid_point_fields(constants, p.rho, p.z, qir2c::ContourForm::hankel);
            const double tolerance = 1e-4 * largest(bessel);
            EXPECT_LT(std::abs(bessel.v_rho - hankel.v_rho), tolerance);
            EXPECT_LT(std::abs(bessel.v_z - hankel.v_z), tolerance);
            EXPECT_LT(std::abs(bessel.h_rho - hankel.h_rho), tolerance);
            EXPECT_LT(std::abs(bessel.h_phi - hankel.h_phi), tolerance);
        }
    }
}

class GroundGridOf : public testing::TestWithParam<Ground> {};

// Grid 1 ends at R = 0.2 where grids 2 and 3 begin: the shared points are computed twice
// (with R and theta accumulated differently) and must agree.
TEST_P(GroundGridOf, GridsMeetAtTheirCommonEdge) {
    const GroundGrid grid = qir2c::compute_ground_grid(epscf_of(GetParam()));
    const double tolerance = 1e-4 * largest_value(grid);
    for (int k = 0; k < qir2c::kGroundComponentCount; ++k) {
        for (int it = 0; it < 10; ++it) {  // grid 1 at R = 0.2, theta = 10 it degrees
            const cd edge = grid.at(1, k, it, 10);
            if (it <= 2) {
                EXPECT_LT(std::abs(edge - grid.at(2, k, 2 * it, 0)), tolerance)
                    << "grid 2, theta " << 10 * it;
            }
            if (it >= 2) {
                EXPECT_LT(std::abs(edge - grid.at(3, k, it - 2, 0)), tolerance)
                    << "grid 3, theta " << 10 * it;
            }
        }
    }
}

// Straight above the source point the field of a vertical source has no horizontal part,
// and that of a horizontal source is one vector: h_phi = -h_rho.
TEST_P(GroundGridOf, ValuesOnTheVerticalAxisHaveAxialSymmetry) {
    const GroundGrid grid = qir2c::compute_ground_grid(epscf_of(GetParam()));
    const auto check = [&](int g, int it, int ir) {
        SCOPED_TRACE(testing::Message() << "grid " << g << ", R index " << ir);
        const cd v_rho = grid.at(g, qir2c::kVRho, it, ir), v_z = grid.at(g, qir2c::kVZ, it, ir);
        const cd h_rho = grid.at(g, qir2c::kHRho, it, ir), h_phi = grid.at(g, qir2c::kHPhi, it, ir);
        EXPECT_GT(std::abs(v_z), 0.0);
        EXPECT_LE(std::abs(v_rho), 1e-5 * std::abs(v_z));
        EXPECT_LE(std::abs(h_phi + h_rho), 1e-5 * std::abs(h_rho));
    };
    for (int ir = 0; ir < 11; ++ir) check(1, 9, ir);
    for (int ir = 0; ir < 9; ++ir) check(3, 7, ir);
}

INSTANTIATE_TEST_SUITE_P(Grounds, GroundGridOf, testing::Values(kAverage, kSea, kLossless),
                         [](const testing::TestParamInfo<Ground>& info) {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(GroundGrid, GroundWithoutContrastAddsNothing) {
    // Relative permittivity 1 and no conductivity: the "ground" is free space. Within 1e-12
    // of it the integrands cancel to rounding noise; the grids must still come out (zero).
    for (const cd epscf : {qir2c::ground_epscf(1.0, 0.0, 10.0), cd(1.0, -1e-12), cd(1.0 + 1e-12, 0.0)}) {
        const GroundGrid grid = qir2c::compute_ground_grid(epscf);
        EXPECT_LE(largest_value(grid), 1e-9) << epscf;
        EXPECT_LE(std::abs(grid.grid1[qir2c::kVZ][0][0]), 1e-9) << epscf;
    }
}

TEST(GroundGrid, VeryConductiveGroundApproachesThePerfectGround) {
    // Over a perfect conductor the image is exact and the correction vanishes; for a
    // conductive ground it falls like 1/|k1|, so 100 times the conductivity is 10 times less.
    const double average = largest_value(qir2c::compute_ground_grid(epscf_of(kAverage)));
    const double good = largest_value(qir2c::compute_ground_grid(qir2c::ground_epscf(10.0, 1e4, 10.0)));
    const double better = largest_value(qir2c::compute_ground_grid(qir2c::ground_epscf(10.0, 1e6, 10.0)));
    EXPECT_LT(better, 1e-3 * average);
    EXPECT_NEAR(good / better, 10.0, 0.5);
}

TEST(GroundGrid, ParallelComputationIsBitIdenticalToSerial) {
    for (const Ground& ground : {kAverage, kSea}) {
        const GroundGrid serial = qir2c::compute_ground_grid(epscf_of(ground), qir2c::GridExecution::serial);
        for (int repeat = 0; repeat < 3; ++repeat) {
            const GroundGrid parallel =
                qir2c::compute_ground_grid(epscf_of(ground), qir2c::GridExecution::parallel);
            EXPECT_EQ(std::memcmp(&serial, &parallel, sizeof(GroundGrid)), 0) << ground.what;
        }
    }
}

TEST(GroundGrid, ComplexPermittivityFromConductivity) {
    struct Case {
        double epsr, sigma, mhz;
        cd want;
    };
    const Case cases[] = {
        {13.0, 0.005, 14.0, {13.0, -(299.7925 / 14.0) * 0.005 * 59.96}},  // about 13 - 6.42j
        {13.0, -6.42, 14.0, {13.0, -6.42}},  // a negative conductivity is the imaginary part itself
        {5.0, 0.0, 10.0, {5.0, 0.0}},
    };
    for (const Case& c : cases) EXPECT_EQ(qir2c::ground_epscf(c.epsr, c.sigma, c.mhz), c.want) << c.sigma;
    EXPECT_NEAR(qir2c::ground_epscf(13.0, 0.005, 14.0).imag(), -6.42, 0.005);
}

}  // namespace
