// The half-space integrands and the evaluators' own ends: the roots on the real axis,
// the faster decay with the quasi-static part taken out, the vanishing jump at a branch
// point, the path helpers, and the conditions on which an evaluation stops the run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "../solution/listing_capture.hpp"
#include "gn3_ground.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/numerics/contour_quadrature.hpp"

namespace qir42 {
namespace {

using Ten = std::array<complex, 10>;

class Gn3Integrands : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::gn3_ground();
        sicoord = sicoord_block{};
        sicoord.sirho = 0.4;
        sicoord.sizz = sicoord.siaz = 0.3;
        sicoord.sizp = -0.2;
        sicoord.siap = 0.2;
        sicoord.sinc = 10;
        sicoord.sijac = 1;
        bctrcom.bc_state = 0;
    }
    // The contour integrand at one point of a plain piece.
    Ten at(complex lambda) {
        cntour.cstart = lambda;
        cntour.cend = lambda + 1.0;
        Ten f{};
        sehfuncs(0.0, f.data());
        return f;
    }
};

// On the real axis over lossless media the roots are real above the wave number and
// positive imaginary below it: the path factor is a pure decay above k, a pure phase
// below it.
TEST_F(Gn3Integrands, RealAxisRootsOfLosslessMedia) {
    testing::gn3_media(complex(4.0, 0.0));
    setgndeh();
    sicoord.siap = 0.0;
    sicoord.siaz = 1.0;
    sicoord.siqs = 0;
    sicoord.sirho = 1e-9;  // J0 = 1: component 2 is the bare path factor times lambda/(g1+g2)
    for (double lambda : {1.0, 3.0, 12.0, 20.0}) {
        Ten f{};
        sehfuncra(1, lambda, f.data());
        const double k1 = gndceh.k1.real(), k2 = gndceh.k2.real();
        const complex g1 = lambda > k1 ? complex(std::sqrt(lambda * lambda - k1 * k1), 0.0)
                                       : complex(0.0, std::sqrt(k1 * k1 - lambda * lambda));
        const complex g2 = lambda > k2 ? complex(std::sqrt(lambda * lambda - k2 * k2), 0.0)
                                       : complex(0.0, std::sqrt(k2 * k2 - lambda * lambda));
        const complex expected = 2.0 * std::exp(-g1) * lambda / (g1 + g2);
        EXPECT_NEAR(std::abs(f[1] - expected), 0.0, 1e-12 * std::abs(expected)) << lambda;
        EXPECT_EQ(std::abs(std::exp(-g1)) == 1.0, lambda < k1) << lambda;
    }
}

// With the quasi-static part taken out every component falls off faster along the real
// axis than the whole integrand (both points on the interface, where nothing else
// makes it decay).
TEST_F(Gn3Integrands, QuasiStaticSubtractionSpeedsTheDecay) {
    sicoord.siaz = sicoord.siap = 0.0;
    sicoord.sirho = 1e-9;
    const double far = 2000.0;
    Ten whole{}, rest{};
    sicoord.siqs = 0;
    sehfuncra(0, far, whole.data());
    sicoord.siqs = 1;
    sehfuncra(0, far, rest.data());
    for (int k : {0, 1, 2, 3, 6, 9}) EXPECT_LT(std::abs(rest[k]), 1e-3 * std::abs(whole[k])) << k + 1;
}

// On the branch point itself the two sheets of the cut coincide: the jump is zero.
TEST_F(Gn3Integrands, JumpVanishesAtItsBranchPoint) {
    sicoord.sikrn = 1;
    for (int cut : {1, 2}) {
        sicoord.sibc = cut;
        const Ten f = at(cut == 1 ? gndceh.k1 : gndceh.k2);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(std::abs(f[k]), 0.0) << "cut " << cut << " component " << k + 1;
        const Ten g = at((cut == 1 ? gndceh.k1 : gndceh.k2) + complex(0.0, -0.5));
        EXPECT_GT(std::abs(g[1]), 0.0);
    }
}

// The descent direction of an integrand that does not change over the step cannot be
// found; one that falls has a unit direction of descent.
void flat(double, complex* f) {
    for (int k = 0; k < 10; ++k) f[k] = 1.0;
}
void bowl(double t, complex* f) {
    const complex z = cntour.cstart + t * (cntour.cend - cntour.cstart);
    for (int k = 0; k < 10; ++k) f[k] = std::exp(-z * std::conj(z));
}
TEST(Gn3PathHelpers, SteepestDescentDirection) {
    complex grad(9.0, 9.0);
    int ifail = -1;
    sifgrad(flat, complex(1.0, 2.0), 0.1, grad, ifail);
    EXPECT_EQ(ifail, 1);
    EXPECT_EQ(sicoord.sijac, 1);
    sifgrad(bowl, complex(0.5, 0.5), 1e-4, grad, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_NEAR(std::abs(grad), 1.0, 1e-12);
    EXPECT_NEAR(std::arg(grad), std::arg(complex(1.0, 1.0)), 1e-3);
}

// A ray along which component 2 falls as 10^-x: the point where it reaches the target,
// also when the ray first has to be doubled.
void decade(double t, complex* f) {
    const complex z = cntour.cstart + t * (cntour.cend - cntour.cstart);
    for (int k = 0; k < 10; ++k) f[k] = std::pow(10.0, -z.real());
}
TEST(Gn3PathHelpers, PointWhereTheIntegrandFallsToTheTarget) {
    for (const double end : {8.0, 1.5}) {  // 1.5: the target lies beyond two doublings
        complex z;
        sifsolve(decade, 1e-5, 0.0, complex(end, 0.0), z);
        EXPECT_NEAR(z.real(), 5.0, 0.1) << end;
        EXPECT_EQ(sicoord.sijac, 1);
    }
}

// The evaluators' stops: each with its own line on the standard output.
TEST_F(Gn3Integrands, StopsWithTheirMessages) {
    const struct {
        const char* line;
        std::function<void()> call;
    } cases[] = {
        {"ERROR in SEHEVALH: rho,zz,zp=",
         [] {
             sicoord.sirho = 0.0;
             Ten f{};
             sehevalh(f.data());
         }},
        {"SIFUNCA: Error - cannot do BC integral with QS extraction",
         [this] {
             sicoord.siqs = 1;
             bctrcom.bc_state = 1;
             (void)at(gndceh.k1 + 0.5);
         }},
        {"SEHFUNCRA: Error - cannot do BC integral with QS extraction",
         [] {
             sicoord.siqs = 1;
             bctrcom.bc_state = 1;
             Ten f{};
             sehfuncra(0, 3.0, f.data());
         }},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        EXPECT_THROW(c.call(), stop_run) << c.line;
        units().output(unit_numbers::standard_output).flush();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find(c.line), 0u) << out;
        bctrcom.bc_state = 0;
        sicoord.siqs = 0;
    }
}

// Far from the source and deep enough that the ground path has decayed beyond e^-30,
// the second cut contributes exactly nothing.
TEST_F(Gn3Integrands, SecondCutOfADeepFarPointIsZero) {
    sicoord.sirho = 6.0;
    sicoord.sizp = -0.5;
    sicoord.siap = 0.5;
    ASSERT_LT(std::hypot(6.0, 0.5) * evlceh.k_high.imag(), -30.0);
    Ten f;
    f.fill(complex(3.0, 3.0));
    sehevalbc2(f.data());
    for (const complex& v : f) EXPECT_EQ(v, complex(0.0));
}

}  // namespace
}  // namespace qir42
