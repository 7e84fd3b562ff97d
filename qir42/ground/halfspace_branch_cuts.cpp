// The two branch-cut integrals of the half-space quantities, which replace the Hankel
// contour far from the source, and the placement of their paths: each path starts at
// its branch point and descends along the steepest decay of the jump across the cut.
// Near a branch point the jump behaves like a square root, so the first segment is
// integrated in q = sqrt(lambda - k), and, when the pole lies close to k1, in
// s = ln(q - q_pole) to spread the pole's peak.
#include <algorithm>
#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/halfspace_contour.hpp"
#include "qir42/numerics/contour_quadrature.hpp"

namespace qir42 {
namespace {

constexpr double kRacc = 1e-7;  // decay ratio at the end of the first path
constexpr double kAcc = 1e-7;   // decay ratio at the end of the second path
constexpr int kMaxPoints = 5;

// The first path has a second mapped depth only when bc1tlim found one for this ground.
bool second_depth() { return bctrcom.bc_pole_near != 0 && bctrcom.bc_found != 0; }

double jump_f2(complex lambda) {
    complex v[10];
    integrand_at(lambda, v);
    return std::abs(v[1]);
}

double decay_depth(double a, double r) { return (std::log((std::log(-a / r) - a) / r) - a) / r; }

void finish(complex* f) {
    f[4] *= evlceh.ksq_diff;
    f[9] *= evlceh.ksq_diff;
}

}  // namespace

void bc1cont(void (*f)(double, complex*), double racc, int& n, complex* pts) {
    const double a = std::log(racc);
    const double rho = sicoord.sirho, zp = sicoord.sizp;
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    const double kl = evlceh.k_low.real();
    const complex mj(0.0, -1.0);
    sicoord.sibc = 1;
    const double d1 = decay_depth(a, rho);
    const double m0 = jump_f2(mj * d1);
    const double m1 = jump_f2(-kl + mj * d1);
    const double r2 = std::sqrt(rho * rho + zp * zp);
    const double d2 = std::max(decay_depth(a, r2), std::abs(k2));

    pts[0] = k1;
    pts[1] = k1 + mj * bctrcom.bc_t0;
    n = 2;
    if (second_depth()) pts[n++] = k1 + mj * bctrcom.bc_tlim;
    complex d = d2 * complex(zp, -rho) / r2;
    complex p = pts[n - 1] + d;
    if (m0 < m1) {
        if (p.real() < 0.0) {
            // Keep the path in the right half plane: stop it on the imaginary axis.
            p = complex(0.0, p.imag() * kl / (kl - p.real()));
            pts[n++] = p;
            if (p.imag() > -d1) pts[n++] = mj * d1;
        } else {
            pts[n++] = p;
        }
    } else {
        complex grad;
        int ifail = 1;
        for (int tries = 0; tries < 10; ++tries) {
            sifgrad(f, p, 0.1 * kl, grad, ifail);
            if (ifail == 0) break;
            p = 0.5 * (p + pts[n - 1]);
        }
        if (ifail == 0 && grad.real() <= 0.0 && grad.imag() <= 0.0) d = d2 * grad;
        pts[n] = pts[n - 1] + d;
        ++n;
    }
    sicoord.sibc = 0;
    const double m = jump_f2(k1);
    sicoord.sibc = 1;
    sifsolve(f, sp(1e-6f) * m, pts[n - 2], pts[n - 1], pts[n - 1]);
}

void bc2cont(void (*f)(double, complex*), double acc, int& n, complex* pts) {
    const double a = std::log(acc) / sicoord.sirho;
    const complex k2 = gndceh.k2;
    const double kl = evlceh.k_low.real();
    const complex j(0.0, 1.0);
    complex grad;
    int ifail = 0;
    sifgrad(f, complex(2.0 * k2.real(), k2.imag() + a), 0.1 * kl, grad, ifail);
    pts[0] = k2;
    auto descends = [&]() { return ifail == 0 && grad.real() >= 0.0 && grad.imag() < 0.0; };
    if (descends()) {
        pts[1] = k2 + (a / grad.imag()) * grad;
    } else {
        sifgrad(f, k2 + j * a, 0.1 * kl, grad, ifail);
        pts[1] = descends() ? k2 + (a / grad.imag()) * grad : k2 + j * a;
    }
    sicoord.sibc = 0;
    const double m = jump_f2(k2);
    sicoord.sibc = 2;
    sifsolve(f, acc * m, k2, pts[1], pts[1]);
    n = 2;
    const double length = std::abs(pts[1] - k2);
    if (length > kl) {
        // Keep the mapped first segment short: the square-root map is only needed near k2.
        pts[2] = pts[1];
        pts[1] = k2 + kl * (pts[2] - k2) / length;
        n = 3;
    }
}

void sehevalbc1(complex* f) {
    std::fill(f, f + 10, complex(0.0));
    const int kept_qs = sicoord.siqs;
    sicoord.siqs = 0;
    sicoord.sikrn = 1;
    sicoord.sibc = 1;
    complex pts[kMaxPoints];
    int n = 0;
    bc1cont(sehfuncs, kRacc, n, pts);
    cntour.cdist = 0.0;
    const complex k1 = gndceh.k1;
    auto mapped = [&](complex lambda) {
        const complex q = sqrth1(lambda - k1);
        return bctrcom.bc_pole_near != 0 ? std::log(q - bctrcom.pole_root) : q;
    };
    for (int i = 0; i + 1 < n; ++i) {
        const bool in_map = i == 0 || (i == 1 && second_depth());
        bctrcom.bc_state = in_map ? 1 : 0;
        const complex from = in_map ? mapped(pts[i]) : pts[i];
        const complex to = in_map ? mapped(pts[i + 1]) : pts[i + 1];
        if (contour_piece(from, to, sp(0.2f), true, f)) break;
    }
    sicoord.sibc = 0;
    finish(f);
    sicoord.siqs = kept_qs;
    if (kept_qs != 0) {
        complex q[10];
        sehqstati(sicoord.sirho, sicoord.sizz, sicoord.sizp, q);
        for (int k = 0; k < 10; ++k) f[k] -= q[k];
    }
    bctrcom.bc_state = 0;
}

void sehevalbc2(complex* f) {
    std::fill(f, f + 10, complex(0.0));
    const double zp = sicoord.sizp, rho = sicoord.sirho;
    if (std::sqrt(zp * zp + rho * rho) * evlceh.k_high.imag() < -30.0) return;
    const int kept_qs = sicoord.siqs;
    sicoord.siqs = 0;
    sicoord.sikrn = 1;
    sicoord.sibc = 2;
    complex pts[kMaxPoints];
    int n = 0;
    bc2cont(sehfuncs, kAcc, n, pts);
    cntour.cdist = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        const bool in_map = i == 0;
        bctrcom.bc_state = in_map ? 2 : 0;
        const complex from = in_map ? complex(0.0) : pts[i];
        const complex to = in_map ? sqrth1(pts[1] - gndceh.k2) : pts[i + 1];
        if (contour_piece(from, to, sp(0.2f), true, f)) break;
    }
    bctrcom.bc_state = 0;
    sicoord.sibc = 0;
    sicoord.siqs = kept_qs;
    finish(f);
}

}  // namespace qir42
