// Grid counts of the GN3 tables from interpolation-error estimates, and the height and
// type decisions of the branch-cut tables: each axis takes the first odd count from 5 on
// whose sample lines interpolate the tabulated quantities within the tolerance, tighter
// at the shallow end than where the ground has attenuated the field.
#include <algorithm>
#include <array>
#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/gn3_tables.hpp"

namespace qir42 {
namespace {

constexpr int kFirstCount = 5;
constexpr int kLastCount = 29;
constexpr int kAxisRho = 1, kAxisZz = 2, kAxisZp = 3;

using Errors = std::array<double, 12>;

double largest(const Errors& e) { return *std::max_element(e.begin(), e.end()); }

// Largest error of a regular sample line.
double regular_error(double rho, double zz, double zp, double x1, double x2, int n, int transform, int axis) {
    Errors err{};
    sehintrperrt(rho, zz, zp, x1, x2, n, transform, axis, err.data());
    return largest(err);
}

// The three measures of a branch-cut sample line.
struct bc_line {
    double best, plain, gain, smallest;
};
bc_line branch_cut_line(double rho, double zz, double zp, double x1, double x2, int n, int transform,
                        int axis) {
    Errors best{}, plain{}, gain{};
    double smallest = 0.0;
    sehintrperrtbc(rho, zz, zp, x1, x2, n, transform, axis, best.data(), plain.data(), gain.data(), smallest);
    return {largest(best), largest(plain), largest(gain), smallest};
}

// The first count 5, 7, ..., 29 that passes, or 29.
template <class Passes>
int first_passing(Passes&& passes, int first = kFirstCount, int last = kLastCount) {
    for (int n = first; n <= last; n += 2)
        if (passes(n)) return n;
    return last;
}

// Tolerances at the shallow and the deep end of a table reaching the depth zp2.
struct tolerances {
    double shallow, deep;
};
tolerances table_tolerances(double zp2) {
    const double t0 = gndceh.k2.imag() * zp2 / sp(2.3025851f);
    const double deep = std::clamp(-0.25 * (-1.5 * (t0 + 4.0) - 2.4 * (-8.0 - t0)), -2.4, -1.5);
    return {sp(-2.4f), deep};
}

// Largest ratio of the second branch-cut part to the first over the ten quantities.
double part_ratio(bc_split_evaluator evaluator, double rho, double zz, double zp, bool first_only) {
    complex a[10], b[10];
    evaluator(rho, zz, -zp, 0, a, b);
    double q = 0.0;
    for (int k = 0; k < (first_only ? 1 : 10); ++k) {
        const double r = std::abs(b[k] / a[k]);
        if (!std::isnan(r)) q = std::max(q, r);
    }
    return q;
}

// Widens [a, b] away from a until the ratio passes at b (at most five times, b capped at
// top). Returns true when it passes; b is then the upper end of the bisection.
bool widen_until_passing(double a, double& b, double top, double tolerance, auto&& ratio) {
    for (int widenings = 0;; ++widenings) {
        if (ratio(b) < tolerance) return true;
        if (widenings == 5) return false;
        b = a + 2.0 * (b - a);
        if (b > top) {
            b = top;
            return ratio(top) < tolerance;
        }
    }
}

}  // namespace

void sehtablimt(double rh1, double rh2, double zz1, double zz2, double zp1, double zp2, int ivrh, int ivzz,
                int ivzp, int& nrh, int& nzz, int& nzp) {
    const tolerances e = table_tolerances(zp2);
    const double rho0 = std::max(rh1, std::min(sp(0.001f) * rh2, sp(1e-6f)));
    nrh = first_passing([&](int n) {
        return regular_error(rho0, zz1, zp1, rho0, rh2, n, ivrh, kAxisRho) < e.shallow &&
               regular_error(rho0, zz1, zp2, rho0, rh2, n, ivrh, kAxisRho) < e.deep;
    });
    nzz = first_passing([&](int n) {
        return regular_error(rho0, zz1, zp1, zz1, zz2, n, ivzz, kAxisZz) < e.shallow &&
               regular_error(rho0, zz1, zp2, zz1, zz2, n, ivzz, kAxisZz) < e.deep;
    });
    nzp = first_passing(
        [&](int n) { return regular_error(rho0, zz1, zp1, zp1, zp2, n, ivzp, kAxisZp) < e.shallow; });
}

void rhtablim(double rh1, double rh2, double zz1, double zp1, double zp2, int ivrh, int type, double e1,
              double e2, int& nrh) {
    if (type == 3) {
        nrh = first_passing([&](int n) {
            return branch_cut_line(rh1, zz1, zp1, rh1, rh2, n, ivrh, kAxisRho).best < e1 &&
                   branch_cut_line(rh1, zz1, zp2, rh1, rh2, n, ivrh, kAxisRho).best < e2;
        });
    } else {
        nrh = first_passing(
            [&](int n) { return regular_error(rh1, zz1, zp1, rh1, rh2, n, ivrh, kAxisRho) < e1; }, 7, 31);
    }
}

void sehtablimtbc(double rh1, double rh2, double& zz1, double& zz2, double zp1, double zp2, int first,
                  int ivrh, int ivzz, int ivzp, int& nrh, int& nzz, int& nzp, int& type, int& next_type) {
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    // Close to the source the second cut's part never separates from the first.
    if (1.5 * rh2 < k1.real() / (k2.real() - k1.real())) {
        type = next_type = 2;
        return;
    }
    const tolerances e = table_tolerances(zp2);
    rhtablim(rh1, rh2, zz1, zp1, zp2, ivrh, 3, e.shallow, e.deep, nrh);

    double zs = zz2;
    if (first == 1) {
        // The height over which the second part decays by 1e-4, refined where its ratio
        // to the first part falls below the tolerance.
        const double decay_height = sp(9.2103405f) / std::sqrt(k1 * k1 - k2 * k2).imag();
        int found = 0;
        zs = decay_height;
        if (k2.imag() == 0.0) {
            solvebcehzz(sehevalbc, rh2, zp2, zz1, zz2, 0.01, zs, found);
        } else {
            const double critical = k1.real() / (k2.real() - k1.real());
            const double rm = std::min(critical > rh1 ? critical : 0.5 * (rh1 + rh2), rh2);
            double rx = rm;
            solvebcehrh(sehevalbc, zz1, zp2, rh1, rm, rh2, 1.0, rx);
            solvebcehzz(sehevalbc, rx, zp2, zz1, decay_height, 0.01, zs, found);
        }
        if (found == 0) zs = zz2;
    }
    double zend = zz2;
    zztablimtbc(rh1, rh2, nrh, zz1, zz2, zs, first, zp1, zp2, ivrh, ivzz, ivzp, e.shallow, e.deep, type,
                next_type, nzz, nzp, zend);
    // A table that turned regular gets all its counts from the regular rule (the caller
    // applies it), so its rho count is not searched again here.
    zz2 = zend;
}

void zztablimtbc(double rh1, double rh2, int nrh, double zz1, double zz2, double zz_start, int first,
                 double zp1, double zp2, int ivrh, int ivzz, int ivzp, double e1, double e2, int& type,
                 int& next_type, int& nzz, int& nzp, double& zz_end) {
    auto rho_line = [&](double zz, double zp) {
        return branch_cut_line(rh1, zz, zp, rh1, rh2, nrh, ivrh, kAxisRho);
    };
    auto larger_gain = [&](double zz) { return std::max(rho_line(zz, zp1).gain, rho_line(zz, zp2).gain); };
    const double little = sp(0.2f);
    double zt = zz_start > zz1 ? zz_start : 2.0 * zz1;
    bool counts = true;

    if (larger_gain(zz1) < little) {
        // The split form gains nothing even at the bottom: a regular table and partner.
        zz_end = zz2;
        type = next_type = 2;
        counts = false;
    } else if (first == 0) {
        zz_end = zz2;
        type = next_type = 3;
        if (larger_gain(zz2) <= little) next_type = 2;
    } else {
        bool bisect = false;
        bool decided = false;
        for (int pass = 0; pass < 8; ++pass) {
            if (zt > zz2) zt = zz2;
            const bc_line a = rho_line(zt, zp1), b = rho_line(zt, zp2);
            if (std::max(a.gain, b.gain) <= little || (a.plain < e1 && b.plain < e2)) {
                bisect = true;
                break;
            }
            if (zt > sp(0.999f) * zz2) {
                zz_end = zz2;
                type = next_type = 3;
                decided = true;
                break;
            }
            zt = zz1 + 4.0 * (zt - zz1);
        }
        if (bisect) {
            // Where the split form stops paying: the table ends there and its partner
            // above is regular.
            double lo = zz1, hi = zt;
            double smallest = 1.0;
            for (int n = 0; n < 10; ++n) {
                const double mid = 0.5 * (lo + hi);
                const bc_line a = rho_line(mid, zp1), b = rho_line(mid, zp2);
                smallest = b.smallest;
                if (std::max(a.gain, b.gain) < little)
                    hi = mid;
                else
                    lo = mid;
                if (std::abs(hi - lo) / (zz2 - zz1) < sp(0.05f)) break;
            }
            type = 3;
            next_type = 2;
            zz_end = smallest == 0.0 ? lo : hi;
        } else if (!decided) {
            zz_end = std::min(zt, zz2);
            type = next_type = 3;
        }
    }
    if (!counts) {
        // Replaced by the regular rule for a table that is no longer a branch-cut table.
        nzz = nzp = kLastCount;
        return;
    }
    nzz = first_passing([&](int n) {
        return branch_cut_line(rh1, zz1, zp1, zz1, zz_end, n, ivzz, kAxisZz).best < e1 &&
               branch_cut_line(rh1, zz1, zp2, zz1, zz_end, n, ivzz, kAxisZz).best < e2;
    });
    nzp = first_passing([&](int n) {
        return branch_cut_line(rh1, zz1, zp1, zp1, zp2, n, ivzp, kAxisZp).best < e1 &&
               branch_cut_line(rh2, zz1, zp1, zp1, zp2, n, ivzp, kAxisZp).best < e2;
    });
}

void solvebcehrh(bc_split_evaluator evaluator, double zz, double zp, double rh1, double rh_start, double rh2,
                 double tolerance, double& rho) {
    auto ratio = [&](double r) { return part_ratio(evaluator, r, zz, zp, false); };
    double a = rh1, b = rh_start;
    if (ratio(a) < tolerance) {
        rho = a;
        return;
    }
    if (!widen_until_passing(a, b, rh2, tolerance, ratio)) {
        // No crossing within reach: the last radius tried.
        rho = b;
        return;
    }
    rho = b;
    for (int n = 0; n < 20; ++n) {
        const double mid = 0.5 * (a + b);
        rho = mid;
        if (ratio(mid) < tolerance)
            b = mid;
        else
            a = mid;
        if ((b - a) / (rh_start - rh1) < sp(0.01f)) break;
    }
}

void solvebcehzz(bc_split_evaluator evaluator, double rho, double zp, double zz1, double zz_max,
                 double tolerance, double& zz, int& found) {
    found = 0;
    auto ratio = [&](double z) { return part_ratio(evaluator, rho, z, zp, false); };
    double a = zz1, b = zz;
    if (ratio(a) < tolerance) {
        zz = a;
        return;
    }
    if (!widen_until_passing(a, b, zz_max, tolerance, ratio)) {
        zz = b;
        return;
    }
    for (int n = 0; n < 20; ++n) {
        const double mid = 0.5 * (a + b);
        if (part_ratio(evaluator, rho, mid, zp, true) < tolerance)
            b = mid;
        else
            a = mid;
        if ((b - a) / (zz_max - zz1) < 0.01) {
            zz = b;
            found = 1;
            return;
        }
    }
    zz = b;
}

}  // namespace qir42
