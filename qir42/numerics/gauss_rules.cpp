// Gauss-Legendre rules by Newton's method on the Legendre polynomials, and iterated
// Aitken extrapolation.
#include "qir42/numerics/gauss_rules.hpp"

#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"

namespace qir42 {
namespace {

// Finds the non-negative roots of the Legendre polynomial P_n by Newton's method in long double,
// then maps each root and its mirror image from [-1, 1] to [0, 1]. The first gausscoef() call
// builds the tables in a static object, and later calls return that same object. itaitken does not
// use the tables: it extrapolates partial sums on its own copy of the input.
gausscoef_block make_rules() {
    gausscoef_block g;
    const double pi = std::acos(-1.0);
    for (int n = 1; n <= kGaussMaxOrder; ++n) {
        for (int i = 1; i <= (n + 1) / 2; ++i) {
            // i-th root from the top, by Newton from the Chebyshev-like guess.
            long double x = std::cos(pi * (i - 0.25) / (n + 0.5));
            long double dp = 1;
            for (int it = 0; it < 100; ++it) {
                long double p0 = 1, p1 = x;
                for (int k = 2; k <= n; ++k) {
                    const long double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                dp = n * (x * p1 - p0) / (x * x - 1);
                const long double dx = p1 / dp;
                x -= dx;
                if (std::abs(static_cast<double>(dx)) < 1e-19) break;
            }
            // The loop left dp at the x before its last correction, so P_n and its derivative are
            // formed again at the final root. For n = 1 the root is 0 and dp is 1, giving w = 2
            // and a stored weight of 1.
            long double p0 = 1, p1 = x;
            for (int k = 2; k <= n; ++k) {
                const long double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (x * p1 - p0) / (x * x - 1);
            const long double w = 2 / ((1 - x * x) * dp * dp);
            // Ascending nodes: the top root is the last.
            const int hi = n - i + 1, lo = i;
            g.xgauss[n - 1][hi - 1] = static_cast<double>((1 + x) / 2);
            g.xgauss[n - 1][lo - 1] = static_cast<double>((1 - x) / 2);
            g.wgauss[n - 1][hi - 1] = static_cast<double>(w / 2);
            g.wgauss[n - 1][lo - 1] = static_cast<double>(w / 2);
        }
        if (n % 2 == 1) g.xgauss[n - 1][(n + 1) / 2 - 1] = 0.5;
    }
    return g;
}

}  // namespace

const gausscoef_block& gausscoef() {
    static const gausscoef_block g = make_rules();
    return g;
}

complex itaitken(const complex* s, int ns) {
    if (ns > 30) {
        write(unit_numbers::standard_output, "('Error in ITAITKEN - NS=',I6)", ns);
        stop();
    }
    std::vector<complex> t(s, s + ns);
    int length = ns;
    for (int sweep = 0; sweep < (ns - 1) / 2; ++sweep) {
        // Ascending p reads t[p + 1] and t[p + 2] before they are overwritten. Sums 1, 1.5, 1.75
        // give d = -0.25 and t[0] = 1 + 0.25 / 0.25 = 2; a negligible d leaves t[p] unchanged.
        for (int p = 0; p < length - 2; ++p) {
            const complex d = t[p] - 2.0 * t[p + 1] + t[p + 2];
            if (std::abs(d) > 1e-14 * std::abs(t[p])) {
                const complex diff = t[p + 1] - t[p];
                t[p] -= diff * diff / d;
            }
        }
        length -= 2;
    }
    return ns % 2 == 1 ? t[0] : t[1];
}

}  // namespace qir42
