// The GN2 Sommerfeld integrals against closed forms (a ground of free space) and a
// brute-force quadrature along a contour below the real axis (a lossy ground).
#include "qir42/ground/sommerfeld_integrals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "../solution/listing_capture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/current_element_fields.hpp"
#include "qir42/numerics/bessel.hpp"
#include "qir42/numerics/gauss_rules.hpp"

namespace qir42 {
namespace {

void set_ground(complex epsc) {
    const complex ck1 = 6.2831853071796 * std::sqrt(epsc);
    evlcom.ek1 = std::conj(ck1);
    evlcom.ek2 = complex(6.2831853071796, -0.0);
    evlcom.eeta = complex(0.0, static_cast<double>(188.37f));
}

double largest(const GroundField& e) {
    double m = 0;
    for (const complex& v : e) m = std::max(m, std::abs(v));
    return m;
}

// With free space below, the transmitted field is the field of the element itself.
TEST(Gn2Evlub, FreeSpaceGroundGivesTheDirectField) {
    set_ground(1.0);
    const complex k(6.2831853071796, 0.0);
    struct Case {
        double rho, zz, zp;
    };
    for (const Case c : {Case{0.3, 0.1, -0.05}, Case{0.05, 0.2, -0.1}, Case{1.5, 0.2, -0.3},
                         Case{0.5, 0.0, -0.02}, Case{0.2, 0.4, 0.0}, Case{3.0, 0.01, -0.01}}) {
        const GroundField e = evlub(c.rho, c.zz, c.zp, 0);
        const double r = std::hypot(c.rho, c.zz - c.zp);
        GroundField d = gfdir(c.rho, c.zz, c.zp, k, k);
        d[0] = -d[0];
        d[4] = -d[4];
        const double scale = largest(d);
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(std::abs(e[i] / r - d[i]), 1e-4 * scale)
                << "rho " << c.rho << " zz " << c.zz << " comp " << i;
    }
}

// An independent quadrature of the vertical element's two integrals, straight along a
// line below the real axis (conjugate convention: the branch points lie above it).
struct BruteForce {
    complex ezv_sum, erv_sum;
};
BruteForce brute_force(complex ek1, double rho, double zz, double zp) {
    const complex ek2(6.2831853071796, 0.0);
    const complex k1sq = ek1 * ek1, k2sq = ek2 * ek2;
    const double dip = 0.4;
    const double top = 40.0 / (zz - zp) + 20.0;
    auto integrand = [&](complex lam, complex dlam, complex& s1, complex& s2) {
        complex j0, j1;
        bessel(lam * rho, j0, j1);
        const complex g1 = std::sqrt(lam * lam - k1sq), g2 = std::sqrt(lam * lam - k2sq);
        const complex g = std::exp(zp * g1 - zz * g2) / (k1sq * g2 + k2sq * g1);
        const complex w = lam * dlam;
        s1 = -w * g2 * g * (-2.0 * lam * j1);
        s2 = w * lam * lam * g * 2.0 * j0;
    };
    BruteForce out{};
    const gausscoef_block& q = gausscoef();
    auto run = [&](complex a, complex b, int pieces) {
        for (int p = 0; p < pieces; ++p) {
            const complex pa = a + (b - a) * (double(p) / pieces),
                          pb = a + (b - a) * (double(p + 1) / pieces);
            for (int i = 1; i <= 16; ++i) {
                complex s1, s2;
                integrand(pa + (pb - pa) * q.x(i, 16), (pb - pa) * q.w(i, 16), s1, s2);
                out.erv_sum += s1;
                out.ezv_sum += s2;
            }
        }
    };
    run(0.0, complex(dip, -dip), 200);
    run(complex(dip, -dip), complex(top, -dip), 20000);
    return out;
}

TEST(Gn2Evlub, LossyGroundAgreesWithBruteForceQuadrature) {
    const complex epsc(10.0, -5.0);
    set_ground(epsc);
    struct Case {
        double rho, zz, zp;
    };
    // Bessel form (zz - zp >= rho/2) and Hankel form (paths P and Q) alike.
    for (const Case c : {Case{0.1, 0.2, -0.1}, Case{0.3, 0.2, -0.05}, Case{0.8, 0.1, -0.05},
                         Case{1.2, 0.15, -0.1}, Case{0.5, 0.05, -0.2}}) {
        const GroundField e = evlub(c.rho, c.zz, c.zp, 0);
        const BruteForce b = brute_force(evlcom.ek1, c.rho, c.zz, c.zp);
        const double r = std::hypot(c.rho, c.zz - c.zp);
        const complex erv = r * std::conj(evlcom.eeta * b.erv_sum);
        const complex ezv = r * std::conj(evlcom.eeta * b.ezv_sum);
        const double scale = std::max(std::abs(erv), std::abs(ezv));
        EXPECT_LT(std::abs(e[0] - erv), 1e-4 * scale) << "rho " << c.rho << " zz " << c.zz << " zp " << c.zp;
        EXPECT_LT(std::abs(e[1] - ezv), 1e-4 * scale) << "rho " << c.rho << " zz " << c.zz << " zp " << c.zp;
    }
}

TEST(Gn2Evlub, ContinuousAcrossTheBesselHankelSwitch) {
    set_ground(complex(13.0, -2.0));
    const double rho = 0.4, zp = -0.1;
    const GroundField at = evlub(rho, 0.1, zp, 0);            // zz - zp = rho/2: Bessel form
    const GroundField below = evlub(rho, 0.1 - 1e-9, zp, 0);  // Hankel form
    for (int i = 0; i < 5; ++i) EXPECT_LT(std::abs(at[i] - below[i]), 2e-4 * largest(at)) << i;
}

TEST(Gn2Evlub, QuasiStaticSubtractionEdgeCases) {
    set_ground(complex(4.0, -1.0));
    // At the source: exactly zero.
    const GroundField zero = evlub(0.0, 0.0, 0.0, 1);
    for (const complex& v : zero) EXPECT_EQ(v, complex(0.0));
    // Just inside and just outside R |k2| = 2 pi the subtraction moves from the integrand
    // to closed form; the result stays continuous.
    const double r_switch = static_cast<double>(6.2831853f) / 6.2831853071796;
    const double rho = 0.9 * r_switch;
    auto at = [&](double r) { return evlub(rho, std::sqrt(r * r - rho * rho) + (-0.0), 0.0, 1); };
    const GroundField in = at(r_switch * (1 - 1e-7)), out = at(r_switch * (1 + 1e-7));
    for (int i = 0; i < 5; ++i) EXPECT_LT(std::abs(in[i] - out[i]), 1e-3 * largest(in)) << i;
}

TEST(Gn2Evlub, WrongSideStopsWithItsLine) {
    set_ground(complex(4.0, -1.0));
    testing::ListingCapture listing;
    EXPECT_THROW(evlub(0.3, -0.1, -0.1, 0), stop_run);
    EXPECT_THROW(evlub(0.3, 0.1, 0.1, 0), stop_run);
    const auto lines = listing.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " EVLUB: ERROR - RHO, ZZ, ZP, IQAX = 3.00000E-01-1.00000E-01-1.00000E-01    0");
}

}  // namespace
}  // namespace qir42
