// Reflection coefficients: see reflection.hpp.
#include "qir42/kernels/reflection.hpp"

#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"

namespace qir42 {

Reflection reflection_coefficients(double xi, double yi, double zi, double xj, double yj, double zj,
                                   complex zrat, complex eta, bool screen) {
    if (screen && gnd.radial_count != 0) {
        const double h = zi + zj;
        // Specular point, weighted by the heights: zj = 1, zi = 3, xj = 0, xi = 4 gives xs = 1.
        const double xs = (xj * zi + xi * zj) / h, ys = (yj * zi + yi * zj) / h;
        const double na = gnd.radial_count * gnd.radial_radius;
        const double r = std::sqrt(xs * xs + ys * ys + na * na);
        if (r <= gnd.radial_length) {
            const complex zs = complex(0.0, gnd.omega * constn.mu0) * r * std::log(r / na) /
                               static_cast<double>(gnd.radial_count);
            // The screen impedance acts in parallel with the ground's eta * zrat, and the result
            // is divided by eta again.
            zrat = zrat * zs / (eta * zrat + zs);
        }
    }
    Reflection out;
    const double rho = std::hypot(xi - xj, yi - yj);
    // On a common vertical u stays zero and cos_theta 1. There rv = -rh, so callers need no
    // direction for u.
    if (rho >= sp(1e-10f)) {
        const double h = zi + zj;
        out.cos_theta = std::abs(h) / std::sqrt(h * h + rho * rho);
        out.ux = -(yi - yj) / rho;
        out.uy = (xi - xj) / rho;
    }
    const double c = out.cos_theta;
    const complex p = std::sqrt(1.0 - zrat * zrat * (1.0 - c * c));
    // A zrat of zero gives rv = 1 and rh = -1, the perfect conductor.
    out.rv = (c - zrat * p) / (c + zrat * p);
    out.rh = (zrat * c - p) / (zrat * c + p);
    return out;
}

}  // namespace qir42
