// Per-frequency set-up of the GN3 half-space ground: media constants, pole, first
// branch-cut path limit and the band and table limits of the table set.
#include <algorithm>
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/data/gn3_blocks.hpp"

namespace qir42 {
namespace {

constexpr complex j{0.0, 1.0};

// Complex division scaled by the larger part of the divisor, so that neither the
// squares of large wave numbers nor those of small ones overflow or underflow.
complex scaled_divide(complex a, complex b) {
    const double br = b.real(), bi = b.imag();
    if (std::abs(br) >= std::abs(bi)) {
        const double r = bi / br, d = br + bi * r;
        return {(a.real() + a.imag() * r) / d, (a.imag() - a.real() * r) / d};
    }
    const double r = br / bi, d = bi + br * r;
    return {(a.real() * r + a.imag()) / d, (a.imag() * r - a.real()) / d};
}

// The two media cannot be told apart: no interface to tabulate.
bool media_alike() { return std::abs((gndceh.k2 - gndceh.k1) / gndceh.k1) < sp(1e-6f); }

// Test function of the first branch-cut path depth (its sign of Re F^2 tells on which
// side of the steepest-descent path the depth t lies).
double path_test(complex s, double t) {
    const complex f = s * std::log(s / (s - std::sqrt(-j * t)));
    return (f * f).real();
}

}  // namespace

void bc1tlim(complex k1, complex k2, double t0, double& tlim, int& found) {
    const complex kp = k1 * k2 / std::sqrt(k1 * k1 + k2 * k2);
    const complex s = sqrth1(kp - k1);
    if (path_test(s, t0) >= 0.0) {
        tlim = t0;
        found = 0;
        return;
    }
    double lo = -kp.imag(), hi = t0, mid = 0.5 * (lo + hi);
    for (int n = 0; n < 100; ++n) {
        mid = 0.5 * (lo + hi);
        if (path_test(s, mid) < 0.0)
            hi = mid;
        else
            lo = mid;
        if ((hi - lo) / hi < 0.001) break;
    }
    tlim = mid;
    found = 1;
}

void setgndeh() {
    const double twopi = constn.twopi;
    gndceh.eps1 = gnd.eps_upper;
    gndceh.eps2 = gnd.eps_ground;
    gndceh.eta1 = gnd.eta_upper;
    gndceh.eta2 = gnd.eta_ground;
    gndceh.k1 = twopi * std::sqrt(gndceh.eps1);
    gndceh.k2 = twopi * std::sqrt(gndceh.eps2);
    const complex k1 = gndceh.k1, k2 = gndceh.k2;

    evlceh.k1sq = k1 * k1;
    evlceh.k2sq = k2 * k2;
    evlceh.ksq_sum = evlceh.k1sq + evlceh.k2sq;
    evlceh.ksq_diff = evlceh.k1sq - evlceh.k2sq;
    evlceh.ksq_ratio = scaled_divide(-evlceh.ksq_diff, evlceh.ksq_sum);
    evlceh.ksq_ratio_k1 = scaled_divide(evlceh.k1sq * evlceh.ksq_ratio, evlceh.ksq_sum);
    evlceh.half_eta_j = complex(-0.0, -sp(188.37f));
    if (k1.real() < k2.real()) {
        evlceh.k_low = k1;
        evlceh.k_high = k2;
    } else {
        evlceh.k_low = k2;
        evlceh.k_high = k1;
    }
    evlceh.f_over_c = gnd.inv_wavelength;

    gnrzz.ck1 = k2;
    gnrzz.ck1sq = k2 * k2;
    gnrzz.ck2 = complex(twopi, 0.0);
    gnrzz.ck2sq = gnrzz.ck2 * gnrzz.ck2;
    gnrzz.cksum = gnrzz.ck1sq + gnrzz.ck2sq;
    gnrzz.cjeta = complex(0.0, -sp(188.37f));
    gnrzz.crefl = scaled_divide(gnrzz.ck1sq - gnrzz.ck2sq, gnrzz.cksum);
    gnrzz.crefl2 = scaled_divide(gnrzz.ck2sq * gnrzz.crefl, gnrzz.cksum);
    gnrzz.cquasi = scaled_divide(-j * sp(376.74f) * gnrzz.ck2sq, gnrzz.cksum);
    gnrzz.epsc = gndceh.eps2;
    gnrzz.cjk2 = complex(0.0, twopi);

    const complex kp = scaled_divide(k1 * k2, std::sqrt(evlceh.ksq_sum));
    bctrcom.k_pole = kp;
    bctrcom.pole_root = sqrth1(kp - k1);
    bctrcom.bc_t0 = std::max(-2.0 * kp.imag(), sp(0.1f) * k1.real());
    if (std::abs(kp.real() - k1.real()) / std::abs(k1.real()) < 0.001) {
        bctrcom.bc_pole_near = 1;
        bc1tlim(k1, k2, bctrcom.bc_t0, bctrcom.bc_tlim, bctrcom.bc_found);
    } else {
        bctrcom.bc_pole_near = 0;
    }
    evlceh.k_scale = 100.0 * std::abs(evlceh.k_high);
    sehtableslim();

    if (media_alike()) {
        // Without an interface the table limits are undefined and their zero ranges
        // would reach the logarithmic and square-root axis transforms.
        write(
            unit_numbers::listing,
            "(' SETGNDEH: ERROR - ALIKE MEDIA: THE GROUND (EPSR =',1PE12.5,') DOES NOT DIFFER FROM THE UPPER "
            "MEDIUM (EPSR =',E12.5,')')",
            gndceh.eps2.real(), gndceh.eps1.real());
        stop();
    }
    // The tables in memory (kept by the table-file reader, or built from now on) belong
    // to this ground: recording it here lets the next frequency over the same ground
    // keep them instead of rebuilding all of them.
    gn3com.table_eps = gndceh.eps2;
}

void sehtableslim() {
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    if (media_alike()) return;
    gasyrhconst(k1, k2);
    ehground_tables_module& t = ehground_tables;

    const double u = std::abs(k1 / k2);
    const double r1 = 0.5 * std::min(u, 0.3);
    const double q = std::pow(3.0 / r1, sp(1.0f / 3.0f));
    double r2 = r1 * q;
    double r3 = r1 * q * q;

    double depth;
    const double im2 = k2.imag();
    if (im2 == 0.0) {
        depth = std::min(50.0 / std::abs(k2), 3.0);
        t.itabtypec = 3;
        t.itabtyped = 3;
    } else {
        depth = std::min({-18.420680743952367 / im2, 3.0, 50.0 / std::abs(k2)});
        const double l4 = sp(-9.2103405f);
        const double l = std::sqrt((2.0 * depth * im2 + l4) * l4 / (im2 * im2));
        if (l < std::sqrt(r2 * r3)) {
            t.itabtypec = 2;
            t.itabtyped = 2;
            r2 = l;
            r3 = std::sqrt(3.0 * l);
        } else if (l < r3) {
            t.itabtypec = 3;
            t.itabtyped = 2;
            r2 = std::sqrt(r1 * l);
            r3 = l;
        } else {
            t.itabtypec = 3;
            t.itabtyped = 3;
        }
    }
    const double d = std::min(r1 + 0.5, 10.0 * r1);
    const double h = std::min(5.0 * u, 0.7);
    const double g = std::min(1.0 / std::sqrt(gndceh.eps2.real()), 12.0 / std::abs(k2)) + sp(0.7f) * r1;
    const double p = sp(0.7f) * r1;

    t.itabtypea = 2;
    t.itabtypea1 = 1;
    t.itabtypeb = 3;
    const double band_min[4] = {sp(1e-5f), r1, r2, r3};
    const double band_max[4] = {r1, r2, r3, 3.0};
    for (int i = 1; i <= 4; ++i) {
        t.rhtabmin(i) = band_min[i - 1];
        t.rhtabmax(i) = band_max[i - 1];
    }

    struct range {
        int i, j;
        double zz1, zz2, zp1, zp2;
        int ivrh, ivzz, ivzp;
    };
    const range ranges[] = {
        {1, 1, 0.0, r1, 0.0, p, 1, 1, 1},   {1, 2, r1, d, 0.0, g, 1, 2, 1},
        {1, 3, 0.0, r1, p, depth, 1, 1, 2}, {1, 4, d, 3.0, 0.0, depth, 1, 2, 1},
        {1, 5, r1, d, g, depth, 1, 2, 2},   {2, 1, 0.0, h, 0.0, u, 2, 1, 1},
        {3, 1, 0.0, h, 0.0, u, 2, 1, 1},    {4, 1, 0.0, h, 0.0, u, 2, 1, 1},
        {2, 2, 0.0, h, u, depth, 2, 1, 1},  {3, 2, 0.0, h, u, depth, 2, 1, 2},
        {4, 2, 0.0, h, u, depth, 2, 1, 2},  {2, 3, h, 1.5, 0.0, u, 2, 2, 1},
        {3, 3, h, 1.5, 0.0, u, 2, 2, 1},    {4, 3, h, 1.0, 0.0, u, 2, 2, 1},
        {2, 4, h, 1.5, u, depth, 2, 2, 2},  {3, 4, h, 1.5, u, depth, 2, 2, 1},
        {4, 4, h, 1.0, u, depth, 2, 1, 1},
    };
    for (const range& r : ranges) {
        t.zztabmin(r.i, r.j) = r.zz1;
        t.zztabmax(r.i, r.j) = r.zz2;
        t.zptabmin(r.i, r.j) = r.zp1;
        t.zptabmax(r.i, r.j) = r.zp2;
        t.ivrha(r.i, r.j) = r.ivrh;
        t.ivzza(r.i, r.j) = r.ivzz;
        t.ivzpa(r.i, r.j) = r.ivzp;
    }
}

}  // namespace qir42
