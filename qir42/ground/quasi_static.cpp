// Quasi-static half-space terms and the maps between the integral, tabulated and
// component forms of the GN3 quantities.
//
// The tabulated form rotates the paired quantities by the direction of the straight line
// between the two points (cosine rho/r, sine h/r). At r = 0 that direction, and every
// quasi-static term, is undefined: the routines return zeros there rather than the
// not-a-numbers a division would spread through a table or a matrix.
#include <array>
#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/gn3_blocks.hpp"

namespace qir42 {
namespace {

// Computes closed-form half-space terms as sets of ten integrals and converts such sets between
// forms. sehqstati and sehqsrem fill the integral form from the media constants, which setgndeh
// must have stored. sehconvitos turns integrals into the rotated form, sehconvstoc turns that into
// components, and sehconvitoc goes from integrals to components directly. Comments and helper
// lambdas count entries from 1, the arrays from 0.
constexpr complex j{0.0, 1.0};

// Mode 0 selects both groups, 1 the electric and 2 the magnetic one.
bool electric(int mode) { return mode == 0 || mode == 1; }
bool magnetic(int mode) { return mode == 0 || mode == 2; }

struct rotation {
    double c = 0, s = 0;
    bool defined = false;
};

rotation line_rotation(double rho, double zz, double zp) {
    const double h = std::abs(zz) + std::abs(zp);
    const double r = std::sqrt(rho * rho + h * h);
    // Written as a negated test so that a not-a-number distance also counts as undefined.
    if (!(r > 0.0)) return {};
    return {rho / r, h / r, true};
}

void clear(complex* out, int first, int last) {
    for (int k = first; k <= last; ++k) out[k - 1] = 0.0;
}

}  // namespace

// Principal root, except on the negative real axis, where the sign is turned: -4 with a positive
// zero imaginary part gives -2i instead of 2i.
complex sqrth1(complex z) {
    complex root = std::sqrt(z);
    if (z.real() < 0.0 && z.imag() == 0.0) root = -root;
    return root;
}

// Works from a copy of the ten inputs, so in and out may be the same array. The electric group
// fills entries 1 to 5, the magnetic group 6 to 12; a group not selected is left untouched.
void sehconvitos(double rho, double zz, double zp, int mode, const complex* in, complex* out) {
    if (!electric(mode) && !magnetic(mode)) return;
    const rotation q = line_rotation(rho, zz, zp);
    const double c = q.c, s = q.s;
    std::array<complex, 10> i{};
    for (int k = 0; k < 10; ++k) i[k] = in[k];
    auto I = [&](int k) { return i[k - 1]; };
    if (electric(mode)) {
        if (!q.defined) {
            clear(out, 1, 5);
        } else {
            const complex x = I(2) - I(1) - I(7);
            // The matrix (c, s; s, -c) is its own inverse. With c = 0.6, s = 0.8, I(6) = 1 and
            // I(1) = 2 the pair is 2.2 and -0.4, from which sehconvstoc recovers 1 and 2.
            out[0] = c * I(6) + s * I(1);
            out[1] = s * I(6) - c * I(1);
            out[2] = c * x - s * I(8);
            out[3] = s * x + c * I(8);
            out[4] = -(I(2) + I(7));
        }
    }
    if (magnetic(mode)) {
        if (!q.defined) {
            clear(out, 6, 12);
        } else {
            out[5] = rho * I(7);
            out[6] = c * (I(3) - I(10)) - s * I(9);
            out[7] = s * (I(3) - I(10)) + c * I(9);
            out[8] = I(3) - I(5) + I(10);
            out[9] = c * (I(4) - I(10)) + s * I(9);
            out[10] = s * (I(4) - I(10)) - c * I(9);
            out[11] = I(4) - I(5) + I(10);
        }
    }
}

// Gives the same nine values as sehconvitos followed by sehconvstoc, but needs no direction and so
// no special case at r = 0.
void sehconvitoc(double rho, int mode, const complex* in, complex* out) {
    std::array<complex, 10> i{};
    for (int k = 0; k < 10; ++k) i[k] = in[k];
    auto I = [&](int k) { return i[k - 1]; };
    if (electric(mode)) {
        out[0] = I(6);
        out[1] = I(1);
        out[2] = I(2) - I(1) - I(7);
        out[3] = -(I(2) + I(7));
        out[4] = -I(8);
    }
    if (magnetic(mode)) {
        out[5] = rho * I(7);
        out[6] = I(3) - I(10);
        out[7] = I(3) - I(5) + I(10);
        out[8] = -I(9);
    }
}

// Undoes the rotation of sehconvitos, so it must get the same rho, zz and zp. It reads only the
// first nine entries.
void sehconvstoc(double rho, double zz, double zp, int mode, const complex* in, complex* out) {
    if (!electric(mode) && !magnetic(mode)) return;
    const rotation q = line_rotation(rho, zz, zp);
    const double c = q.c, s = q.s;
    std::array<complex, 9> t{};
    for (int k = 0; k < 9; ++k) t[k] = in[k];
    auto S = [&](int k) { return t[k - 1]; };
    if (electric(mode)) {
        if (!q.defined) {
            clear(out, 1, 5);
        } else {
            out[0] = c * S(1) + s * S(2);
            out[1] = s * S(1) - c * S(2);
            out[2] = c * S(3) + s * S(4);
            out[3] = S(5);
            out[4] = s * S(3) - c * S(4);
        }
    }
    if (magnetic(mode)) {
        if (!q.defined) {
            clear(out, 6, 9);
        } else {
            out[5] = S(6);
            out[6] = c * S(7) + s * S(8);
            out[7] = S(9);
            out[8] = s * S(7) - c * S(8);
        }
    }
}

void sehqstati(double rho, double zz, double zp, complex* out) {
    const double h = std::abs(zz) + std::abs(zp);
    const double R = std::sqrt(rho * rho + h * h);
    if (!(R > 0.0)) {
        clear(out, 1, 10);
        return;
    }
    const complex k = gndceh.k1;
    const complex A = evlceh.ksq_sum;
    const complex B = evlceh.ksq_diff;
    const complex kR = k * R;
    // u, w1 and w3 are the factors left by differentiating exp(-jkR)/R: the ninth entry, for
    // example, is half the rho derivative of G.
    const complex u = 1.0 + j * kR;
    const complex w1 = kR * kR - u;
    const complex w3 = kR * kR - 3.0 * u;
    const complex G = 2.0 * std::exp(-j * kR) / R;
    const double R2 = R * R, R4 = R2 * R2;
    out[0] = G * (R2 * w1 - h * h * w3) / (A * R4);
    out[1] = G / 2.0;
    out[2] = -G * h * u / (2.0 * R2);
    out[3] = G * h * u / (2.0 * R2);
    out[4] = G * u * h * B / (2.0 * A * R2);
    out[5] = -G * rho * h * w3 / (A * R4);
    out[6] = -G * u / (A * R2);
    out[7] = G * rho * h * w3 / (A * R4);
    out[8] = -G * rho * u / (2.0 * R2);
    // At rho = 0.003 h, R exceeds h by only 4.5e-6 of h, so the general form would subtract nearly
    // equal numbers. This branch is not reached with h = 0, because R > 0 then means rho > 0.
    if (rho <= sp(0.003f) * h) {
        // The limit rho -> 0 of the general form, which cancels badly near the axis.
        const complex kh = k * h;
        out[9] = std::exp(-j * kh) * (1.0 + j * kh) * B / (2.0 * A * h * h);
    } else {
        out[9] = B * (std::exp(-j * k * h) - h * std::exp(-j * kR) / R) / (A * rho * rho);
    }
}

void sehqsrem(double rho, double zz, double zp, complex* out) {
    const double h = std::abs(zz) + std::abs(zp);
    const double b = std::abs(zp);
    const double r = std::sqrt(rho * rho + h * h);
    // Cleared first because only entries 1 and 6 to 9 are set below; the others stay zero.
    clear(out, 1, 10);
    if (r <= sp(1e-10f)) return;
    double L;
    // L equals (r - h) / rho, which loses digits near the axis, so a series in rho/h takes over
    // there. At rho/h = 0.1 both give about 0.04988.
    if (rho / r > sp(0.1f)) {
        L = (1.0 - h / r) / (rho / r);
    } else {
        const double t = rho / h;
        L = (t / 2.0) * (1.0 - t * t / 4.0);
    }
    const complex P = evlceh.ksq_ratio;
    const complex Q = evlceh.ksq_ratio_k1;
    const complex B = evlceh.ksq_diff;
    const double r2 = r * r;
    out[0] = (Q + h * b * P / r2) / r;
    out[5] = (L * Q + b * rho * P / r2) / r;
    out[6] = -(Q + b * P / r) / (r * (1.0 + h / r));
    out[7] = (L * Q * evlceh.k2sq / evlceh.k1sq - b * rho * P / r2) / r;
    out[8] = (1.0 + 2.0 * b / r) * L * B / 4.0;
}

}  // namespace qir42
