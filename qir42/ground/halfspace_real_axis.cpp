// Gauss interval rule of the real-axis half-space integrand and the extrapolated tails
// of its J0 and J1 parts, summed between successive extrema of the Bessel kernels.
#include <algorithm>
#include <array>
#include <cmath>

#include "qir42/data/gn3_blocks.hpp"
#include "qir42/numerics/bessel.hpp"
#include "qir42/numerics/gauss_rules.hpp"

namespace qir42 {
namespace {

constexpr int kTailOrder = 9;

// Integrates components first..last of the tail interval by interval and replaces them
// by the iterated-Aitken limit of the partial sums.
template <class Ends>
void tail(int first, int last, int kernel, int max_terms, double rho, Ends&& end, complex* sum) {
    std::array<std::array<complex, 12>, 10> partial{};
    for (int j = first; j <= last; ++j) partial[j - 1][0] = sum[j - 1];
    int k = 1;
    complex inc[10]{};
    for (;;) {
        ++k;
        sehgaussra(first, last, kernel, end(k - 2) / rho, end(k - 1) / rho, kTailOrder, inc);
        double q = 0.0;
        for (int j = first; j <= last; ++j) {
            const complex p = partial[j - 1][k - 2] + inc[j - 1];
            partial[j - 1][k - 1] = p;
            if (std::abs(p) > 0.0) q = std::max(q, std::abs(inc[j - 1] / p));
        }
        if ((k >= 5 && q < 1e-8) || k == max_terms) break;
    }
    for (int j = first; j <= last; ++j) sum[j - 1] = itaitken(partial[j - 1].data(), k);
}

}  // namespace

void sehgaussra(int i1, int i2, int kernel, double a, double b, int nord, complex* sum) {
    const gausscoef_block& g = gausscoef();
    for (int k = i1; k <= i2; ++k) sum[k - 1] = 0.0;
    complex v[10]{};
    for (int i = 1; i <= nord; ++i) {
        sehfuncra(kernel, a + g.x(i, nord) * (b - a), v);
        const double w = (b - a) * g.w(i, nord);
        for (int k = i1; k <= i2; ++k) sum[k - 1] += w * v[k - 1];
    }
}

void sehtailj0(int n, int nz, double rho, complex* sum) {
    tail(
        1, n, 1, 11, rho, [nz](int m) { return bj1zeros(nz + m); }, sum);
}

void sehtailj1(int i0, int n, int ne, double rho, complex* sum) {
    tail(
        i0 + 1, i0 + n, 2, 12, rho, [ne](int m) { return bj1extrema(ne + m); }, sum);
}

}  // namespace qir42
