// Gauss-Legendre rules of orders 1 to 16 on [0, 1] (gausscoef) and three drivers: one
// rule over an interval, and rules on subintervals that grow with the distance from a
// point near the axis (gaussintsx), walked from that point outwards (gaussintsub). An
// integrand is any callable f(t, values) filling n complex values (n <= 9).
#pragma once

#include <array>
#include <cmath>

#include "qir42/common/array.hpp"

namespace qir42 {

constexpr int kGaussMaxOrder = 16;
constexpr int kGaussMaxComponents = 10;
using GaussValues = std::array<complex, kGaussMaxComponents>;

// xgauss(i, n), wgauss(i, n): node and weight i of the n-point rule on [0, 1]; entries
// i > n are zero. Computed once, to the last bit of a double.
struct gausscoef_block {
    double xgauss[kGaussMaxOrder][kGaussMaxOrder]{};  // [n - 1][i - 1]
    double wgauss[kGaussMaxOrder][kGaussMaxOrder]{};
    double x(int i, int n) const { return xgauss[n - 1][i - 1]; }
    double w(int i, int n) const { return wgauss[n - 1][i - 1]; }
};
const gausscoef_block& gausscoef();

template <class Integrand>
void gaussint(double a, double b, int nord, int n, Integrand&& f, complex* sum) {
    const gausscoef_block& g = gausscoef();
    for (int k = 0; k < n; ++k) sum[k] = 0.0;
    GaussValues v{};
    for (int i = 1; i <= nord; ++i) {
        f(a + g.x(i, nord) * (b - a), v.data());
        const double w = (b - a) * g.w(i, nord);
        for (int k = 0; k < n; ++k) sum[k] += w * v[k];
    }
}

template <class Integrand>
void gaussintsx(double a, double b, double rho, double zp, int n, Integrand&& f, complex* sum) {
    for (int k = 0; k < n; ++k) sum[k] = 0.0;
    const double sigma = b >= a ? 1.0 : -1.0;
    double t = a;
    GaussValues part{};
    for (int pieces = 0; pieces < 50; ++pieces) {
        const double d = std::sqrt(rho * rho + (t - zp) * (t - zp));
        const double next = t + 2.0 * d * sigma;
        const bool last = (next - b) * sigma >= 0.0;
        gaussint(t, last ? b : next, 15, n, f, part.data());
        for (int k = 0; k < n; ++k) sum[k] += part[k];
        if (last) return;
        t = next;
    }
}

template <class Integrand>
void gaussintsub(double a, double b, double rho, double zp, int n, Integrand&& f, complex* sum) {
    if (zp <= a) {
        gaussintsx(a, b, rho, zp, n, f, sum);
        return;
    }
    if (b <= zp) {
        gaussintsx(b, a, rho, zp, n, f, sum);
        for (int k = 0; k < n; ++k) sum[k] = -sum[k];
        return;
    }
    GaussValues lower{};
    gaussintsx(zp, b, rho, zp, n, f, sum);
    gaussintsx(zp, a, rho, zp, n, f, lower.data());
    for (int k = 0; k < n; ++k) sum[k] -= lower[k];
}

// The iterated-Aitken limit of the partial sums s[0..ns) (ns <= 30).
complex itaitken(const complex* s, int ns);

}  // namespace qir42
