// Interpolation-error estimates that place the GN3 grids: n points equally spaced in an
// axis's transformed coordinate along one sample line, the exact quantities there in the
// table form, and the four-point interpolation compared with exact values at the
// midpoints. Results are decimal logarithms of the largest relative error per quantity.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "qir42/common/sp.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/gn3_tables.hpp"

namespace qir42 {
namespace {

constexpr int kLine = kSampleLineCapacity;

double forward(int transform, double x) {
    return transform == 1 ? std::sqrt(x) : transform == 2 ? std::log(x) : x;
}
double inverse(int transform, double t) { return transform == 1 ? t * t : transform == 2 ? std::exp(t) : t; }

// The point of the line with its axis coordinate replaced by x.
void on_axis(int axis, double x, double& rho, double& zz, double& zp) {
    if (axis == 1) {
        rho = x;
    } else if (axis == 2) {
        zz = x;
    } else {
        zp = x;
    }
}

double log_error(double difference, double scale) {
    const double rel = scale > 0.0 ? difference / scale : (difference > 0.0 ? 1.0 : 0.0);
    return rel < sp(1e-20f) ? -20.0 : std::log10(rel);
}

// The exact tabulated quantities at a point.
void exact(double rho, double zz, double zp, complex t[12]) {
    complex f[10];
    seheval(rho, zz, -zp, 0, f);
    sehconvitos(rho, zz, zp, 0, f, t);
}

// Lays out the sample points (physical values) in sierrcom.
void lay_out(double x1, double x2, int n, int transform, int axis) {
    sierrcom.line_count = n;
    sierrcom.line_axis = axis;
    const double t1 = forward(transform, x1), t2 = forward(transform, x2);
    const double d = n > 1 ? (t2 - t1) / (n - 1) : 0.0;
    for (int k = 1; k <= n; ++k) sierrcom.line_points(k) = inverse(transform, t1 + (k - 1) * d);
}

// The local scale of each quantity for interval k from the magnitudes at the points
// (mag[(k - 1) * 12 + q - 1]) and at the midpoint.
void local_scale(const std::array<double, kLine * 12>& mag, int n, int k, const complex e[12],
                 double scale[12]) {
    for (int q = 0; q < 12; ++q) {
        double sum = std::abs(e[q]);
        int first = k, count = 2;
        if (n >= 20) {
            first = std::min(std::max(k - 2, 1), n - 5);
            count = 6;
        } else if (n >= 10) {
            first = std::min(std::max(k - 1, 1), n - 3);
            count = 4;
        }
        for (int jj = first; jj < first + count; ++jj) sum += mag[(jj - 1) * 12 + q];
        scale[q] = sum / (count + 1);
    }
    for (const auto& pair : {std::array<int, 2>{0, 1}, {2, 3}, {5, 6}, {8, 9}}) {
        const double s = std::max(scale[pair[0]], scale[pair[1]]);
        scale[pair[0]] = scale[pair[1]] = s;
    }
}

int clamp_count(int n) { return std::min(std::max(n, 0), kLine); }

}  // namespace

void sehintrperrt(double rho, double zz, double zp, double x1, double x2, int n, int transform, int axis,
                  double* err) {
    n = clamp_count(n);
    lay_out(x1, x2, n, transform, axis);
    std::array<double, kLine * 12> mag{};
    for (int k = 1; k <= n; ++k) {
        double r = rho, z1 = zz, z2 = zp;
        on_axis(axis, sierrcom.line_points(k), r, z1, z2);
        r = std::max(r, sp(1e-6f) * (z1 + z2));
        complex t[12];
        exact(r, z1, z2, t);
        const gn3_factors x = gn3_restoring_factors(r, z1, z2);
        for (int q = 1; q <= 12; ++q) {
            sierrcom.line_set1(k, q) = t[q - 1] / (x.d1 * x.f[q - 1]);
            mag[(k - 1) * 12 + q - 1] = std::abs(t[q - 1]);
        }
    }
    for (int q = 0; q < 12; ++q) err[q] = -sp(1e20f);
    for (int k = 1; k < n; ++k) {
        double r = rho, z1 = zz, z2 = zp;
        on_axis(axis, 0.5 * (sierrcom.line_points(k) + sierrcom.line_points(k + 1)), r, z1, z2);
        complex v[12] = {}, e[12];
        ehinterptx(r, z1, z2, transform, n, v);
        exact(r, z1, z2, e);
        double scale[12];
        local_scale(mag, n, k, e, scale);
        for (int q = 0; q < 12; ++q) err[q] = std::max(err[q], log_error(std::abs(v[q] - e[q]), scale[q]));
    }
}

void sehintrperrtbc(double rho, double zz, double zp, double x1, double x2, int n, int transform, int axis,
                    double* best, double* plain, double* gain, double& smallest) {
    n = clamp_count(n);
    lay_out(x1, x2, n, transform, axis);
    std::array<double, kLine * 12> mag{};
    smallest = std::numeric_limits<double>::max();
    for (int k = 1; k <= n; ++k) {
        double r = rho, z1 = zz, z2 = zp;
        on_axis(axis, sierrcom.line_points(k), r, z1, z2);
        r = std::max(r, sp(1e-6f) * (z1 + z2));
        complex a[10], b[10], s[10];
        sehevalbc(r, z1, -z2, 0, a, b);
        if (r < sp(0.2f) * (z1 + z2)) {
            seheval(r, z1, -z2, 0, s);
        } else {
            for (int q = 0; q < 10; ++q) s[q] = a[q] + b[q];
        }
        complex ts[12], ta[12], tb[12];
        sehconvitos(r, z1, z2, 0, s, ts);
        sehconvitos(r, z1, z2, 0, a, ta);
        sehconvitos(r, z1, z2, 0, b, tb);
        const gn3_factors x = gn3_restoring_factors(r, z1, z2);
        for (int q = 1; q <= 12; ++q) {
            sierrcom.line_set1(k, q) = ts[q - 1] / (x.d1 * x.f[q - 1]);
            sierrcom.line_set2(k, q) = ta[q - 1] / (x.d1 * x.f[q - 1]);
            sierrcom.line_set3(k, q) = tb[q - 1] / (x.d2 * x.g[q - 1]);
            mag[(k - 1) * 12 + q - 1] = std::abs(ts[q - 1]);
            smallest = std::min(smallest, std::abs(sierrcom.line_set3(k, q)));
        }
    }
    for (int q = 0; q < 12; ++q) best[q] = plain[q] = gain[q] = -sp(1e20f);
    bool previous_fine = false, skipped = false;
    for (int k = 1; k < n; ++k) {
        // Where the single form was already accurate just before, every other interval
        // is enough on a fine line.
        if (n >= 16 && previous_fine && !skipped) {
            skipped = true;
            continue;
        }
        skipped = false;
        double r = rho, z1 = zz, z2 = zp;
        on_axis(axis, 0.5 * (sierrcom.line_points(k) + sierrcom.line_points(k + 1)), r, z1, z2);
        complex v1[12] = {}, v2[12] = {}, e[12];
        ehinterptbc(r, z1, z2, transform, n, v1, v2);
        exact(r, z1, z2, e);
        double scale[12];
        local_scale(mag, n, k, e, scale);
        for (int q = 0; q < 12; ++q) {
            const double g = log_error(std::abs(v1[q] - e[q]), scale[q]);
            const double h = log_error(std::abs(v2[q] - e[q]), scale[q]);
            best[q] = std::max(best[q], std::min(g, h));
            plain[q] = std::max(plain[q], g);
            if (g > -3.5) gain[q] = std::max(gain[q], g - h);
            if (q == 11) previous_fine = g < -3.5;
        }
    }
}

}  // namespace qir42
