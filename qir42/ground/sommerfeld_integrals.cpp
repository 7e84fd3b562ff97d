// GN2 Sommerfeld integrals: see sommerfeld_integrals.hpp.
#include "qir42/ground/sommerfeld_integrals.hpp"

#include <algorithm>
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/numerics/bessel.hpp"
#include "qir42/numerics/contour_quadrature.hpp"
#include "qir42/numerics/special_functions.hpp"

namespace qir42 {
namespace {

// Integrates six Sommerfeld integrands along a contour chosen by geometry and combines the sums
// into five field components. evlub puts the geometry into evlcom, then bessel_form or hankel_form
// splits the path into straight pieces; piece stores the ends in cntour and has rom1 sample saob,
// which reads the geometry, wave numbers and kernel mode back from evlcom. The set-up, the
// geometry and the choice of qs_subtract must therefore precede the first piece. Closed-form terms
// are applied after the integration.
constexpr double kAloga = 11.512925464970229;  // ln 1e5

// Holds just the key and cp3; the other derived values stay in evlcom. Code that overwrites those
// must call evlub_reset, or set_up will return early and leave them as they are.
thread_local evlub_setup kept;

void set_up() {
    const double key[4] = {evlcom.ek1.real(), evlcom.ek1.imag(), evlcom.ek2.real(), evlcom.ek2.imag()};
    if (kept.valid && std::equal(key, key + 4, kept.key)) return;
    std::copy(key, key + 4, kept.key);
    kept.valid = true;
    // ka is the wave number with the smaller real part, so the contours meet it first when going
    // right.
    if (evlcom.ek1.real() <= evlcom.ek2.real()) {
        evlcom.ka = evlcom.ek1;
        evlcom.kb = evlcom.ek2;
    } else {
        evlcom.ka = evlcom.ek2;
        evlcom.kb = evlcom.ek1;
    }
    // cp3 lies to the right of both wave numbers: real parts 1 and 1.1 give 1.2, while 1 and 4
    // give 4.04.
    kept.cp3 = complex(std::max(sp(1.2f) * evlcom.ka.real(), sp(1.01f) * evlcom.kb.real()),
                       sp(0.95f) * evlcom.kb.imag());
    evlcom.ek1sq = evlcom.ek1 * evlcom.ek1;
    evlcom.ek2sq = evlcom.ek2 * evlcom.ek2;
    evlcom.esum = evlcom.ek1sq + evlcom.ek2sq;
    evlcom.erefl = (evlcom.ek1sq - evlcom.ek2sq) / evlcom.esum;
    evlcom.erefl2 = evlcom.ek2sq * evlcom.erefl / evlcom.esum;
    evlcom.kbig = 100.0 * std::abs(evlcom.kb);
    // saob compares this with the squared magnitude of lam, so the large-argument series can start
    // at |lam| = 10 |kb|.
    evlcom.kbig2 = 100.0 * std::norm(evlcom.kb);
}

// Coefficients of expansions in 1 / lam that saob uses for large lam: c[0] to c[4] for m, c[0]
// with c[5] to c[9] for p1, and c[0] with c[10] to c[14] for p2. They depend on zpev and the
// squared wave numbers, so both must be current.
void quasi_static_coefficients() {
    const double z = evlcom.zpev;
    const complex a = evlcom.ek1sq, b = evlcom.ek2sq;
    const complex d = b - a, b2 = b * b - a * a, b3 = b * b * b - a * a * a;
    auto& c = srgam.qs_coef;
    const double z2 = z * z;
    c[0] = z * d / 2.0;
    c[1] = z2 * d * d / 8.0;
    c[2] = (z / 8.0) * (z2 * d * d * d / 6.0 + b2);
    c[3] = (z2 / 16.0) * (z2 * d * d * d * d / 24.0 + d * b2);
    c[4] = (z / 16.0) * (z2 * z2 * d * d * d * d * d / 240.0 + b3 + z2 * d * d * b2 / 4.0);
    c[5] = c[1] - d / 2.0;
    c[6] = c[2] - b * c[0] / 2.0;
    c[7] = c[3] - b * c[1] / 2.0 - b2 / 8.0;
    c[8] = c[4] - b * c[2] / 2.0 - b * b * c[0] / 8.0;
    c[9] = -b * c[3] / 2.0 - b * b * c[1] / 8.0 - b3 / 16.0;
    c[10] = c[1] + d / 2.0;
    c[11] = c[2] - a * c[0] / 2.0;
    c[12] = c[3] - a * c[1] / 2.0 + b2 / 8.0;
    c[13] = c[4] - a * c[2] / 2.0 - a * a * c[0] / 8.0;
    c[14] = -a * c[3] / 2.0 - a * a * c[1] / 8.0 + b3 / 16.0;
}

struct work {
    // The sums carry over from one piece to the next; negate relies on this to reverse the
    // direction of a part of the path.
    complex sums[6]{};
    double dzs = 0;
    int icyes = 0;
};

// h is the starting step as a fraction of the piece. Callers that pass del / |end - start| thus
// begin with a step of length del along the contour, however long the piece is.
void piece(work& w, complex from, complex to, double h, int iflag) {
    cntour.cstart = from;
    cntour.cend = to;
    w.dzs = h;
    rom1(6, saob, w.sums, w.dzs, iflag, w.icyes, 1e-6, 1e-4);
}

void negate(work& w) {
    for (complex& s : w.sums) s = -s;
}

// Path for steep geometry: from the origin down to (del, -del), then parallel to the real axis.
// With rho = 0.5 and zmp = 2 the corner is (0.5, -0.5).
void bessel_form(work& w, double rho, double zz, double zp, double zmp) {
    evlcom.kernel_mode = 0;
    const double del = 1.0 / std::max(rho, zmp);
    const complex corner(del, -del);
    if (del <= evlcom.kbig) {
        piece(w, 0.0, corner, 0.5, 0);
    } else {
        // For a very distant corner the stretch near the wave numbers gets a piece of its own, so
        // that the first coarse steps do not pass over it.
        const double first = sp(0.1f) * evlcom.kbig;
        piece(w, 0.0, complex(first, -first), 0.5, 0);
        piece(w, complex(first, -first), corner, 0.5, 0);
    }
    // Each exponential has dropped to about 1e-5 once its height times the distance past its wave
    // number reaches ln 1e5. The two factors multiply, so the smaller limit ends the path. A
    // height near zero gives no decay and hence no limit.
    const double bmax1 = zz > sp(1e-10f) ? kAloga / zz + evlcom.ek2.real() : 1e10;
    const double bmax2 = std::abs(zp) > sp(1e-10f) ? kAloga / std::abs(zp) + evlcom.ek1.real() : 1e10;
    const double bmax = std::min(bmax1, bmax2);
    piece(w, corner, complex(bmax, -del), 1.5707 * del / std::abs(bmax - del), 1);
}

// Path for flat geometry, climbing into the upper half plane where the Hankel function decays.
// evlub comes here for zmp < 0.5 * rho, which makes rho positive, so the divisions by it are
// defined.
void hankel_form(work& w, double rho, double zz, double zp, double zmp, double r) {
    evlcom.kernel_mode = 1;
    const complex ka = evlcom.ka, kb = evlcom.kb, cp3 = kept.cp3;
    const double rmis = std::min(sp(0.8f) / (zmp / rho + 1.0), sp(0.06f) / r + sp(0.04f)) * ka.real();
    const complex cp1(ka.real() - rmis, ka.imag() - rmis);
    double cp2_re = ka.real() + rmis;
    // cp1 and cp2 pass below ka on either side. If cp2 would overshoot kb it moves midway between
    // the two, so the path can still climb between them: real parts 1 and 1.5 put it at 1.25.
    if (cp2_re > kb.real()) cp2_re = (ka.real() + kb.real()) / 2.0;
    const complex cp2(cp2_re, ka.imag() - rmis);
    const double xli = kAloga / rho;
    // Along this direction the exponent j * lam * rho - lam * zmp stays free of oscillation and
    // falls as -s * r over a distance s.
    const complex sdir(zmp / r, rho / r);
    const double del = std::min(ka.real(), 1.5707 / std::max(rho, zmp));
    const complex s = std::sqrt(evlcom.ek1sq - evlcom.ek2sq);
    const complex dk = evlcom.ek1 - evlcom.ek2;
    const double ta = zz * s.real() + zp * s.imag() + rho * dk.imag();
    const double tb = std::abs(zz * s.imag() - zp * s.real() - rho * dk.real());
    const double xln = xli - ta / rho;

    // The chosen path either passes right of both wave numbers and climbs from cp3, or climbs
    // between them from cp2 and adds the cut of kb separately. The order of tests matters: xln <=
    // 0 is settled before the last branch takes its real square root.
    bool path_p;
    if (tb < sp(12.57f))
        path_p = true;
    else if (rho < sp(1e-5f))
        path_p = true;
    else if (zmp < sp(1e-10f))
        path_p = false;
    else if (rho * tb < 4.0 * zz * ta)
        path_p = true;
    else if (xln <= 0.0)
        path_p = false;
    else {
        const complex j(0.0, 1.0);
        const complex wr = std::sqrt(2.0 * j * evlcom.ek1);
        const complex q = j * zz * evlcom.ek1 / s;
        const complex zq = xln * (rho + q) + std::sqrt(xln) * zp * wr;
        path_p = zq.real() * tb < 4.0 * ta * std::abs(zq.imag()) ||
                 (zp * wr.real()) * (zp * wr.real()) > 4.0 * (rho + q.real());
    }
    const complex left_end(cp1.real() - (xli - cp1.imag()) * zmp / rho, xli);
    if (path_p) {
        complex end = cp3;
        if (xli < std::abs(cp3.imag())) end = cp2 + (cp3 - cp2) * xli / (cp3.imag() - cp2.imag());
        piece(w, cp2, end, del / std::abs(end - cp2), 1);
        if (w.icyes != 1) {
            // Scaling sdir by its imaginary part makes the piece end at height xln + Im kb.
            const complex up = cp3 + sdir * (xln - cp3.imag() + kb.imag()) / sdir.imag();
            piece(w, cp3, up, del / std::abs(up - cp3), 1);
        }
        // The left half is integrated outwards from cp2 although the contour runs inwards there.
        // Negating before and after subtracts it: a right half of 5 and a left half of 2 go
        // through -5 and -3 to 3.
        negate(w);
        piece(w, cp2, cp1, 1.0, 0);
        piece(w, cp1, left_end, del / std::abs(left_end - cp1), 1);
        negate(w);
    } else {
        piece(w, cp2, complex(cp2.real(), xli), del / std::abs(xli - cp2.imag()), 1);
        negate(w);
        piece(w, cp2, cp1, 1.0, 0);
        piece(w, cp1, left_end, del / std::abs(left_end - cp1), 1);
        negate(w);
        if (xln > 0.0) {
            // Mode 2 integrates the jump across the cut rising from kb. The parameter is the
            // square root of the height, so xln = 9 runs it from 0 to 3.
            evlcom.kernel_mode = 2;
            piece(w, 0.0, complex(std::sqrt(xln), 0.0), std::sqrt(del) / std::sqrt(xln), 1);
        }
    }
}

}  // namespace

void evlub_reset() { kept.valid = false; }

evlub_setup& evlub_kept() { return kept; }

GroundField evlub(double rho, double zz, double zp, int iqax) {
    const complex j(0.0, 1.0);
    set_up();
    evlcom.zzev = zz;
    evlcom.zpev = zp;
    evlcom.rhoev = rho;
    const double zmp = zz - zp;
    const double r = std::sqrt(rho * rho + zmp * zmp);
    cntour.cdist = 0.0;
    work w;
    evlcom.qs_subtract = iqax;
    GroundField e{};
    if (iqax != 0) {
        // Beyond this distance the quasi-static part stays in the integrand and is removed in
        // closed form after the integration, so that both routes return the same quantity.
        if (r * std::abs(evlcom.ek2) > sp(6.2831853f))
            evlcom.qs_subtract = 0;
        else
            quasi_static_coefficients();
        // So near the source the remainder is returned as zero, ahead of the divisions by r below.
        if (r * evlcom.kb.real() < sp(1e-5f)) return e;
    }
    if (zz < 0.0 || zp > 0.0) {
        write(unit_numbers::listing, "(' EVLUB: ERROR - RHO, ZZ, ZP, IQAX =',1P3E12.5,I5)", rho, zz, zp,
              iqax);
        stop();
    }
    // Steep rays decay through the height and suit the Bessel path; flat ones need the decay in
    // rho. For rho = 2 the change comes at zmp = 1.
    if (zmp >= 0.5 * rho)
        bessel_form(w, rho, zz, zp, zmp);
    else
        hankel_form(w, rho, zz, zp, zmp, r);

    complex* s = w.sums;
    if (iqax != 0 && evlcom.qs_subtract == 0) {
        const complex t = 2.0 * std::exp(j * evlcom.ek2 * r) / (r * r * r * evlcom.esum);
        const complex v = 3.0 / (r * r) - 3.0 * j * evlcom.ek2 / r - evlcom.ek2sq;
        const complex l = 1.0 - j * evlcom.ek2 * r;
        s[0] -= rho * zmp * v * t;
        s[4] += rho * zmp * v * t;
        s[2] -= (rho * rho * v - l) * t;
        s[3] += l * t;
        s[1] -= (zmp * zmp * v - l + r * r * evlcom.ek2sq) * t;
    }
    const complex eta = evlcom.eeta;
    e[0] = r * std::conj(eta * s[0]);
    e[1] = r * std::conj(eta * s[1]);
    e[2] = r * std::conj(eta * (s[2] + s[5]));
    e[3] = -r * std::conj(eta * (s[3] + s[5]));
    e[4] = -r * std::conj(eta * s[4]);
    if (iqax != 0) {
        const double u = rho / r, v = zmp / r;
        double sf1, sf2;
        // Near the vertical (1 - v) / u loses its digits and at rho = 0 becomes 0 / 0, so a series
        // in rho / zmp replaces it. At rho = 0 it gives sf1 = 0 and sf2 = 0.5.
        if (u < sp(0.1f)) {
            const double g = (1.0 - 0.25 * (rho / zmp) * (rho / zmp)) * 0.5 / zmp;
            sf1 = rho * g;
            sf2 = r * g;
        } else {
            sf1 = (1.0 - v) / u;
            sf2 = sf1 / u;
        }
        const complex p = (zp / r) * evlcom.erefl;
        const complex c = eta * std::exp(j * evlcom.ek2 * r);
        const complex r2 = evlcom.erefl2;
        e[0] -= std::conj(c * (sf1 * r2 - u * p));
        e[1] -= std::conj(c * (r2 - v * p));
        e[2] -= std::conj(c * ((sf2 - 1.0) * r2 + (v - sf2) * p + 1.0));
        e[3] += std::conj(c * (sf2 * (p - r2) + 1.0));
        e[4] += std::conj(c * (u * p + sf1 * r2 * evlcom.ek1sq / evlcom.ek2sq));
    }
    return e;
}

void saob(double t, complex* f) {
    const complex j(0.0, 1.0);
    complex c, dc;
    lambda(t, c, dc);
    complex lam, dlam;
    // lam = kb + j * s * s makes dlam proportional to s, which tames the square-root behaviour at
    // kb.
    if (evlcom.kernel_mode == 2) {
        const double s = c.real();
        lam = complex(evlcom.kb.real(), evlcom.kb.imag() + s * s);
        dlam = 2.0 * j * c * dc;
    } else {
        lam = c;
        dlam = dc;
    }
    const complex w = lam * dlam;
    const complex ek1 = evlcom.ek1, ek2 = evlcom.ek2, ek1sq = evlcom.ek1sq, ek2sq = evlcom.ek2sq;
    const double rho = evlcom.rhoev;
    complex b0, b1, g1, g2;
    if (evlcom.kernel_mode == 0) {
        complex j0, j1;
        bessel(lam * rho, j0, j1);
        // The factor 2 appears because this path starts at the origin, while the Hankel path comes
        // in from the left and covers both halves.
        b0 = 2.0 * j0;
        b1 = -2.0 * lam * j1;
        g1 = std::sqrt(lam * lam - ek1sq);
        g2 = std::sqrt(lam * lam - ek2sq);
        if (g1.real() == 0.0) g1 = complex(0.0, -std::abs(g1.imag()));
        if (g2.real() == 0.0) g2 = complex(0.0, -std::abs(g2.imag()));
    } else {
        complex h0, h1;
        hank12(lam * rho, 1, h0, h1);
        b0 = h0;
        b1 = -lam * h1;
        g1 = std::sqrt(ek1 + lam) * std::sqrt(lam - ek1);
        g2 = std::sqrt(ek2 + lam) * std::sqrt(lam - ek2);
        const complex d2 = lam - ek2;
        // The principal root has its cut running left from the wave number. Changing the sign in
        // the upper left quadrant turns the cut straight up, where the contours expect it.
        if (d2.real() < 0.0 && d2.imag() >= 0.0) g2 = -g2;
        const complex d1 = lam - ek1;
        if (evlcom.kernel_mode == 1) {
            if (d1.real() < 0.0 && d1.imag() >= 0.0) g1 = -g1;
        } else if (d1.imag() >= 0.0) {
            g1 = -g1;
        }
    }
    const double zz = evlcom.zzev, zp = evlcom.zpev;
    const complex d2 = ek1sq * g2 + ek2sq * g1;
    complex f6, gg1, gg2;
    if (evlcom.kernel_mode == 2) {
        // These are differences between the kernel with -g1 and with +g1, that is, between the two
        // sides of the cut.
        const complex ep = zzexp(zp * g1 - zz * g2);
        const complex em = zzexp(-zp * g1 - zz * g2);
        const complex d2m = ek1sq * g2 - ek2sq * g1;
        f6 = em / (g2 - g1) - ep / (g2 + g1);
        gg1 = em / d2m - ep / d2;
        gg2 = -g1 * (em / d2m + ep / d2);
    } else if (evlcom.qs_subtract == 0) {
        const complex e = zzexp(zp * g1 - zz * g2);
        f6 = e / (g1 + g2);
        gg1 = e / d2;
        gg2 = g1 * e / d2;
    } else {
        // x * y equals the full exponential, and y / (g2 * esum) and y / esum are the quasi-static
        // parts removed from gg1 and gg2. Rearranging through m, p1 and p2 avoids subtracting
        // nearly equal numbers.
        const complex y = zzexp(-(zz - zp) * g2);
        const complex a = zp * (g1 - g2);
        const complex x = zzexp(a);
        const complex e = x * y;
        complex m, p1, p2;
        const auto& c = srgam.qs_coef;
        // The series needs g1 and g2 to approach each other for large lam. Above the axis between
        // the two cuts their signs differ, so the exact form is kept there at any size.
        const bool exact =
            std::norm(lam) < evlcom.kbig2 ||
            (lam.imag() >= 0.0 && evlcom.ka.real() <= lam.real() && lam.real() <= evlcom.kb.real());
        if (exact) {
            m = std::abs(a) > sp(0.01f) ? x - 1.0 : a * (1.0 + a * (0.5 + a / 6.0));
            p1 = g2 * x - g1;
            p2 = g1 * x - g2;
        } else {
            // Left of both cuts the two roots tend to -lam, which reverses the expansion variable.
            const complex u = (lam.imag() >= 0.0 && lam.real() < evlcom.ka.real()) ? -1.0 / lam : 1.0 / lam;
            m = u * (c[0] + u * (c[1] + u * (c[2] + u * (c[3] + u * c[4]))));
            p1 = c[0] + u * (c[5] + u * (c[6] + u * (c[7] + u * (c[8] + u * c[9]))));
            p2 = c[0] + u * (c[10] + u * (c[11] + u * (c[12] + u * (c[13] + u * c[14]))));
        }
        gg1 = (m * ek1sq * g2 + ek2sq * p1) * y / (g2 * d2 * evlcom.esum);
        gg2 = (m * ek2sq * g1 + ek1sq * p2) * y / (d2 * evlcom.esum);
        f6 = e / (g1 + g2);
    }
    f[0] = -w * g2 * gg1 * b1;
    f[1] = w * lam * lam * gg1 * b0;
    // As rho goes to 0, b1 / rho tends to -lam * lam and b0 to 2, so both components reach the
    // same limit without a division by rho.
    if (evlcom.kernel_mode == 0 && rho < sp(1e-20f)) {
        f[2] = -w * gg1 * lam * lam;
        f[3] = f[2];
    } else {
        f[2] = -w * gg1 * (b1 / rho + lam * lam * b0);
        f[3] = w * gg1 * b1 / rho;
    }
    f[4] = w * gg2 * b1;
    f[5] = w * f6 * b0;
}

}  // namespace qir42
