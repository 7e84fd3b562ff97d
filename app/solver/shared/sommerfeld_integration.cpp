// Adaptive Romberg integration over one contour piece and the Shanks-extrapolated sum of
// pieces out to infinity.
#include "solver/shared/sommerfeld_integration.hpp"

#include <algorithm>
#include <cmath>

#include "solver/shared/sommerfeld_failure.hpp"

namespace qir2c {
namespace {

using cdouble = std::complex<double>;

constexpr int kMaxIntervals = 131072;
constexpr double kRangeEpsilon = 1.0 / (1e4 * kMaxIntervals);  // 7.62939453125e-10
constexpr double kRombergTolerance = 1e-4;
constexpr int kMaxShanksPasses = 20;

SixValues operator+(const SixValues& a, const SixValues& b) {
    SixValues r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = a[i] + b[i];
    return r;
}

SixValues& operator+=(SixValues& a, const SixValues& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
    return a;
}

// A Romberg estimate is accepted when both parts of its change from the coarser one are
// small against the larger part of the finer one, for all six values.
bool romberg_agrees(const SixValues& coarse, const SixValues& fine) {
    for (std::size_t i = 0; i < fine.size(); ++i) {
        const double den = std::max(std::abs(fine[i].real()), std::abs(fine[i].imag()));
        if (den < 1e-37) continue;
        const cdouble d = coarse[i] - fine[i];
        if (std::abs(d.real()) / den > kRombergTolerance || std::abs(d.imag()) / den > kRombergTolerance)
            return false;
    }
    return true;
}

double l1_norm(cdouble z) { return std::abs(z.real()) + std::abs(z.imag()); }

// One Shanks extrapolation e(a0, a1, a2) = a0 - (a1 - a0)^2 / (a2 - 2 a1 + a0), or a0 when
// the denominator vanishes.
cdouble shanks(cdouble a0, cdouble a1, cdouble a2) {
    const cdouble den = a0 + a2 - 2.0 * a1;
    if (den == cdouble(0.0, 0.0)) return a0;
    const cdouble d = a1 - a0;
    return a0 - d * d / den;
}

}  // namespace

SixValues contour_romberg(const ContourIntegrand& f, cdouble a, cdouble b, int initial_intervals) {
    const cdouble dlambda = b - a;
    const auto at = [&](double t) { return f(a + t * dlambda, dlambda); };

    SixValues sum{};
    int intervals = std::max(initial_intervals, 1);
    int accepted_run = 0;  // grows while steps pass easily; a long run lets the step double
    double t = 0.0;
    SixValues g1 = at(0.0);
    for (;;) {
        double h = 1.0 / intervals;
        if (t + h > 1.0) {
            h = 1.0 - t;
            if (h <= kRangeEpsilon) break;
        }
        SixValues g3 = at(t + 0.5 * h);
        SixValues g5 = at(t + h);
        for (;;) {
            // Trapezoid on h, on h/2, and their Richardson extrapolation.
            SixValues t00, t01, t10;
            for (std::size_t i = 0; i < sum.size(); ++i) {
                t00[i] = (g1[i] + g5[i]) * h * 0.5;
                t01[i] = (t00[i] + h * g3[i]) * 0.5;
                t10[i] = (4.0 * t01[i] - t00[i]) / 3.0;
            }
            if (romberg_agrees(t01, t10)) {
                sum += t10;
                accepted_run += 2;
                break;
            }
            // One level more: trapezoid on h/4 and the second extrapolation.
            const SixValues g2 = at(t + 0.25 * h);
            const SixValues g4 = at(t + 0.75 * h);
            SixValues t02, t11, t20;
            for (std::size_t i = 0; i < sum.size(); ++i) {
                t02[i] = (t01[i] + (h * 0.5) * (g2[i] + g4[i])) * 0.5;
                t11[i] = (4.0 * t02[i] - t01[i]) / 3.0;
                t20[i] = (16.0 * t11[i] - t10[i]) / 15.0;
            }
            if (romberg_agrees(t11, t20)) {
                sum += t20;
                accepted_run += 1;
                break;
            }
            if (intervals >= kMaxIntervals) {
                sum += t20;  // finest step reached: take the best estimate
                accepted_run = 1;
                break;
            }
            // Halve the step; its midpoint and end are already known.
            accepted_run = 0;
            intervals *= 2;
            h *= 0.5;
            g5 = g3;
            g3 = g2;
        }
        t += h;
        if (t > 1.0 - kRangeEpsilon) break;
        g1 = g5;
        if (accepted_run >= 4 && intervals > initial_intervals) {
            intervals /= 2;
            accepted_run = 1;
        }
    }
    return sum;
}

SixValues gshank(const ContourIntegrand& f, cdouble start, cdouble step, const SixValues& seed,
                 const ContourBreak* path_break) {
    bool armed = path_break != nullptr;
    SixValues p1{};
    SixValues p2 = seed;
    cdouble a;
    cdouble b = start;
    // Shanks table: rows q1 and q2, columns 1 ... kMaxShanksPasses (column 0 unused).
    std::array<SixValues, kMaxShanksPasses + 1> q1{};
    std::array<SixValues, kMaxShanksPasses + 1> q2{};

    // Moves b one piece on; when the break is hit, cuts the piece at the break point and
    // bends the path. Returns whether it bent.
    const auto advance = [&]() {
        a = b;
        b = b + step;
        if (armed && b.real() >= path_break->point.real()) {
            armed = false;
            b = path_break->point;
            step = path_break->step_after;
            return true;
        }
        return false;
    };

    for (bool restart = true; restart;) {
        restart = false;
        for (int n = 1; n <= kMaxShanksPasses; ++n) {
            if (advance()) {
                p2 += contour_romberg(f, a, b, 2);
                restart = true;  // the Shanks table starts anew after the bend
                break;
            }
            p1 = p2 + contour_romberg(f, a, b, 2);
            if (advance()) {
                p2 = p1 + contour_romberg(f, a, b, 2);
                restart = true;
                break;
            }
            p2 = p1 + contour_romberg(f, a, b, 2);

            double largest = 0.0;
            for (std::size_t v = 0; v < seed.size(); ++v) {
                cdouble s1 = p1[v];
                cdouble s2 = p2[v];
                for (int j = 1; j < n; ++j) {
                    const cdouble u = q2[j][v];
                    const cdouble x1 = shanks(q1[j][v], u, s1);
                    const cdouble x2 = shanks(u, s1, s2);
                    q1[j][v] = s1;
                    q2[j][v] = s2;
                    s1 = x1;
                    s2 = x2;
                }
                q1[n][v] = s1;
                q2[n][v] = s2;
                largest = std::max(largest, l1_norm(s2));
            }

            bool converged = true;
            for (int j = n - std::min(n, 4) + 1; j <= n && converged; ++j) {
                for (std::size_t v = 0; v < seed.size(); ++v) {
                    const double limit = std::max(1e-4 * l1_norm(q2[j][v]), 1e-3 * 1e-4 * largest);
                    if (l1_norm(q1[j][v] - q2[j][v]) > limit) {
                        converged = false;
                        break;
                    }
                }
            }
            if (converged) {
                SixValues ans;
                for (std::size_t v = 0; v < ans.size(); ++v) ans[v] = 0.5 * (q1[n][v] + q2[n][v]);
                return ans;
            }
        }
    }
    throw SommerfeldFailure(kNoConvergenceStatus);
}

}  // namespace qir2c
