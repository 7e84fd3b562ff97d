// Magnetic fields of segments and patches, and the electric field of a patch: the
// closed forms of a segment's sine and cosine parts against the Biot-Savart integral,
// zero field on the axis and at a patch's own centre, the near-axis branch vanishing
// with rho, and the doubling of tangential H over a perfect ground.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "qir42/data/common_blocks.hpp"
#include "qir42/data/segment_field_blocks.hpp"
#include "qir42/kernels/patch_fields.hpp"
#include "qir42/kernels/segment_hfield.hpp"

namespace qir42 {
namespace {

const complex kJ(0.0, 1.0);
const complex kK(6.283185307179586, 0.0);

void free_space(int flag = 1, int type = 1) {
    conset();
    gnd = {};
    gnd.ground_flag = flag;
    gnd.ground_type = type;
    gnd.k_upper = gnd.k_ground = kK;
    gnd.eta_upper = gnd.eta_ground = 376.73;
}

// Azimuthal H of current I(z') on the axis: rho/(4 pi) int I (1 + jkR) e^-jkR / R^3.
complex biot_savart(const std::function<complex(double)>& current, double s, double rho, double zp) {
    const int pieces = 20000;
    const double h = s / 2.0, d = s / pieces;
    complex sum = 0.0;
    for (int i = 0; i < pieces; ++i) {
        for (double g : {-0.5773502691896258, 0.5773502691896258}) {
            const double z = -h + (i + 0.5 + 0.5 * g) * d;
            const double r = std::hypot(rho, zp - z);
            sum += current(z) * (1.0 + kJ * kK * r) * std::exp(-kJ * kK * r) / (r * r * r);
        }
    }
    return sum * (0.5 * d) * rho / (4.0 * 3.141592653589793);
}

TEST(MagneticFields, SegmentPartsAgreeWithBiotSavart) {
    struct Case {
        double s, rho, zp, tol;
    };
    // The last two lie on the axis line beyond an end: closed form, then the
    // first-order form in rho (rho / (|zp| - h) below 0.001).
    const Case cases[] = {
        {0.05, 0.02, 0.01, 1e-4}, {0.1, 0.3, -0.2, 1e-4}, {0.04, 0.001, 0.1, 1e-3}, {0.04, 2e-5, -0.1, 1e-3}};
    for (const Case& c : cases) {
        complex hk, hs, hc;
        hsflx(c.s, c.rho, c.zp, kK, kK, hk, hs, hc);
        const complex want_k = biot_savart([](double) { return complex(1.0); }, c.s, c.rho, c.zp);
        const complex want_s = biot_savart([](double z) { return std::sin(kK * z); }, c.s, c.rho, c.zp);
        const complex want_c = biot_savart([](double z) { return std::cos(kK * z) - 1.0; }, c.s, c.rho, c.zp);
        EXPECT_LT(std::abs(hk - want_k), c.tol * std::abs(want_k)) << c.rho;
        EXPECT_LT(std::abs(hs - want_s), c.tol * std::abs(want_s)) << c.rho;
        // The cosine part is the closed form less the integrated constant part: it
        // carries the quadrature's error of hk.
        EXPECT_LT(std::abs(hc - want_c), c.tol * std::abs(want_k)) << c.rho;
    }
    // On the axis line beyond an end the field vanishes linearly with rho.
    complex a[3], b[3];
    hsflx(0.04, 1e-6, 0.1, kK, kK, a[0], a[1], a[2]);
    hsflx(0.04, 2e-6, 0.1, kK, kK, b[0], b[1], b[2]);
    for (int i = 1; i < 3; ++i) EXPECT_LT(std::abs(b[i] - 2.0 * a[i]), 1e-6 * std::abs(b[i])) << i;
}

TEST(MagneticFields, ZeroOnTheAxisAndAtAPatchCentre) {
    free_space();
    dataj = {};
    dataj.kj = kK;
    dataj.s = 0.05;
    dataj.b = 0.001;
    dataj.zj = 0.3;
    dataj.salpj = 1.0;
    hsfld(0.0, 0.0, 0.31);
    for (const complex* p = &dataj.exk; p <= &dataj.ezc; ++p) EXPECT_EQ(*p, complex(0.0));
    datap = {};
    datap.area = 0.01;
    datap.zs = 0.2;
    datap.t1x = 1.0;
    datap.t2y = 1.0;
    datap.pass = 1;
    unere(0.0, 0.0, 0.2);
    hintg(0.0, 0.0, 0.2);
    for (const complex& v : datap.e) EXPECT_EQ(v, complex(0.0));
}

TEST(MagneticFields, PerfectGroundDoublesTangentialH) {
    for (bool vertical : {true, false}) {
        free_space(1, 1);
        dataj = {};
        dataj.kj = kK;
        dataj.s = 0.05;
        dataj.b = 0.001;
        dataj.zj = 0.2;
        (vertical ? dataj.salpj : dataj.cabj) = 1.0;
        hsfld(0.1, 0.07, 0.0);
        const std::vector<complex> free(&dataj.exk, &dataj.exk + 9);
        gnd.ground_flag = 2;
        hsfld(0.1, 0.07, 0.0);
        for (int p = 0; p < 3; ++p) {
            const complex* h = &dataj.exk + 3 * p;
            EXPECT_LT(std::abs(h[0] - 2.0 * free[3 * p]), 1e-9 * (std::abs(free[3 * p]) + 1e-12)) << vertical;
            EXPECT_LT(std::abs(h[1] - 2.0 * free[3 * p + 1]), 1e-9 * (std::abs(free[3 * p + 1]) + 1e-12))
                << vertical;
            EXPECT_LT(std::abs(h[2]), 1e-9 * (std::abs(free[3 * p]) + std::abs(free[3 * p + 1]) + 1e-12))
                << vertical;
        }
    }
}

TEST(MagneticFields, PatchOverPerfectGroundCancelsTangentialE) {
    free_space(2, 1);
    datap = {};
    datap.area = 0.01;
    datap.xs = 0.0;
    datap.zs = 0.15;
    datap.t1x = 1.0;
    datap.t2y = 1.0;
    datap.pass = 1;
    unere(0.2, 0.1, 0.0);
    const std::vector<complex> direct(datap.e, datap.e + 6);
    datap.pass = 2;
    unere(0.2, 0.1, 0.0);
    for (int t = 0; t < 2; ++t)
        for (int a = 0; a < 2; ++a)
            EXPECT_LT(std::abs(direct[3 * t + a] + datap.e[3 * t + a]), 1e-12 * std::abs(direct[3 * t]))
                << t << a;
}

}  // namespace
}  // namespace qir42
