// The ground correction over a Sommerfeld ground: the attenuation function against an
// independent erfc series, the Norton field against the exact image of a perfect ground,
// the grid and ground-wave modes against each other where they meet, reciprocity and the
// symmetries of vertical and horizontal sources, and the bicubic interpolation's exactness
// on bicubic data. Compiled in both builds.
#include "solver/ground_interaction.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "solver/ground_grid_interpolation.hpp"
#include "solver/ground_wave.hpp"
#include "solver/math.hpp"
#include "solver/rom2.hpp"
#include "solver/shared/ground_grid_cache.hpp"
#include "solver/shared/solver_exit.hpp"
#include "solver/shared/sommerfeld_contour.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

using cl = std::complex<long double>;

std::string read_file(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f) != nullptr) text += buf;
    return text;
}

// F(z) = 1 - sqrt(pi) z exp(z^2) erfc(z) from the power series of erf in long double.
cl attenuation_reference(cl z) {
    const long double sqrt_pi = 1.772453850905516027298167483341145183L;
    cl term = z, sum = z;
    for (int n = 1; n < 200; ++n) {
        term *= -z * z / static_cast<long double>(n);
        sum += term / static_cast<long double>(2 * n + 1);
    }
    const cl erfc = 1.0L - 2.0L / sqrt_pi * sum;
    return 1.0L - sqrt_pi * z * std::exp(z * z) * erfc;
}

TEST(AttenuationFunction, MatchesTheErfcSeries) {
    struct Case {
        std::complex<double> z;  // z = j sqrt(p): the upper half-plane
        double tolerance;
    };
    // The series stops at a relative term of 1e-6 and loses digits to cancellation towards
    // |z| = 3; the six-term asymptotic series is good to some 1e-2 there.
    const Case cases[] = {
        {{0.1, 0.2}, 1e-6},
        {{1.0, 1.0}, 3e-6},
        {{-1.0, 0.5}, 1e-6},
        {{0.0, 2.0}, 1e-5},
        {{2.5, 1.5}, 2e-3},
        {{-2.0, 2.0}, 1e-4},
        {{0.0, 3.0}, 5e-5},  // |z| = 3 exactly still takes the
                             // series
        {{0.0, 3.001}, 2e-2},
        {{3.2, 0.5}, 2e-2},
        {{-3.0, 1.5}, 2e-2},
        {{0.3, 3.5}, 2e-2},  // asymptotic
    };
    for (const Case& c : cases) {
        const cl z(c.z.real(), c.z.imag());
        const cl want = attenuation_reference(z);
        const complex p = -complex(c.z.real(), c.z.imag()) * complex(c.z.real(), c.z.imag());
        const complex got = attenuation_function(p);
        const long double err = std::abs(cl(got.real(), got.imag()) - want) / std::abs(want);
        EXPECT_LT(static_cast<double>(err), c.tolerance) << "z = " << c.z;
    }
    EXPECT_EQ(attenuation_function(complex(0, 0)), complex(1, 0));
}

TEST(Rom2, IntegratesNineValuesAndStopsOnAnEmptyInterval) {
    // As in use: three values, and the same times sin(2 pi t) and cos(2 pi t). Accuracy is
    // judged on the first three; the others share their subdivision.
    const auto base = [](real t) {
        return std::array<complex, 3>{complex(dcos(3 * t), 0), complex(0, dexp(t)),
                                      complex(t * t, dsin(5 * t))};
    };
    const auto f = [&](real t) {
        const auto b = base(t);
        NineFields v;
        for (int i = 0; i < 3; ++i) {
            v[i] = b[i];
            v[3 + i] = dsin(kTwoPi * t) * b[i];
            v[6 + i] = dcos(kTwoPi * t) * b[i];
        }
        return v;
    };
    const NineFields got = rom2(-0.4, 0.7, 0, 1000, nullptr, f);
    // Reference: a composite Simpson rule on 20000 intervals.
    NineFields want{};
    const int n = 20000;
    const real h = real(1.1) / n;
    for (int k = 0; k <= n; ++k) {
        const real w = (k == 0 || k == n) ? 1 : (k % 2 == 1 ? 4 : 2);
        const NineFields v = f(real(-0.4) + k * h);
        for (int i = 0; i < 9; ++i) want[i] += v[i] * (w * h / 3);
    }
    for (int i = 0; i < 9; ++i) {
        const real tolerance = i < 3 ? real(1e-4) : real(1e-3);
        EXPECT_LT(cabs(got[i] - want[i]), tolerance * std::max(cabs(want[i]), real(0.1))) << i;
    }

    std::FILE* listing = std::tmpfile();
    int status = 0;
    try {
        rom2(0.5, 0.5, 0, 10, listing, f);
    } catch (const RunUnwind& end) {
        status = end.status;
    }
    EXPECT_EQ(status, -1);
    EXPECT_EQ(read_file(listing), "\n  ERROR - B LESS THAN A IN ROM2");
    std::fclose(listing);
}

TEST(Rom2, FewElementsLimitTheStepsAndWarn) {
    // A sharp peak needs many subintervals; a structure of one element allows one.
    const auto peak = [](real t) {
        NineFields v{};
        v[0] = real(1) / (t * t + real(1e-4));
        return v;
    };
    for (const int elements : {1, 4096}) {
        std::FILE* listing = std::tmpfile();
        const NineFields got = rom2(-1, 1, 0, elements, listing, peak);
        const std::string text = read_file(listing);
        std::fclose(listing);
        if (elements == 1) {
            EXPECT_NE(text.find("\n  ROM2 -- STEP SIZE LIMITED AT Z = "), std::string::npos);
        } else {
            EXPECT_EQ(text, "");
            const real want = real(2) * real(100) * datan(real(100));
            EXPECT_LT(cabs(got[0] - want), real(1e-4) * want);
        }
    }
}

// A bicubic polynomial of (R, theta), different in each grid, is reproduced exactly.
complex bicubic(int g, real r, real theta) {
    const complex a(1, 2), b(real(0.5), -1), c(0, real(0.3));
    return real(g) *
           (a + b * r * r * r + real(2) * r * theta * theta + c * r * r * theta * theta * theta - theta);
}

GroundGrid bicubic_grid() {
    GroundGrid grid{};
    for (int g = 1; g <= 3; ++g) {
        const GridShape& s = kGroundGridLayout.grids[g - 1];
        for (int k = 0; k < kGroundComponentCount; ++k)
            for (int it = 0; it < s.theta_count; ++it)
                for (int ir = 0; ir < s.r_count; ++ir) {
                    const complex v = real(k + 1) * bicubic(g, s.r_start + ir * s.r_step,
                                                            s.theta_start + it * s.theta_step);
                    grid.at(g, k, it, ir) = to_double(v);
                }
    }
    return grid;
}

TEST(GroundGridInterpolation, ReproducesBicubicDataInTheRightGrid) {
    const GroundGrid grid = bicubic_grid();
    struct Point {
        real r, theta;
        int grid;
    };
    std::vector<Point> points = {
        {0.2, 0.5, 1},           // R exactly 0.2 belongs to grid 1
        {0.5, 0.3490658504, 2},  // theta exactly 20 degrees (R > 0.2) belongs to grid 2
        {0.5, 0.35, 3},         {0.01, 0.05, 1},     {0.19, 1.55, 1}, {0.99, 0.34, 2}, {0.99, 1.5, 3},
        {0.21, 0.01, 2},        {0.6, 1.5707963, 3}, {0.95, 0.9, 3},  // near the pinned upper edges
    };
    // A sweep along R and theta exercises the reuse of blocks from one point to the next.
    for (int i = 0; i < 60; ++i)
        points.push_back({real(0.005) + i * real(0.0165), real(0.02) + i * real(0.025), 0});
    GridCursor swept;
    for (const Point& p : points) {
        const int g = p.grid != 0 ? p.grid : (p.r <= 0.2 ? 1 : (p.theta > 0.3490658504 ? 3 : 2));
        GridCursor fresh;
        for (GridCursor* cursor : {&fresh, &swept}) {
            const InterpolatedGround v =
                ground_grid_interpolate(grid, kGroundGridLayout, p.r, p.theta, *cursor);
            const complex want = bicubic(g, p.r, p.theta);
            const real tolerance = real(1e-8) * cabs(want);
            EXPECT_LT(cabs(v.v_rho - want), tolerance) << "R " << double(p.r) << " theta " << double(p.theta);
            EXPECT_LT(cabs(v.v_z - real(2) * want), 2 * tolerance);
            EXPECT_LT(cabs(v.h_rho - real(3) * want), 3 * tolerance);
            EXPECT_LT(cabs(v.h_phi - real(4) * want), 4 * tolerance);
        }
        EXPECT_EQ(fresh.grid, g);
    }
}

// Average ground at 14 MHz; its grids are computed once for the tests of this file.
std::shared_ptr<const GroundGrid> average_grid() {
    static const auto grid = ground_grid_get(13.0, 0.005, 14.0);
    return grid;
}

TEST(GroundGridInterpolation, FollowsTheComputedFieldsBetweenGridPoints) {
    const auto grid = average_grid();
    const auto constants = SommerfeldConstants::for_ground(grid->epscf);
    for (const auto& [r, theta] : std::vector<std::pair<double, double>>{
             {0.05, 0.3}, {0.13, 1.2}, {0.33, 0.12}, {0.71, 0.27}, {0.45, 0.8}, {0.87, 1.3}}) {
        const GroundPointFields f = grid_point_fields(constants, r * std::cos(theta), r * std::sin(theta));
        const std::complex<double> factor = std::complex<double>(0, -4.771341323852539) * r *
                                            std::exp(std::complex<double>(0, 6.28318530717958 * r));
        GridCursor cursor;
        const InterpolatedGround v = ground_grid_interpolate(*grid, kGroundGridLayout, r, theta, cursor);
        const double scale =
            std::max({std::abs(f.v_rho), std::abs(f.v_z), std::abs(f.h_rho), std::abs(f.h_phi)}) *
            std::abs(factor);
        EXPECT_LT(std::abs(to_double(v.v_rho) - f.v_rho * factor), 1e-2 * scale);
        EXPECT_LT(std::abs(to_double(v.v_z) - f.v_z * factor), 1e-2 * scale);
        EXPECT_LT(std::abs(to_double(v.h_rho) - f.h_rho * factor), 1e-2 * scale);
        EXPECT_LT(std::abs(to_double(v.h_phi) - f.h_phi * factor), 1e-2 * scale);
    }
}

SommerfeldGround ground_of(std::shared_ptr<const GroundGrid> grid, complex epsc) {
    SommerfeldGround g;
    g.grid = std::move(grid);
    g.gw_u = real(1) / csqrt(epsc);
    g.gw_u2 = g.gw_u * g.gw_u;
    g.frati = (epsc - real(1)) / (epsc + real(1));
    g.element_count = 64;
    return g;
}

SourceSegment segment(real x, real y, real z, real dx, real dy, real dz, real length = 0.02) {
    const real n = dsqrt(dx * dx + dy * dy + dz * dz);
    SourceSegment s;
    s.length = length;
    s.radius = 1e-4;
    s.x = x;
    s.y = y;
    s.z = z;
    s.dir_x = dx / n;
    s.dir_y = dy / n;
    s.dir_z = dz / n;
    return s;
}

complex along(const SourceSegment& s, const NineFields& e) {
    return s.dir_x * e[0] + s.dir_y * e[1] + s.dir_z * e[2];
}

// The half-space Green's function is reciprocal, and so is its correction: the field of
// short segment a along segment b equals that of b along a (both modes).
TEST(SommerfeldCorrection, IsReciprocal) {
    const SommerfeldGroundInteraction ground(ground_of(average_grid(), from_double(average_grid()->epscf)));
    struct Pair {
        const char* what;
        SourceSegment a, b;
    };
    const Pair pairs[] = {
        {"vertical and horizontal, near", segment(0, 0, 0.1, 0, 0, 1), segment(0.3, 0.1, 0.15, 1, 0, 0)},
        {"tilted, near", segment(0, 0, 0.05, 1, 1, 1), segment(0.2, -0.3, 0.25, -1, 2, 0.5)},
        {"horizontal, near", segment(0, 0, 0.02, 1, 0, 0), segment(0.1, 0.4, 0.03, 0.3, 1, 0)},
        {"vertical, ground wave", segment(0, 0, 0.1, 0, 0, 1), segment(1.5, 0.4, 0.2, 0, 0, 1)},
        {"tilted, ground wave", segment(0, 0, 0.05, 1, 0.2, 0.5), segment(-1.2, 2.0, 0.1, 0.4, -1, 0.2)},
    };
    const NineFields none{};
    for (const Pair& p : pairs) {
        const complex ab = along(p.b, ground.correction_at(p.a, p.b.x, p.b.y, p.b.z, p.b.radius, none));
        const complex ba = along(p.a, ground.correction_at(p.b, p.a.x, p.a.y, p.a.z, p.a.radius, none));
        EXPECT_LT(cabs(ab - ba), real(0.02) * cabs(ab)) << p.what;
    }
}

// Just beyond the switch at R^2 = 0.95 the grid mode (integrated along the segment) and the
// lumped ground wave describe the same correction; Norton's formulas are asymptotic in
// distance, so at one wavelength they agree to some 10 percent.
TEST(SommerfeldCorrection, GridAndGroundWaveModesMeet) {
    const SommerfeldGround g = ground_of(average_grid(), from_double(average_grid()->epscf));
    for (const auto& [src, obs] : std::vector<std::pair<SourceSegment, std::array<real, 3>>>{
             {segment(0, 0, 0.1, 0, 0, 1), {0.95, 0.1, 0.1}},
             {segment(0, 0, 0.05, 1, 0, 0), {0.6, 0.7, 0.1}},
             {segment(0, 0, 0.05, 1, 1, 0.3), {0.2, 0.9, 0.2}}}) {
        GroundPoint near, far;
        near.source = far.source = &src;
        for (GroundPoint* p : {&near, &far}) {
            p->horiz_len = dsqrt(src.dir_x * src.dir_x + src.dir_y * src.dir_y);
            p->horiz_x = p->horiz_len > 0 ? src.dir_x / p->horiz_len : 1;
            p->horiz_y = p->horiz_len > 0 ? src.dir_y / p->horiz_len : 0;
            p->obs_x = obs[0];
            p->obs_y = obs[1];
            p->obs_z = obs[2];
        }
        far.mode = GroundMode::ground_wave;
        const NineFields lumped = ground_field_at(g, 0, far);
        const NineFields integrated = rom2(-src.length / 2, src.length / 2, 0, 64, nullptr,
                                           [&](real t) { return ground_field_at(g, t, near); });
        real scale = 0, diff = 0;
        for (int i = 0; i < 3; ++i) {
            scale = std::max(scale, cabs(integrated[i]));
            diff = std::max(diff, cabs(integrated[i] - lumped[i]));
        }
        EXPECT_LT(diff, real(0.2) * scale);
    }
}

TEST(SommerfeldCorrection, NortonFieldOverAPerfectGroundIsTheExactImage) {
    // u -> 0 and frati = 1: Norton's reflected field is that of the exact image, which the
    // fill has subtracted already, so the ground-wave correction vanishes.
    const complex epsc(1e12, -1e12);
    SommerfeldGround g = ground_of(average_grid(), epsc);
    g.frati = 1;
    for (const SourceSegment& src :
         {segment(0, 0, 0.1, 0, 0, 1), segment(0, 0, 0.1, 1, 0.5, 0), segment(0, 0, 0.3, 1, 1, 1)}) {
        GroundPoint p;
        p.source = &src;
        p.mode = GroundMode::ground_wave;
        p.horiz_len = dsqrt(src.dir_x * src.dir_x + src.dir_y * src.dir_y);
        p.horiz_x = p.horiz_len > 0 ? src.dir_x / p.horiz_len : 1;
        p.horiz_y = p.horiz_len > 0 ? src.dir_y / p.horiz_len : 0;
        p.obs_x = 1.3;
        p.obs_y = 0.8;
        p.obs_z = 0.4;
        const NineFields e = ground_field_at(g, 0, p);
        const real r = dsqrt(1.3 * 1.3 + 0.8 * 0.8 + 0.5 * 0.5);
        const real scale = real(188.365) * src.length / r;  // size of the image's far field
        for (int i = 0; i < 3; ++i) EXPECT_LT(cabs(e[i]), real(1e-3) * scale) << i;
    }
}

// A vertical source sees the same ground all round: turning the observation point about
// the source's vertical turns the horizontal field with it, leaves no azimuthal part and
// keeps the vertical part. A horizontal source along x is mirrored in the plane y = 0.
TEST(SommerfeldCorrection, HasTheSymmetriesOfItsSource) {
    const SommerfeldGroundInteraction ground(ground_of(average_grid(), from_double(average_grid()->epscf)));
    const NineFields none{};  // observation wires of radius 0: the point is not displaced
    for (const real rho : {real(0.3), real(1.4)}) {  // grid mode and ground-wave mode
        SCOPED_TRACE(testing::Message() << "rho " << double(rho));
        const SourceSegment vertical = segment(0, 0, 0.1, 0, 0, 1);
        const NineFields ref = ground.correction_at(vertical, rho, 0, 0.15, 0, none);
        const real scale = std::max(cabs(ref[0]), cabs(ref[2]));
        for (const real phi : {real(0.7), real(2.0), real(-2.6)}) {
            const real c = dcos(phi), s = dsin(phi);
            const NineFields e = ground.correction_at(vertical, rho * c, rho * s, 0.15, 0, none);
            EXPECT_LT(cabs(c * e[0] + s * e[1] - ref[0]), 1e-6 * scale) << "radial, phi " << double(phi);
            EXPECT_LT(cabs(-s * e[0] + c * e[1]), 1e-6 * scale) << "azimuthal, phi " << double(phi);
            EXPECT_LT(cabs(e[2] - ref[2]), 1e-6 * scale) << "vertical, phi " << double(phi);
        }

        const SourceSegment horizontal = segment(0, 0, 0.1, 1, 0, 0);
        const NineFields up = ground.correction_at(horizontal, rho * 0.6, rho * 0.8, 0.2, 0, none);
        const NineFields down = ground.correction_at(horizontal, rho * 0.6, -rho * 0.8, 0.2, 0, none);
        const real hscale = std::max({cabs(up[0]), cabs(up[1]), cabs(up[2])});
        EXPECT_LT(cabs(up[0] - down[0]), 1e-6 * hscale);
        EXPECT_LT(cabs(up[1] + down[1]), 1e-6 * hscale);
        EXPECT_LT(cabs(up[2] - down[2]), 1e-6 * hscale);
    }
}

}  // namespace
}  // namespace qir2c::QIR2C_BUILD
