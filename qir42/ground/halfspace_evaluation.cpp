// The ten GN3 half-space integrals at a point: dispatch between the Bessel contour, the
// Hankel contour (or its two branch-cut integrals far out) and the real axis, with the
// quasi-static part subtracted inside the integrands where it would slow convergence and
// added back in closed form.
#include <algorithm>
#include <array>
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/halfspace_contour.hpp"
#include "qir42/numerics/bessel.hpp"
#include "qir42/numerics/contour_quadrature.hpp"
#include "qir42/numerics/gauss_rules.hpp"

namespace qir42 {
namespace {

constexpr double kLn1e5 = 11.512925464970229;
constexpr double kLn1e7 = -16.11809565095832;

// The caller's quasi-static switch, kept for the call.
thread_local int iqazxx = 0;

// Depth in Re(lambda) beyond which exp(-d lambda) has decayed far enough.
double decay_limit(double d) { return (std::log((std::log(kLn1e5 / d) + kLn1e5) / d) + kLn1e5) / (d * d); }

// The integrands leave this factor out of the fifth and tenth quantities. It is applied once,
// after the sums are complete and before the closed forms of sehqstati are combined with them.
void scale_difference_terms(complex* f) {
    f[4] *= evlceh.ksq_diff;
    f[9] *= evlceh.ksq_diff;
}

void clear(complex* f) { std::fill(f, f + 10, complex(0.0)); }

}  // namespace

// Puts the geometry and switches into sicoord, which the evaluators read instead of taking
// arguments. With iqax = 1 the result stays without its quasi-static part.
void seheval(double rho, double zz, double zp, int iqax, complex* f) {
    sicoord.sirho = rho;
    sicoord.sizz = zz;
    sicoord.sizp = zp;
    sicoord.siaz = std::abs(zz);
    sicoord.siap = std::abs(zp);
    sicoord.sinc = 10;
    bctrcom.bc_state = 0;
    sicoord.sijac = 1;
    iqazxx = iqax;
    const double h = sicoord.siaz + sicoord.siap;
    sicoord.siqs = iqax;
    if (std::sqrt(h * h + rho * rho) * std::abs(gndceh.k2) < 1.0) sicoord.siqs = 1;

    const complex kl = evlceh.k_low, kh = evlceh.k_high;
    bool real_axis;
    if (iqax == 1)
        real_axis = rho * kl.real() < 1.0 && zp * kh.imag() < sp(2.3f) && h < 2.0 * rho;
    else
        real_axis = rho * kl.real() < sp(0.1f) && zz * kl.real() < sp(0.01f) && zp * kh.imag() < sp(0.5f) &&
                    h < 2.0 * rho;
    // The order of the tests matters. Once real_axis has failed, rho = 10 with h = 6 goes to
    // sehevalj, and with h = 4 to sehevalh.
    if (real_axis)
        sehevalra(5, 5, f);
    else if (h > rho / 2.0)
        sehevalj(f);
    else
        sehevalh(f);

    // Undoes only a subtraction that was switched on here without the caller asking. When siqs
    // stayed 0, sehevalra has already restored what it removed, and adding it again would count it
    // twice.
    if (iqazxx == 0 && sicoord.siqs == 1) {
        complex q[10];
        sehqstati(rho, zz, zp, q);
        for (int k = 0; k < 10; ++k) f[k] += q[k];
    }
}

void sehevalj(complex* f) {
    const double az = sicoord.siaz, ap = sicoord.siap;
    const double kl = evlceh.k_low.real(), kh = evlceh.k_high.real();
    // A height of zero gives no decay and would divide by zero, so a huge limit takes its place
    // and the minimum follows the other height.
    const double a = az > sp(1e-20f) ? decay_limit(az) + kl : 1e10 * kl;
    const double b = ap > sp(1e-20f) ? decay_limit(ap) + kh : 1e10 * kl;
    const double lambda_end = sp(1.2f) * std::min(a, b);

    clear(f);
    sicoord.sikrn = 0;
    sicoord.sibc = 0;
    // c is the height of the path above the real axis. It keeps rho * c at or below 1, because J0
    // and J1 grow like exp(|Im x|): rho = 2 and h = 8 give c = 0.125 and Im x = 0.25.
    const double c = 1.0 / std::max(az + ap, sicoord.sirho);
    cntour.cdist = 0.0;
    const complex diagonal(1.0, 1.0);
    if (evlceh.k_scale < c) {
        contour_piece(0.0, evlceh.k_scale / 10.0 * diagonal, 0.5, false, f);
        contour_piece(evlceh.k_scale / 10.0 * diagonal, c * diagonal, 0.5, false, f);
    } else {
        contour_piece(0.0, c * diagonal, 0.5, false, f);
    }
    contour_piece(c * diagonal, complex(lambda_end, c), 1.5707 * c / std::abs(lambda_end - c), true, f);
    scale_difference_terms(f);
}

void sehevalh(complex* f) {
    const double rho = sicoord.sirho;
    const double az = sicoord.siaz, ap = sicoord.siap, h = az + ap;
    if (rho < 1e-30) {
        write(unit_numbers::standard_output, "('ERROR in SEHEVALH: rho,zz,zp=',1P3E13.5)", rho, sicoord.sizz,
              sicoord.sizp);
        stop();
    }
    clear(f);
    const complex kl = evlceh.k_low, kh = evlceh.k_high;
    // Both calls return scaled results, and sehevalbc1 removes the quasi-static part when siqs
    // asks for it, so the function must return before the steps below.
    if (rho * kh.real() > 30.0 && rho > 4.0 * std::max(az, ap)) {
        complex second[10]{};
        sehevalbc1(f);
        sehevalbc2(second);
        for (int k = 0; k < 10; ++k) f[k] += second[k];
        return;
    }
    sicoord.sikrn = 1;
    sicoord.sibc = 0;
    cntour.cdist = 0.0;
    // Depth at which the kernel's decay exp(rho * v) ends the path. Squaring removes the negative
    // sign of kLn1e7: rho = 16.118 gives v = 1.2 * ln(1e-7) / 16.118 = -1.2.
    const double v = sp(1.2f) * std::log(1e-7 * (rho / kLn1e7) * (rho / kLn1e7)) / rho;
    const double step0 = std::min(1.5707 / std::max(rho, h), kl.real());
    const double r = std::sqrt(rho * rho + h * h);
    // Relative clearance of S and W around kl. With kl = 1, kh = 3, rho = 4 and h = 1 it is
    // min(0.64, 0.0055), so W and S lie at 0.9945 and 1.0055, both raised by 0.0055, and the path
    // passes above kl.
    const double tau = std::min(sp(0.8f) / (h / rho + 1.0), sp(0.006f) / r + sp(0.004f));
    const complex s(std::min((kl.real() + kh.real()) / 2.0, kl.real() * (1.0 + tau)),
                    kl.imag() + tau * kl.real());
    const complex p1(std::max(sp(1.01f) * kh.real(), sp(1.2f) * kl.real()), sp(0.95f) * kh.imag());
    const complex w(kl.real() * (1.0 - tau), s.imag());
    auto step_for = [step0](complex from, complex to) { return step0 / std::abs(to - from); };

    // Right side: across to P1 (no deeper than v), then down the descent direction.
    complex end1 = p1;
    if (-v < std::abs(p1.imag())) end1 = s + (v / (p1.imag() - s.imag())) * (p1 - s);
    contour_piece(s, end1, step_for(s, end1), false, f);
    if (v <= p1.imag()) {
        const complex end2(p1.real() + (p1.imag() - v) * h / rho, v);
        contour_piece(p1, end2, step_for(p1, end2), true, f);
    }
    // Left side, integrated outwards from S and subtracted.
    for (int k = 0; k < 10; ++k) f[k] = -f[k];
    contour_piece(s, w, 1.0, false, f);
    const complex end4(w.real() - (w.imag() - v) * h / rho, v);
    contour_piece(w, end4, step_for(w, end4), true, f);
    for (int k = 0; k < 10; ++k) f[k] = -f[k];

    // The subtracted form of the tenth quantity has no factor lambda, so the 1/x behaviour of H1
    // gives it a pole at lambda = 0. This term accounts for it, with exp(-h g1) taken at g1 = j
    // k1, and must come before the scaling.
    if (sicoord.siqs != 0) {
        const complex j(0.0, 1.0);
        f[9] -= std::exp(-j * gndceh.k1 * h) / (rho * rho * evlceh.ksq_sum);
    }
    scale_difference_terms(f);
}

void sehevalra(int nj0, int nj1, complex* f) {
    const int kept_qs = sicoord.siqs;
    // With h = 0 nothing decays exponentially along the real axis, so the quasi-static part is
    // subtracted here whatever the caller chose. The kept value decides at the end whether it is
    // added back.
    sicoord.siqs = 1;
    sicoord.sinc = nj0 + nj1;
    clear(f);
    sicoord.sikrn = 0;
    cntour.cdist = 0.0;
    const double rho = sicoord.sirho;
    const double h = sicoord.siaz + sicoord.siap;
    const complex kl = evlceh.k_low, kh = evlceh.k_high;

    // Off the axis around the branch points, back onto it beyond them.
    const complex x1(kl.real(), std::min(1.0 / std::max(h, rho), kl.real()));
    // Point where the line from x1 towards (1.1 Re kh, Im kh) meets the real axis. With kl = 1, kh
    // = 3 - j and x1 = 1 + 0.5j it is 2.65 / 1.5 = 1.77.
    const double x2 = (sp(1.1f) * kh.real() * x1.imag() - kh.imag() * kl.real()) / (x1.imag() - kh.imag());
    contour_piece(0.0, x1, 0.5, false, f);
    contour_piece(x1, x2, 0.5, false, f);

    // The first J1 extremum beyond x2, where the Bessel tails take over.
    int ne;
    double lambda_a, lambda_b;
    if (rho <= 0.0) {
        lambda_a = lambda_b = 1e30;
        ne = 0;
    } else if (x2 * rho < sp(1.9158530f)) {
        ne = 1;
        lambda_a = sp(1.9158530f) / rho;
        lambda_b = sp(3.8317060f) / rho;
    } else {
        ne = 0;
        for (int m = 2; m <= 1000; ++m) {
            if (x2 * rho < bj1extrema(m)) {
                ne = m;
                break;
            }
        }
        if (ne == 0) {
            write_line(unit_numbers::standard_output, " SEHEVALJRA: ERROR finding 1st J1 extrema");
            stop();
        }
        lambda_a = bj1extrema(ne) / rho;
        lambda_b = bj1zeros(ne) / rho;
    }

    // Exponential range: intervals that double up to the decay length pi/h, whose
    // partial sums are extrapolated once they have that length.
    const double delta = h > 1e-30 ? sp(3.1415927f) / h : 1e30;
    // c counts the intervals of full length delta and stays 0 while they still double. With x2 = 1
    // and delta = 5 the interval ends are 2, 4, 8, 13, 18, and c becomes 1 for the one from 8 to
    // 13.
    double a = x2, width = x2;
    int c = 0;
    double b;
    if (delta < x2) {
        b = x2 + delta;
        c = 1;
    } else {
        b = 2.0 * x2;
    }
    std::array<std::array<complex, 12>, 10> partial{};
    bool tails = false;
    for (int interval = 1;; ++interval) {
        if (b > lambda_a) {
            tails = true;
            break;
        }
        complex inc[10]{};
        sehgaussra(1, 10, 0, a, b, interval == 1 ? 11 : 7, inc);
        double q = 0.0;
        for (int k = 0; k < 10; ++k) f[k] += inc[k];
        for (int k = 0; k < 2; ++k)
            if (std::abs(f[k]) > 0.0) q = std::max(q, std::abs(inc[k]) / std::abs(f[k]));
        if (c > 0)
            for (int k = 0; k < 10; ++k) partial[k][c - 1] = f[k];
        if (c == 0 && q * b < 1e-8) break;
        // Extrapolation needs at least three partial sums. Stopping at c = 12 also keeps the index
        // c - 1 inside partial, which holds 12 sums for each quantity.
        if (c > 2 && (q < 1e-8 || c == 12)) {
            for (int k = 0; k < 10; ++k) f[k] = itaitken(partial[k].data(), c);
            break;
        }
        if (interval == 100) break;
        width *= 2.0;
        a = b;
        if (width <= delta) {
            b = a + width;
        } else {
            b = a + delta;
            ++c;
        }
    }
    if (tails) {
        complex inc[10]{};
        sehgaussra(1, 10, 0, a, lambda_a, 7, inc);
        for (int k = 0; k < 10; ++k) f[k] += inc[k];
        // Since J0' = -J1, lambda_b, a zero of J1, is an extremum of J0. The J0 sums run on to it
        // before their tail starts, while the J1 sums stop at lambda_a.
        sehgaussra(1, nj0, 1, lambda_a, lambda_b, 7, inc);
        for (int k = 0; k < nj0; ++k) f[k] += inc[k];
        sehtailj0(nj0, ne, rho, f);
        sehtailj1(nj0, nj1, ne, rho, f);
    }
    scale_difference_terms(f);
    sicoord.siqs = kept_qs;
    if (kept_qs == 0) {
        complex qs[10];
        sehqstati(rho, sicoord.sizz, sicoord.sizp, qs);
        for (int k = 0; k < 10; ++k) f[k] += qs[k];
    }
}

}  // namespace qir42
