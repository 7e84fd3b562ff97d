// Thin-wire kernel: every method against the defining integrals taken numerically,
// continuity at the method switches, the insulated-wire integrals against the closed
// forms as kj tends to k, the field of a short segment with its end charges against a
// Hertzian dipole's, and the end terms (caps, point charges, loaded caps, radial rules).
#include "qir42/kernels/wire_kernel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qir42 {
namespace {

const complex J(0.0, 1.0);
const double kTwoPi = 6.283185307179586;
const complex kEta(376.73, 0.0);

// Composite 5-point Gauss-Legendre over `pieces` equal intervals.
complex integrate(const std::function<complex(double)>& f, double a, double b, int pieces) {
    static const double x[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                0.9061798459386640};
    static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                0.2369268850561891, 0.2369268850561891};
    const double d = (b - a) / pieces;
    complex s = 0.0;
    for (int p = 0; p < pieces; ++p) {
        const double mid = a + (p + 0.5) * d;
        for (int i = 0; i < 5; ++i) s += w[i] * f(mid + 0.5 * d * x[i]);
    }
    return s * (0.5 * d);
}

// The defining integrals of the five fields for kj = k.
WireFields reference_fields(double s, double zp, double rhoa, complex k, complex eta) {
    const double h = s / 2.0;
    const complex c = J * eta / (4.0 * 3.141592653589793);
    auto r_of = [&](double zz) { return std::sqrt(rhoa * rhoa + (zp - zz) * (zp - zz)); };
    auto g = [&](double zz) { return std::exp(-J * k * r_of(zz)) / r_of(zz); };
    // Chain rule: dG/dr = -(1 + jkr) e^(-jkr) / r^2, times dr/drho_a = rhoa / r.
    auto rho_f1 = [&](double zz) {  // d/drho_a of G
        const double r = r_of(zz);
        return -rhoa * (1.0 + J * k * r) * std::exp(-J * k * r) / (r * r * r);
    };
    // For the longest segment, 0.1, an interval is 2.5e-6 wide, which resolves the 1/r^3 peak of
    // the radial integrand even at the smallest radii used.
    const int pieces = 40000;
    const complex ig = integrate(g, -h, h, pieces);
    const complex icos = integrate([&](double zz) { return std::cos(k * zz) * rho_f1(zz); }, -h, h, pieces);
    const complex isin = integrate([&](double zz) { return std::sin(k * zz) * rho_f1(zz); }, -h, h, pieces);
    // Zero-initialised because erk is not computed here: without end charges the constant current
    // has no radial field.
    WireFields f{};
    f.ezk = -c * k * ig;
    f.ezs = c * std::cos(k * h) * (g(h) - g(-h));
    // This is the field of cos(kz) - 1, the cosine part minus ezk. On a short segment the two
    // terms nearly cancel, k * 2h * G against 2 sin(kh) * G, which is why comparisons of ezc are
    // given wider tolerances.
    f.ezc = c * k * ig - c * std::sin(k * h) * (g(h) + g(-h));
    f.ers = -c * icos;
    f.erc = c * isin;
    return f;
}

// Error relative to b, the reference; the floor avoids 0/0 when both values vanish.
double rel(complex a, complex b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

TEST(WireKernel, MethodsAgreeWithTheDefiningIntegrals) {
    struct Case {
        const char* name;
        // The methods share one signature, so the table can call each directly, whatever range a
        // caller would choose it for.
        WireFields (*method)(double, double, double, complex, complex);
        double wavelength, s, zp, rhoa;
        double tol_k, tol_s, tol_c, tol_rs, tol_rc;
    };
    const Case cases[] = {
        {"far", eksclr, 1.0, 0.05, 0.3, 0.2, 1e-4, 1e-4, 2e-2, 1e-4, 2e-2},
        {"far, low frequency", eksclr, 1000.0, 0.05, 0.3, 0.2, 1e-5, 1e-2, 2e-2, 1e-2, 2e-2},
        {"intermediate", ekscex, 1.0, 0.1, 0.02, 0.01, 1e-3, 1e-9, 1e-3, 1e-7, 1e-7},
        {"intermediate self term", ekscex, 1.0, 0.05, 0.0, 0.001, 1e-4, 1e-9, 1e-3, 1e-7, 1e-7},
        {"intermediate near axis beyond end", ekscex, 1.0, 0.05, 0.08, 1e-4, 1e-3, 1e-9, 1e-3, 1e-4, 1e-4},
        {"very close self term", eksmr, 100.0, 0.1, 0.0, 0.001, 1e-8, 1e-8, 1e-6, 1e-8, 1e-6},
        {"very close off centre", eksmr, 100.0, 0.1, 0.03, 0.004, 1e-8, 1e-8, 1e-6, 1e-8, 1e-6},
        {"very close near axis beyond end", eksmr, 100.0, 0.1, 0.07, 1e-5, 1e-8, 1e-8, 1e-6, 1e-3, 1e-3},
    };
    for (const Case& c : cases) {
        const complex k = kTwoPi / c.wavelength;
        const WireFields got = c.method(c.s, c.zp, c.rhoa, k, kEta);
        const WireFields want = reference_fields(c.s, c.zp, c.rhoa, k, kEta);
        EXPECT_LT(rel(got.ezk, want.ezk), c.tol_k) << c.name;
        EXPECT_LT(rel(got.ezs, want.ezs), c.tol_s) << c.name;
        EXPECT_LT(rel(got.ezc, want.ezc), c.tol_c) << c.name;
        // At zp = 0 the distance is even in the source coordinate and the sine is odd, so the
        // reference erc cancels to rounding and a relative error would say nothing.
        if (c.zp != 0.0) {
            EXPECT_LT(rel(got.ers, want.ers), c.tol_rs) << c.name;
            EXPECT_LT(rel(got.erc, want.erc), c.tol_rc) << c.name;
        }
    }
}

TEST(WireKernel, MethodSwitchesChangeFieldsOnlyAtSeriesLevel) {
    const complex k = kTwoPi;
    const double s = 0.04, h = s / 2.0, zp = 0.1;
    // Far/intermediate: R^2 = 100 h^2 to the farther end.
    const double rhoa = std::sqrt(100.0 * h * h - (zp + h) * (zp + h));
    // With h = 0.02 the switch radius is 10h = 0.2, and the point lies at axial distance 0.12 from
    // the farther end, so rhoa = sqrt(0.04 - 0.0144) = 0.16. Both methods are evaluated at this
    // same point.
    const WireFields a = eksclr(s, zp, rhoa, k, kEta);
    const WireFields b = ekscex(s, zp, rhoa, k, kEta);
    EXPECT_LT(rel(a.ezk, b.ezk), 1e-3);
    EXPECT_LT(rel(a.ezs, b.ezs), 1e-3);
    EXPECT_LT(rel(a.ers, b.ers), 1e-3);
    EXPECT_LT(rel(a.ezc, b.ezc), 5e-2);
    EXPECT_LT(rel(a.erc, b.erc), 5e-2);
    // Intermediate/very close: one hundredth of a wavelength.
    const double s2 = 0.004, h2 = s2 / 2.0;
    const double z2 = 0.0;
    // Puts both ends at distance 0.01 from the point; the wavelength is 1 here.
    const double rho2 = std::sqrt(0.01 * 0.01 - h2 * h2);
    const WireFields c = ekscex(s2, z2, rho2, k, kEta);
    const WireFields d = eksmr(s2, z2, rho2, k, kEta);
    EXPECT_LT(rel(c.ezk, d.ezk), 1e-6);
    EXPECT_LT(rel(c.ezc, d.ezc), 1e-4);
}

TEST(WireKernel, InsulatedIntegralsTendToTheClosedForms) {
    const complex k = kTwoPi;
    // kj is close to k but not equal, so a difference of the order of 3e-5 is expected; the
    // tolerances below leave room for it.
    const complex kj = k * (1.0 + 3e-5);
    struct Case {
        double s, zp, rhoa;
    };
    const Case cases[] = {
        {0.05, 0.3, 0.2}, {0.1, 0.02, 0.01}, {0.05, 0.0, 0.001}, {0.05, 0.01, 0.002}, {0.1, 0.4, 0.003}};
    for (const Case& c : cases) {
        const WireFields a = ekscks(c.s, c.zp, c.rhoa, k, kEta, kj);
        const WireFields b = ekscex(c.s, c.zp, c.rhoa, k, kEta);
        EXPECT_LT(rel(a.ezk, b.ezk), 2e-4) << c.zp;
        EXPECT_LT(rel(a.ezs, b.ezs), 2e-4) << c.zp;
        EXPECT_LT(rel(a.ezc, b.ezc), 2e-3) << c.zp;
        if (c.zp != 0.0) {
            EXPECT_LT(rel(a.ers, b.ers), 2e-4) << c.zp;
            EXPECT_LT(rel(a.erc, b.erc), 2e-3) << c.zp;
        }
    }
}

TEST(WireKernel, ShortSegmentWithEndChargesIsAHertzianDipole) {
    const complex k = kTwoPi;
    const double s = 0.01, b = 1e-5;
    struct Point {
        double rho, zp;
    };
    const Point points[] = {{3.0, 2.0}, {0.5, -0.2}, {0.05, 0.2}, {1.0, 0.0}};
    for (const Point& p : points) {
        // The value 160000 for both ends adds their point charges; a constant current that stops
        // without them would not give the full dipole field.
        const WireFields f = ekscsz(p.rho, p.zp, s, b, 0.0, k, kEta, k, 160000, 160000, 0);
        const double r = std::hypot(p.rho, p.zp);
        const double ct = p.zp / r, st = p.rho / r;
        const complex e = std::exp(-J * k * r);
        // Field of a dipole with unit current and length s, in spherical components; the terms in
        // 1/(kr) and 1/(kr)^2 matter because the nearest point is only about 0.2 wavelengths away.
        const complex er = kEta * s * ct / (2.0 * M_PI * r * r) * (1.0 + 1.0 / (J * k * r)) * e;
        const complex et =
            J * kEta * k * s * st / (4.0 * M_PI * r) * (1.0 + 1.0 / (J * k * r) - 1.0 / (k * k * r * r)) * e;
        // Turns the spherical components into axial and radial ones to match WireFields.
        const complex ez = er * ct - et * st;
        const complex erho = er * st + et * ct;
        // Errors are measured against the total field, as one component may vanish: at zp = 0 the
        // radial field is zero.
        const double scale = std::abs(er) + std::abs(et);
        EXPECT_LT(std::abs(f.ezk - ez), 1e-3 * scale) << p.rho << " " << p.zp;
        EXPECT_LT(std::abs(f.erk - erho), 1e-3 * scale) << p.rho << " " << p.zp;
    }
}

TEST(WireKernel, FreeEndCapActsAsAPointChargeFarAway) {
    const complex k = kTwoPi;
    const double s = 0.02, b = 0.001, rho = 0.05, zp = 0.08;
    // The three calls differ only in the second end: joined to a segment, free, or with a point
    // charge. Subtracting the joined case removes the field of the segment itself.
    const WireFields joined = ekscsz(rho, zp, s, b, 0.0, k, kEta, k, 7, 9, 0);
    const WireFields cap = ekscsz(rho, zp, s, b, 0.0, k, kEta, k, 7, 0, 0);
    const WireFields charge = ekscsz(rho, zp, s, b, 0.0, k, kEta, k, 7, 160000, 0);
    const complex dc = cap.ezk - joined.ezk, dq = charge.ezk - joined.ezk;
    // They differ only by the wire radius in the charge's distance, (b/rho)^2 ~ 4e-4.
    EXPECT_LT(rel(dc, dq), 1e-3);
    EXPECT_LT(rel(cap.ezs - joined.ezs, charge.ezs - joined.ezs), 1e-3);
    EXPECT_LT(rel(cap.erk - joined.erk, charge.erk - joined.erk), 1e-3);
    // Guards against an empty agreement: the end term has to be a noticeable part of the field.
    EXPECT_GT(std::abs(dc), 1e-3 * std::abs(joined.ezk));
}

TEST(WireKernel, CapFieldIsContinuousAtTenRadii) {
    const complex k = kTwoPi;
    const double b = 0.001;
    for (double angle : {0.3, 0.8, 1.4}) {
        const double r = 10.0 * b;
        complex er1, ez1, er2, ez2;
        // The two points lie just inside and just outside R = 10b, where the estimated jump is
        // (1/10)^2 / 2 = 0.005, within the 1e-2 allowed.
        efcap(b, r * (1 - 1e-9) * std::sin(angle), r * (1 - 1e-9) * std::cos(angle), k, er1, ez1);
        efcap(b, r * (1 + 1e-9) * std::sin(angle), r * (1 + 1e-9) * std::cos(angle), k, er2, ez2);
        const double scale = std::abs(ez2) + std::abs(er2);
        // The dropped second-order term of the disk is of order (b/R)^2 / 2.
        EXPECT_LT(std::abs(ez1 - ez2), 1e-2 * scale) << angle;
        EXPECT_LT(std::abs(er1 - er2), 1e-2 * scale) << angle;
    }
    // On the axis: the static field of a disk, sigma/2 (1 - z/sqrt(z^2 + b^2)).
    complex er, ez;
    // k = 1e-6 makes the phase negligible, so the static formula applies; at z = b/2 it gives 0.5
    // * (1 - 0.4472) = 0.276.
    efcap(b, 0.0, 0.5 * b, complex(1e-6), er, ez);
    EXPECT_EQ(er, complex(0.0));
    EXPECT_NEAR(ez.real(), 0.5 * (1.0 - 0.5 / std::sqrt(1.25)), 1e-6);
}

TEST(WireKernel, LoadedEndCapsOnlyWithTheSwitch) {
    const complex k = kTwoPi;
    const double s = 0.02, b = 0.001, rho = 0.003, zp = 0.004;
    const complex zload(50.0, 10.0);
    // Zero load with the switch on, then a load with the switch off: neither may add anything, so
    // the two results must be exactly equal.
    const WireFields plain = ekscsz(rho, zp, s, b, 0.0, k, kEta, k, 3, 5, 1);
    const WireFields off = ekscsz(rho, zp, s, b, zload, k, kEta, k, 3, 5, 0);
    const WireFields on = ekscsz(rho, zp, s, b, zload, k, kEta, k, 3, 5, 1);
    EXPECT_EQ(off.ezk, plain.ezk);
    EXPECT_EQ(off.erk, plain.erk);
    complex er1, ez1, er2, ez2;
    // efcap takes the height above the cap, so zp + s/2 belongs to the end at -s/2 and zp - s/2 to
    // the end at +s/2.
    efcap(b, rho, zp + s / 2, k, er1, ez1);
    efcap(b, rho, zp - s / 2, k, er2, ez2);
    // The load adds k * zload times the difference of the two cap fields, since the ends carry
    // opposite charges.
    EXPECT_LT(std::abs(on.ezk - plain.ezk - k * zload * (ez1 - ez2)), 1e-9 * std::abs(on.ezk));
    EXPECT_EQ(on.ezs, plain.ezs);
}

TEST(WireKernel, RadialFieldsScaleOrVanishByPosition) {
    const complex k = kTwoPi;
    const double s = 0.02, b = 0.001;
    // Off the wire: radial fields scaled by rho_a / rho.
    {
        const double rho = 0.01, zp = 0.003;
        const WireFields f = ekscsz(rho, zp, s, b, 0.0, k, kEta, k, 3, 5, 0);
        // The thin-wire distance is rho_a = hypot(rho, b), about 0.01005 here, so the scaling
        // factor is 1.005. With both ends joined there are no end charges, hence the exact zero
        // for erk.
        const WireFields raw = ekscmn(s, zp, std::hypot(rho, b), k, kEta);
        EXPECT_LT(rel(f.ers, raw.ers * (std::hypot(rho, b) / rho)), 1e-12);
        EXPECT_EQ(f.erk, complex(0.0));
    }
    // On the axis beyond an end: no radial field at all, even with end charges.
    {
        // The factor rho_a / rho has no value at rho = 0, so the axis needs this rule of its own;
        // zp = 0.05 is well beyond the end at 0.01.
        const WireFields f = ekscsz(0.0, 0.05, s, b, 0.0, k, kEta, k, 160000, 160000, 0);
        EXPECT_EQ(f.ers, complex(0.0));
        EXPECT_EQ(f.erc, complex(0.0));
        EXPECT_EQ(f.erk, complex(0.0));
        EXPECT_TRUE(std::isfinite(std::abs(f.ezk)));
    }
    // Self term: finite axial fields, no radial sine or cosine field.
    {
        // At the centre of the segment the radius b keeps the distance from reaching zero, so the
        // axial field stays finite.
        const WireFields f = ekscsz(0.0, 0.0, s, b, 0.0, k, kEta, k, 3, 5, 0);
        EXPECT_EQ(f.ers, complex(0.0));
        EXPECT_EQ(f.erc, complex(0.0));
        EXPECT_TRUE(std::isfinite(std::abs(f.ezk)) && std::abs(f.ezk) > 0.0);
    }
}

}  // namespace
}  // namespace qir42
