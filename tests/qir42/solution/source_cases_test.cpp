// Plane waves, current elements and the EX type 5 source: a dipole's received current
// equals its transmitting far field (plane wave) and near field (current element) by
// reciprocity; the polarisation, direction and ground cases of the plane wave; the
// element's field against the closed form; and the EX type 5 right-hand side as minus
// the known current's contribution to the filled equations, loads and sheaths included.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "listing_capture.hpp"
#include "loaded_structure.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/fields/far_field.hpp"
#include "qir42/fields/near_fields.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/element_sources.hpp"
#include "qir42/solution/excitation.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/matrix_fill.hpp"
#include "qir42/solution/network_solution.hpp"
#include "qir42/solution/plane_wave.hpp"
#include "scratch_directory.hpp"

namespace qir42 {
namespace {

using testing::RunSettings;
using testing::Wire;

const complex kJ(0.0, 1.0);
const double kDeg = 0.017453292519943;
const std::vector<Wire> kDipole = {{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}};

void clear(array1<complex>& rhs) {
    for (int i = 1; i <= cmarray.neqmat; ++i) rhs(i) = 0.0;
}

// Solves the factored structure for the right-hand side in cur and returns the feed current.
complex solve_current(int feed) {
    solgf(crnt_mod.cur.data());
    cabc(crnt_mod.cur);
    return crnt_mod.cur(feed);
}

class FactoredDipole : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::build_structure(kDipole, false);
        testing::set_loads({});
        testing::set_sheaths({});
        source_mod.nsorc = 0;
        testing::fill_and_factor(RunSettings{});
    }
    // Transmits with 1 V at the feed: the currents stay in crnt_mod.
    void transmit() {
        clear(crnt_mod.cur);
        sorvt1(11, 1.0, crnt_mod.cur);
        solve_current(11);
    }
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
};

TEST_F(FactoredDipole, ReceivedCurrentOfAPlaneWaveIsTheTransmittedFarField) {
    for (const double th : {30.0, 60.0, 90.0}) {
        clear(crnt_mod.cur);
        sorpwa(th * kDeg, 30.0 * kDeg, 0.0, 1.0, 0.0, crnt_mod.cur);
        const complex received = solve_current(11);
        transmit();
        complex eth, eph;
        ffld(FarFieldSources(), th * kDeg, 30.0 * kDeg, eth, eph);
        const complex expected = eth * 4.0 * M_PI * kJ / (gnd.k_upper * gnd.eta_upper);
        EXPECT_LT(std::abs(received - expected) / std::abs(expected), 0.01)
            << th << " " << received << expected;
    }
}

TEST_F(FactoredDipole, ReceivedCurrentOfACurrentElementIsTheTransmittedNearField) {
    const double p[3] = {0.3, 0.2, 0.1};
    const double alpha = 50.0 * kDeg, beta = 20.0 * kDeg, ds = 1e-3;
    clear(crnt_mod.cur);
    sorhtz(p[0], p[1], p[2], alpha, beta, ds, crnt_mod.cur);
    const complex received = solve_current(11);
    transmit();
    complex e[3];
    nefld(p[0], p[1], p[2], e[0], e[1], e[2]);
    const double u[3] = {std::cos(alpha) * std::cos(beta), std::cos(alpha) * std::sin(beta), std::sin(alpha)};
    const complex expected = ds * (u[0] * e[0] + u[1] * e[1] + u[2] * e[2]);
    EXPECT_LT(std::abs(received - expected) / std::abs(expected), 0.02) << received << " " << expected;
}

// The EX card's table keeps angles in degrees; etmns dispatches each entry by its type.
TEST_F(FactoredDipole, TheSourceTableDrivesPlaneWavesAndCurrentElementsThroughEtmns) {
    alloc_source_dat(2);
    source_mod.nsorc = 1;
    source_mod.isortp(1) = 2;  // plane wave: theta, phi, eta, amplitude, axial ratio
    source_mod.psor1(1) = 60.0;
    source_mod.psor2(1) = 30.0;
    source_mod.psor3(1) = 0.0;
    source_mod.psor4(1) = 1.0;
    source_mod.psor5(1) = 0.0;
    etmns(crnt_mod.cur);
    const complex received = solve_current(11);
    transmit();
    complex eth, eph;
    ffld(FarFieldSources(), 60.0 * kDeg, 30.0 * kDeg, eth, eph);
    const complex expected = eth * 4.0 * M_PI * kJ / (gnd.k_upper * gnd.eta_upper);
    EXPECT_LT(std::abs(received - expected) / std::abs(expected), 0.01) << received << expected;

    source_mod.isortp(1) = 3;  // current element: x, y, z, alpha, beta, moment
    const double at[6] = {0.3, 0.2, 0.1, 50.0, 20.0, 1e-3};
    for (int k = 0; k < 6; ++k) {
        double& word = k == 0 ? source_mod.psor1(1)
                     : k == 1 ? source_mod.psor2(1)
                     : k == 2 ? source_mod.psor3(1)
                     : k == 3 ? source_mod.psor4(1)
                     : k == 4 ? source_mod.psor5(1)
                              : source_mod.psor6(1);
        word = at[k];
    }
    etmns(crnt_mod.cur);
    const complex fromTable = solve_current(11);
    clear(crnt_mod.cur);
    sorhtz(0.3, 0.2, 0.1, 50.0 * kDeg, 20.0 * kDeg, 1e-3, crnt_mod.cur);
    EXPECT_LT(std::abs(fromTable - solve_current(11)), 1e-9 * std::abs(fromTable));
    source_mod.nsorc = 0;
}

TEST_F(FactoredDipole, ExTypeFiveRightHandSideUndoesTheKnownCurrent) {
    // Loads and sheaths on the source's basis segments, so that every term takes part.
    testing::build_structure(kDipole, false);
    testing::set_loads({{4, 0, 10, 12, 30.0, 20.0, 0.0}});
    testing::set_sheaths({{0, 9, 13, 3.0, 1e-4, 0.002}});
    testing::fill_and_factor(RunSettings{});
    const int n = model_data.n, feed = 11;
    const complex volt(1.0, 0.5);
    array1<complex> rhs;
    rhs.allocate(n);
    clear(rhs);
    sorvqd(feed, volt, rhs);
    // The same basis function, entry by entry through the fill kernel.
    auto& md = model_data;
    const int keep = md.icon1(feed);
    md.icon1(feed) = 0;
    tbf(feed, 0);
    md.icon1(feed) = keep;
    const complex curd = sorvqd_amplitude(feed, volt);
    std::vector<int> segs;
    std::vector<complex> ax, bx, cx;
    for (int l = 1; l <= segj_mod.jsno; ++l) {
        segs.push_back(segj_mod.jco(l));
        ax.push_back(segj_mod.ax(l)), bx.push_back(segj_mod.bx(l)), cx.push_back(segj_mod.cx(l));
    }
    std::vector<complex> contribution(n, 0.0);
    for (std::size_t e = 0; e < segs.size(); ++e) {
        segj_mod.jsno = 1;
        segj_mod.jco(1) = 1;
        segj_mod.ax(1) = ax[e], segj_mod.bx(1) = bx[e], segj_mod.cx(1) = cx[e];
        cmww(segs[e], 1, n, {contribution.data(), 1, contribution.data(), 1, 1});
    }
    for (int i = 1; i <= n; ++i) {
        const complex expected = -gnd.k_upper * curd * contribution[i - 1];
        EXPECT_LT(std::abs(rhs(i) - expected), 1e-9 * std::abs(expected) + 1e-12) << i;
    }
    zload_sheath.nload = zload_sheath.nins = 0;
}

TEST(PlaneWave, ReciprocityHoldsThroughADielectricGround) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    // A tilted dipole above a lossless ground: a wave arriving from inside the ground
    // and the field the dipole sends into it.
    testing::build_structure({{1, 21, -0.1, 0.0, 0.3, 0.1, 0.0, 0.75, 0.001}}, true);
    testing::set_loads({});
    testing::set_sheaths({});
    source_mod.nsorc = 0;
    RunSettings run;
    run.ground_type = 0;
    run.epsr = 4.0;
    run.sigma = 0.0;
    testing::fill_and_factor(run);
    for (const double th : {60.0, 140.0}) {
        for (const double eta : {0.0, 90.0}) {
            for (int i = 1; i <= cmarray.neqmat; ++i) crnt_mod.cur(i) = 0.0;
            sorpwa(th * kDeg, 20.0 * kDeg, eta * kDeg, 1.0, 0.0, crnt_mod.cur);
            const complex received = solve_current(11);
            for (int i = 1; i <= cmarray.neqmat; ++i) crnt_mod.cur(i) = 0.0;
            sorvt1(11, 1.0, crnt_mod.cur);
            solve_current(11);
            complex eth, eph;
            ffld(FarFieldSources(), th * kDeg, 20.0 * kDeg, eth, eph);
            const complex e = eta == 0.0 ? eth : eph;
            const complex expected = e * 4.0 * M_PI * kJ / (gnd.k_upper * gnd.eta_upper);
            EXPECT_LT(std::abs(received - expected) / std::abs(expected), 0.02)
                << th << " " << eta << " " << received << " " << expected;
        }
    }
}

TEST(PlaneWave, PolarisationAndDirectionCases) {
    testing::ListingCapture listing;
    // x-, y- and z-directed segments at the origin in free space.
    testing::build_structure({{1, 1, -0.01, 0, 0, 0.01, 0, 0, 1e-4},
                              {2, 1, 0, -0.01, 0, 0, 0.01, 0, 1e-4},
                              {3, 1, 0, 0, -0.01, 0, 0, 0.01, 1e-4}},
                             false);
    for (int i = 1; i <= 3; ++i) model_data.x(i) = model_data.y(i) = model_data.z(i) = 0.0;
    RunSettings run;
    testing::prepare_environment(run);
    cmarray.neqmat = 3;
    array1<complex> rhs;
    rhs.allocate(3);
    struct Case {
        double theta, phi, eta, ratio;
        complex ex, ey, ez;  // the incident field at the origin
    } cases[] = {
        {0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0},  // from +z, nothing along z
        {0.0, 0.0, 90.0, 0.0, 0.0, 1.0, 0.0},    {0.0, 0.0, 0.0, 1.0, 1.0, kJ, 0.0},  // right-hand circular
        {0.0, 0.0, 0.0, -1.0, 1.0, -kJ, 0.0},                                         // left-hand circular
        {90.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1.0},    // from +x, theta-polarised
        {90.0, 90.0, 90.0, 0.0, -1.0, 0.0, 0.0},  // from +y, phi-polarised
    };
    for (const Case& c : cases) {
        clear(rhs);
        sorpwa(c.theta * kDeg, c.phi * kDeg, c.eta * kDeg, 2.0, c.ratio, rhs);
        EXPECT_LT(std::abs(rhs(1) + 2.0 * c.ex), 1e-9) << c.theta << " " << c.eta << " " << c.ratio;
        EXPECT_LT(std::abs(rhs(2) + 2.0 * c.ey), 1e-9) << c.theta << " " << c.eta << " " << c.ratio;
        EXPECT_LT(std::abs(rhs(3) + 2.0 * c.ez), 1e-9) << c.theta << " " << c.eta << " " << c.ratio;
    }
}

TEST(PlaneWave, GroundReflectsOrWithholdsTheWave) {
    testing::ListingCapture listing;
    const double h = 0.3;
    testing::build_structure({{1, 1, -0.01, 0, h, 0.01, 0, h, 1e-4}}, true);
    model_data.x(1) = 0.0;
    cmarray.neqmat = 1;
    array1<complex> rhs;
    rhs.allocate(1);
    RunSettings run;
    run.ground_type = 1;
    testing::prepare_frequency(run);
    const complex k = gnd.k_upper;
    // From +z, x-polarised, over a perfect ground: direct minus the mirrored wave.
    clear(rhs);
    sorpwa(0.0, 0.0, 0.0, 1.0, 0.0, rhs);
    EXPECT_LT(std::abs(rhs(1) + (std::exp(kJ * k * h) - std::exp(-kJ * k * h))), 1e-9);
    // From below a perfect ground: nothing.
    clear(rhs);
    sorpwa(150.0 * kDeg, 0.0, 0.0, 1.0, 0.0, rhs);
    EXPECT_EQ(rhs(1), complex(0.0));
    // Incidence exactly along the horizon (cos theta = 0) counts as from above.
    clear(rhs);
    sorpwa(90.0 * kDeg, 90.0 * kDeg, 90.0 * kDeg, 1.0, 0.0, rhs);
    EXPECT_GT(std::abs(rhs(1)), 0.0);
}

TEST(PlaneWave, TangentialFieldIsContinuousThroughAFiniteGround) {
    testing::ListingCapture listing;
    // Horizontal segments just above and just below a lossless dielectric ground.
    const double e = 1e-9;
    testing::build_structure({{1, 1, -0.01, 0, e, 0.01, 0, e, 1e-4},
                              {2, 1, -0.01, 0, -e, 0.01, 0, -e, 1e-4},
                              {3, 1, 0, -0.01, e, 0, 0.01, e, 1e-4},
                              {4, 1, 0, -0.01, -e, 0, 0.01, -e, 1e-4}},
                             false);
    for (int i = 1; i <= 4; ++i) model_data.x(i) = model_data.y(i) = 0.0;
    RunSettings run;
    run.ground_type = 0;
    run.epsr = 4.0;
    run.sigma = 0.0;
    testing::prepare_frequency(run);
    cmarray.neqmat = 4;
    array1<complex> rhs;
    rhs.allocate(4);
    for (const double eta : {0.0, 90.0, 35.0}) {
        clear(rhs);
        sorpwa(40.0 * kDeg, 25.0 * kDeg, eta * kDeg, 1.0, 0.3, rhs);
        EXPECT_GT(std::abs(rhs(1)) + std::abs(rhs(3)), 0.1) << eta;
        EXPECT_LT(std::abs(rhs(1) - rhs(2)), 1e-6) << eta << " " << rhs(1) << " " << rhs(2);
        EXPECT_LT(std::abs(rhs(3) - rhs(4)), 1e-6) << eta << " " << rhs(3) << " " << rhs(4);
    }
}

TEST(CurrentElement, FieldOnASegmentIsTheClosedFormAndSkipsItsOwnCentre) {
    testing::ListingCapture listing;
    testing::build_structure(
        {{1, 1, 0.4, 0.3, -0.01, 0.4, 0.3, 0.01, 1e-4}, {2, 1, -0.01, 0, 0, 0.01, 0, 0, 1e-4}}, false);
    model_data.z(1) = 0.0, model_data.x(2) = 0.0;
    RunSettings run;
    testing::prepare_frequency(run);
    cmarray.neqmat = 2;
    array1<complex> rhs;
    rhs.allocate(2);
    clear(rhs);
    const double ds = 0.01;
    sorhtz(0.0, 0.0, 0.0, 0.0, 0.0, ds, rhs);  // x-directed element at segment 2's centre
    EXPECT_EQ(rhs(2), complex(0.0));
    // Segment 1 at (0.4, 0.3, 0), z-directed: E of an x-directed dipole has no z part in the plane z = 0.
    EXPECT_LT(std::abs(rhs(1)), 1e-12);
    // Tilt the element up 30 degrees: E_z at the segment from the closed form.
    clear(rhs);
    const double a = 30.0 * kDeg;
    sorhtz(0.0, 0.0, 0.0, a, 0.0, ds, rhs);
    const complex k = gnd.k_upper, eta = gnd.eta_upper;
    const double r = 0.5, rh[3] = {0.8, 0.6, 0.0}, u[3] = {std::cos(a), 0.0, std::sin(a)};
    const double c = u[0] * rh[0] + u[1] * rh[1] + u[2] * rh[2];
    const complex g = std::exp(-kJ * k * r);
    const complex er = eta * ds / (2.0 * M_PI) * g * (1.0 / (r * r) - kJ / (k * r * r * r)) * c;
    const complex et_over_s =
        eta * ds / (4.0 * M_PI) * g * (kJ * k / r + 1.0 / (r * r) - kJ / (k * r * r * r));
    // E = er r-hat + E_theta theta-hat with E_theta theta-hat = -(E_theta / sin) (u - c r-hat).
    const complex ez = er * rh[2] - et_over_s * (u[2] - c * rh[2]);
    EXPECT_LT(std::abs(rhs(1) + ez), 1e-9 * std::abs(ez));
}

}  // namespace
}  // namespace qir42
