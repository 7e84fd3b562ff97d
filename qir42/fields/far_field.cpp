// Far field: see far_field.hpp.
#include "qir42/fields/far_field.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42 {
namespace {

// Computes the theta and phi components of the far field that the segment and patch currents
// radiate in one direction. FarFieldSources copies geometry and currents out of the modules, so it
// has to be built after the currents are solved and again when they change. ffld picks the medium
// the direction points into and adds the direct vector, the ground reflection and, for a
// penetrable ground, the part transmitted from sources on the other side. ffldir forms these sums,
// and fflref takes over the reflection when the surface must be evaluated separately for each
// source.
const complex kJ(0.0, 1.0);

// sin(x)/x, with its series near 0.
complex sinc(complex x) {
    // Avoids 0/0 at x = 0. The first dropped term, x^4/120, is below 1e-14 at the limit.
    if (std::abs(x) <= sp(0.001f)) return 1.0 - x * x / 6.0;
    return std::sin(x) / x;
}

using Segment = FarFieldSources::Segment;

// The integral over a segment of I(s) exp(-j p s), the current's share of the radiation
// vector along its axis for the projected propagation constant p, falls into factors of
// the segment's shape and p alone and the current coefficients: the factors are what
// costs (the sines), and the segments of a straight wire share them.
struct ShapeFactors {
    // Tells which group of fields below has been filled; the other groups must not be read, so
    // current_integral switches on it.
    enum class Form { short_segment, lossless, lossy } form;
    double f0 = 0, dm = 0, dp = 0;              // lossless
    complex cf0, cdm, cdp;                      // lossy
    complex pp, q, kk;                          // short segment: p p, 2 j p k, k k
};

// kabs: |k|, taken once per radiation vector.
ShapeFactors shape_factors(const Segment& s, double kabs, complex p) {
    ShapeFactors f;
    const double h = s.half;
    const complex ks = s.k;
    // For short segments dm and dp would be small differences of values near 1 and lose digits, so
    // only the products for a series in h are prepared. The limit, |k| h below 0.05, means a
    // length under about 0.016 wavelengths in that medium.
    if (kabs * h < sp(0.05f)) {
        f.form = ShapeFactors::Form::short_segment;
        f.pp = p * p;
        f.q = 2.0 * kJ * p * ks;
        f.kk = ks * ks;
        return f;
    }
    if (p.imag() == 0.0 && ks.imag() == 0.0) {
        // Lossless medium: the same values by real sines (a pattern spends its time here).
        // sin(hk +- hp) from the sines and cosines of hk and hp: the segment's own sincos
        // is taken once, with the sources.
        f.form = ShapeFactors::Form::lossless;
        const double hk = h * ks.real(), x0 = h * p.real(), xp = hk + x0, xm = hk - x0;
        // These were taken from the real part of k alone, which is exact here because its
        // imaginary part is zero; the lossy branch cannot use them.
        const double sk = s.sin_hk, ck = s.cos_hk;
        double s0, c0;
        ::sincos(x0, &s0, &c0);
        auto sinc_of = [](double x, double sine) {
            return std::abs(x) <= sp(0.001f) ? 1.0 - x * x / 6.0 : sine / x;
        };
        f.f0 = std::abs(x0) <= sp(0.001f) ? 2.0 - x0 * x0 / 3.0 : 2.0 * s0 / x0;
        // xm vanishes when p equals k, as for a wave running along the wire. With hk = x0 = 0.5:
        // sm = 1, spl = sin(1) = 0.8415, f0 = 1.9177, hence dm = 0.1585 and dp = -0.0762.
        const double sm = sinc_of(xm, sk * c0 - ck * s0), spl = sinc_of(xp, sk * c0 + ck * s0);
        f.dm = sm - spl;
        f.dp = sm + spl - f.f0;
        return f;
    }
    f.form = ShapeFactors::Form::lossy;
    const complex x0 = h * p, xp = h * (ks + p), xm = h * (ks - p);
    f.cf0 = std::abs(x0) <= sp(0.001f) ? 2.0 - x0 * x0 / 3.0 : 2.0 * sinc(x0);
    const complex sm = sinc(xm), spl = sinc(xp);
    f.cdm = sm - spl;
    f.cdp = sm + spl - f.cf0;
    return f;
}

// Integrates the current a + b sin(k s) + c (cos(k s) - 1), with s measured from the segment
// centre, over -h to h. The odd sine part brings the factor -j, and the -1 beside the cosine is
// why dp has f0 subtracted.
complex current_integral(const Segment& s, const ShapeFactors& f) {
    const double h = s.half;
    const complex a = s.a, b = s.b, c = s.c;
    switch (f.form) {
        case ShapeFactors::Form::short_segment:
            // The same integral expanded up to h cubed; s.length is the 2h of the leading term.
            return s.length * a - (h * h * h / 3.0) * (f.pp * a + f.q * b + f.kk * c);
        case ShapeFactors::Form::lossless:
            return h * (a * f.f0 - kJ * b * f.dm + c * f.dp);
        case ShapeFactors::Form::lossy:
            break;
    }
    return h * (a * f.cf0 - kJ * b * f.cdm + c * f.cdp);
}

// The segment's projected propagation constant for u.
complex projected(const Segment& s, complex ux, complex uy, complex uz) {
    return s.direction[0] * ux + s.direction[1] * uy + s.direction[2] * uz;
}

template <class T>
bool same_bits(const T& a, const T& b) {
    // Compares without tolerance, so reused factors equal recomputed ones. A mismatch such as +0
    // against -0 merely costs another evaluation.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// exp(-j a), by a real sine and cosine when a is real.
complex phase_factor(complex a) {
    if (a.imag() == 0.0) {
        double s, c;
        ::sincos(a.real(), &s, &c);
        return complex(c, -s);
    }
    return std::exp(-kJ * a);
}

// side = 1 drops sources with z < 0, side = -1 those with z > 0, and side = 0 keeps all; z = 0
// passes in each case.
bool kept(double z, double side) { return !(z * side < 0.0); }

// Adds the reflected vector of image vector m: Rv (-mx, -my, mz) + (Rh + Rv)(phi.m) phi.
void add_reflected(const complex m[3], complex rv, complex rh, double msinp, double cosp, complex out[3]) {
    // pm is the part of m along phi = (msinp, cosp, 0). A vector along phi comes out multiplied by
    // rh, since -rv + (rh + rv) = rh; one without a phi part gets -rv horizontally and rv
    // vertically.
    const complex pm = msinp * m[0] + cosp * m[1];
    out[0] += -rv * m[0] + (rh + rv) * pm * msinp;
    out[1] += -rv * m[1] + (rh + rv) * pm * cosp;
    out[2] += rv * m[2];
}

}  // namespace

FarFieldSources::FarFieldSources() {
    const auto& md = model_data;
    segments_.reserve(static_cast<std::size_t>(std::max(md.n, 0)));
    for (int i = 1; i <= md.n; ++i) {
        Segment s{};
        s.x = md.x(i), s.y = md.y(i), s.z = md.z(i);
        s.direction[0] = md.cab(i), s.direction[1] = md.sab(i), s.direction[2] = md.salp(i);
        s.length = md.si(i);
        s.half = 0.5 * md.si(i);
        s.a = crnt_mod.aix(i), s.b = crnt_mod.bix(i), s.c = crnt_mod.cix(i), s.k = crnt_mod.xks(i);
        ::sincos(s.half * s.k.real(), &s.sin_hk, &s.cos_hk);
        if (!segments_.empty()) {
            const Segment& p = segments_.back();
            // Position is left out because it enters only through the phase, applied separately.
            // Each segment is compared just with its predecessor, so a run of true flags shares
            // the factors of the run's first segment.
            s.shape_as_before = same_bits(s.length, p.length) && same_bits(s.k, p.k) &&
                                same_bits(s.direction[0], p.direction[0]) &&
                                same_bits(s.direction[1], p.direction[1]) &&
                                same_bits(s.direction[2], p.direction[2]);
        }
        segments_.push_back(s);
    }
    patches_.reserve(static_cast<std::size_t>(std::max(md.m, 0)));
    for (int j = 1; j <= md.m; ++j) {
        // Patches sit at the top of the shared geometry arrays and run downward: patch 1 at ld,
        // patch 2 at ld - 1.
        const int g = md.ld + 1 - j;
        Patch p{};
        p.x = md.x(g), p.y = md.y(g), p.z = md.z(g), p.area = md.bi(g);
        // The surface current's x, y, z components follow the segment currents in cur.
        const int base = md.n + 3 * (j - 1);
        // With n = 10, patch 2 has base 13 and reads entries 14, 15 and 16.
        for (int a = 0; a < 3; ++a) p.current[a] = crnt_mod.cur(base + a + 1);
        patches_.push_back(p);
    }
}

// Sums current times exp(-j u.r) over the sources kept by side. u points against the direction of
// radiation: the direct field passes -k times the unit vector to the observer.
void ffldir(const FarFieldSources& sources, complex k, complex ux, complex uy, complex uz, double side,
            complex& nx, complex& ny, complex& nz) {
    const double kabs = std::abs(k);
    nx = ny = nz = 0.0;
    ShapeFactors shape{};
    bool shape_current = false;  // shape holds the factors of the segment before
    for (const Segment& s : sources.segments()) {
        if (!kept(s.z, side)) {
            // The next segment's shape_as_before refers to this skipped one, whose factors were
            // never computed, so reuse must be blocked.
            shape_current = false;
            continue;
        }
        if (!(s.shape_as_before && shape_current)) shape = shape_factors(s, kabs, projected(s, ux, uy, uz));
        shape_current = true;
        const complex t = current_integral(s, shape) * phase_factor(ux * s.x + uy * s.y + uz * s.z);
        nx += s.direction[0] * t;
        ny += s.direction[1] * t;
        nz += s.direction[2] * t;
    }
    for (const FarFieldSources::Patch& p : sources.patches()) {
        if (!kept(p.z, side)) continue;
        // A patch counts as a point source: its area times the phase at its centre.
        const complex t = p.area * std::exp(-kJ * (ux * p.x + uy * p.y + uz * p.z));
        nx += p.current[0] * t;
        ny += p.current[1] * t;
        nz += p.current[2] * t;
    }
}

void fflref(const FarFieldSources& sources, complex k, complex eta, double msinp, double cosp, double rx,
            double ry, double rz, double side, complex& fx, complex& fy, complex& fz) {
    const double kabs = std::abs(k);
    complex out[3] = {0.0, 0.0, 0.0};
    // Horizontal parts as for the direct wave, vertical sign reversed: this projects each
    // segment's current onto the mirrored direction.
    const complex u[3] = {-k * rx, -k * ry, k * rz};
    auto reflect = [&](const complex m[3], double xr, double yr) {
        int type = 0;
        complex ys, zs;
        zysurf(rz, xr, yr, side, type, ys, zs);
        // Equivalent to rv = 1 and rh = -1, where the phi term cancels; no impedance is needed.
        if (type == 1) {
            out[0] -= m[0];
            out[1] -= m[1];
            out[2] += m[2];
            return;
        }
        // With rz = 1, zs = eta/2 and ys = 2/eta this gives rh = -1/3 and rv = 1/3, equal and
        // opposite as expected at normal incidence.
        const complex rh = (rz / eta - ys) / (rz / eta + ys);
        const complex rv = (eta * rz - zs) / (eta * rz + zs);
        add_reflected(m, rv, rh, msinp, cosp, out);
    };
    for (const Segment& s : sources.segments()) {
        if (!kept(s.z, side)) continue;
        const complex si = current_integral(s, shape_factors(s, kabs, projected(s, u[0], u[1], u[2])));
        double xr, yr, z0;
        refpt1(rx, ry, rz, s.x, s.y, s.z, xr, yr, z0);
        // The image lies at height 2 z0 - z: z0 = -1 and z = 3 give -5. With z0 = 0 the phase is
        // the one ffldir forms for the mirrored direction.
        const complex phase = std::exp(kJ * k * (rx * s.x + ry * s.y + rz * (2.0 * z0 - s.z)));
        const complex m[3] = {s.direction[0] * si * phase, s.direction[1] * si * phase,
                              s.direction[2] * si * phase};
        reflect(m, xr, yr);
    }
    for (const FarFieldSources::Patch& p : sources.patches()) {
        if (!kept(p.z, side)) continue;
        double xr, yr, z0;
        refpt1(rx, ry, rz, p.x, p.y, p.z, xr, yr, z0);
        const complex t = p.area * std::exp(kJ * k * (rx * p.x + ry * p.y + rz * (2.0 * z0 - p.z)));
        const complex m[3] = {p.current[0] * t, p.current[1] * t, p.current[2] * t};
        reflect(m, xr, yr);
    }
    fx = out[0];
    fy = out[1];
    fz = out[2];
}

void ffld(const FarFieldSources& sources, double theta, double phi, complex& eth, complex& eph) {
    // Cleared first, so that the early returns below report a zero field.
    eth = eph = 0.0;
    const double st = std::sin(theta), c = std::cos(theta), sp_ = std::sin(phi), cp = std::cos(phi);
    const double r[3] = {st * cp, st * sp_, c};
    const double th[3] = {c * cp, c * sp_, -st};
    const double ph[3] = {-sp_, cp, 0.0};
    const bool ground = gnd.ground_flag != 1;
    const bool perfect = ground && gnd.ground_type == 1;
    // No field exists below a perfect ground. The small margin keeps a direction at the horizon
    // whose cosine rounds slightly negative.
    if (perfect && c <= -sp(1e-7f)) return;
    const bool below = ground && !perfect && c < -sp(1e-7f);
    const complex k = below ? gnd.k_ground : gnd.k_upper;
    const complex kp = below ? gnd.k_upper : gnd.k_ground;
    const complex eta = below ? gnd.eta_ground : gnd.eta_upper;
    const double side = !ground ? 0.0 : (below ? -1.0 : 1.0);
    // In a lossy medium the wave dies out exponentially with distance, so the far field stays zero
    // once |Im k| reaches a millionth of |Re k|.
    if (ground && std::abs(k.imag()) >= sp(1e-6f) * std::abs(k.real())) return;

    complex f[3];
    ffldir(sources, k, -k * r[0], -k * r[1], -k * r[2], side, f[0], f[1], f[2]);
    if (ground) {
        complex rf[3] = {0.0, 0.0, 0.0};
        if (gnd.second_option != 0 || gnd.radial_count != 0) {
            fflref(sources, k, eta, -sp_, cp, r[0], r[1], r[2], side, rf[0], rf[1], rf[2]);
        } else {
            // Here one pair of reflection coefficients holds for all sources, so the whole image
            // sum is formed first and reflected once.
            complex m[3];
            ffldir(sources, k, -k * r[0], -k * r[1], k * r[2], side, m[0], m[1], m[2]);
            int type = 0;
            complex ys, zs;
            zysurf(c, 0.0, 0.0, side, type, ys, zs);
            if (type == 1) {
                rf[0] = -m[0];
                rf[1] = -m[1];
                rf[2] = m[2];
            } else {
                const complex rh = (c / eta - ys) / (c / eta + ys);
                const complex rv = (eta * c - zs) / (eta * c + zs);
                add_reflected(m, rv, rh, -sp_, cp, rf);
            }
        }
        for (int a = 0; a < 3; ++a) f[a] += rf[a];
        if (!perfect) {
            // The horizontal wave number is the same on both sides of the interface, so kz^2 =
            // kp^2 - k^2 sin^2(theta). The root is negated for upward directions to match the sign
            // of u in the direct call.
            complex kz = std::sqrt(kp * kp - (1.0 - c * c) * k * k);
            if (c > 0.0) kz = -kz;
            // Beyond the critical angle kz is purely imaginary, for example k = 4 pi, kp = 2 pi
            // and sin(theta) = 0.9. The sign chosen makes a source's contribution decay with its
            // distance from the interface instead of growing.
            if (kz.real() == 0.0 && c * kz.imag() < 0.0) kz = -kz;
            complex n2[3], t[3];
            // -side selects the sources in the other medium, with that medium's wave number kp.
            ffldir(sources, kp, -k * r[0], -k * r[1], kz, -side, n2[0], n2[1], n2[2]);
            trxcof(-sp_, cp, -c * k, kz, k, kp, n2[0], n2[1], n2[2], t[0], t[1], t[2]);
            for (int a = 0; a < 3; ++a) f[a] += t[a];
        }
    }
    // k times eta does not depend on the permittivity, so the upper medium's product also serves
    // directions into the ground. The dependence on distance is left out of the result.
    const complex factor = -kJ * (gnd.k_upper * gnd.eta_upper) * 0.07957747151;
    eth = factor * (th[0] * f[0] + th[1] * f[1] + th[2] * f[2]);
    eph = factor * (ph[0] * f[0] + ph[1] * f[1]);
}

}  // namespace qir42
