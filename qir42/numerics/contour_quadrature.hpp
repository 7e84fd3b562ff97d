// Adaptive Romberg quadrature along one straight piece of a complex integration
// contour. The piece lives in cntour; rom1 walks t in [0, 1] with a step control that
// allows each step an error in proportion to the share of the path up to its end, and
// may stop early once the integrand has become negligible. The integrand is any
// callable f(t, values) filling up to ten complex values.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "qir42/common/array.hpp"

namespace qir42 {

// The current straight contour piece and the path length covered before it; one per
// thread, as every thread integrates its own contours.
struct cntour_block {
    complex cstart;
    complex cend;
    double cdist = 0;
};
inline thread_local cntour_block cntour;

constexpr int kRom1MaxComponents = 10;
using Rom1Values = std::array<complex, kRom1MaxComponents>;

// z(t) on the current piece and dz/dt.
inline void lambda(double t, complex& z, complex& dz) {
    dz = cntour.cend - cntour.cstart;
    z = cntour.cstart + t * dz;
}

// Convergence measure of one component: f1 the lower-order, f2 the higher-order
// estimate of one step, sum the running integral.
inline double testc(complex f1, complex f2, complex sum) {
    if (std::abs(f2) > 0.0 && std::abs((f2 - f1) / f2) < 1e-7) return 0.0;
    const complex s = sum + f2;
    const double d = std::abs(s.real()) + std::abs(s.imag());
    if (d < 1e-100) return 0.0;
    return std::abs(f2 - f1) / d;
}

namespace rom1_detail {
void report_step_limit(double t0, double h, int n, const Rom1Values* g);
}

// Integrates f over the current piece and adds the result to sum[0..n). See the file
// comment; h is the trial step (in/out), idone reports an early termination.
template <class Integrand>
void rom1(int n, Integrand&& f, complex* sum, double& h, int iflag, int& idone, double hmin, double tol) {
    idone = 0;
    const double length = std::abs(cntour.cend - cntour.cstart);
    Rom1Values g[5]{};
    double t0 = 0.0;
    f(0.0, g[0].data());
    bool reported = false;
    for (;;) {
        double step = h;
        if (t0 + step > 1.0) step = 1.0 - t0;
        f(t0 + step * 0.5, g[2].data());
        f(t0 + step, g[4].data());
        double scale = (cntour.cdist + length * (t0 + step)) / (length * step);
        Rom1Values accepted{};
        double scaled_error = 0.0;
        for (;;) {
            Rom1Values t2{};
            Rom1Values s2{};
            double e = 0.0;
            for (int i = 0; i < n; ++i) {
                const complex t1 = (step * 0.5) * (g[0][i] + g[4][i]);
                t2[i] = (t1 + step * g[2][i]) * 0.5;
                s2[i] = (4.0 * t2[i] - t1) / 3.0;
                e = std::max(e, testc(t2[i], s2[i], sum[i]));
            }
            if (e * scale <= 5e-5) {
                accepted = s2;
                scaled_error = 0.0;
                break;
            }
            f(t0 + step * 0.25, g[1].data());
            f(t0 + step * 0.75, g[3].data());
            Rom1Values r{};
            e = 0.0;
            for (int i = 0; i < n; ++i) {
                const complex t4 = (t2[i] + (step * 0.5) * (g[1][i] + g[3][i])) * 0.5;
                const complex s4 = (4.0 * t4 - t2[i]) / 3.0;
                r[i] = (16.0 * s4 - s2[i]) / 15.0;
                e = std::max(e, testc(s4, r[i], sum[i]));
            }
            scaled_error = e * scale;
            if (scaled_error <= 5e-5) {
                accepted = r;
                break;
            }
            if (step >= hmin) {
                step *= 0.5;
                h = step;
                g[4] = g[2];
                g[2] = g[1];
                scale = (cntour.cdist + length * (t0 + step)) / (length * step);
                continue;
            }
            if (!reported) {
                rom1_detail::report_step_limit(t0, step, n, g);
                reported = true;
            }
            accepted = r;
            break;
        }
        bool negligible = iflag != 0;
        for (int i = 0; i < n; ++i) {
            sum[i] += accepted[i];
            if (std::abs(accepted[i]) > std::abs(sum[i]) * tol / scale) negligible = false;
        }
        if (negligible) {
            idone = 1;
            cntour.cdist += length * (t0 + step);
            return;
        }
        t0 += step;
        if (std::abs(t0 - 1.0) < 1e-6) {
            cntour.cdist += length * t0;
            return;
        }
        g[0] = g[4];
        if (scaled_error < 5e-6 && h < 0.9999) h *= 2.0;
    }
}

}  // namespace qir42
