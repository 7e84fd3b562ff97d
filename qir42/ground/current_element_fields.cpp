// Closed-form current-element fields: see current_element_fields.hpp.
#include "qir42/ground/current_element_fields.hpp"

#include <algorithm>
#include <cmath>

#include "qir42/common/sp.hpp"

namespace qir42 {

// Evaluates the field of a point current in closed form from the separation of the two points,
// with exp(-jkr)/r^3 as a common factor. The image difference calls the direct form twice, or
// expands the terms that nearly cancel. Neither keeps state, and r divides, so the points must not
// coincide.
GroundField gfdir(double rho, double zz, double zp, complex c, complex k) {
    const complex j(0.0, 1.0);
    const double h = zp - zz;
    const double r = std::sqrt(rho * rho + h * h);
    const complex q = -j * sp(29.98f) * c * std::exp(-j * k * r) / (k * k * (r * r * r));
    const complex kr = k * r;
    const complex g = kr * kr - j * kr - 1.0;
    const complex t = 3.0 / (r * r) + 3.0 * j * k / r - k * k;
    GroundField e;
    e[0] = rho * h * t * q;
    e[4] = e[0];
    e[1] = (g + h * h * t) * q;
    e[2] = (g + rho * rho * t) * q;
    e[3] = -g * q;
    return e;
}

GroundField gfdif(double rho, double zz, double zp, complex c, complex k) {
    const complex j(0.0, 1.0);
    // The series needs both heights within a thousandth of rho and a small path difference, r1 -
    // r2 being about -2 zz zp / rho. At rho = 1000 and k = 6.28, heights of 0.5 pass both tests
    // (0.5 against 1, 1.57 against 10); at rho = 100 they exceed 0.1 and the fields are subtracted
    // directly.
    if (sp(0.001f) * rho < std::max(std::abs(zp), std::abs(zz)) ||
        std::abs(k) * std::abs(zz) * std::abs(zp) > sp(0.01f) * rho) {
        const GroundField a = gfdir(rho, zz, zp, c, k);
        const GroundField b = gfdir(rho, zz, -zp, c, k);
        GroundField d;
        for (int i = 0; i < 5; ++i) d[i] = a[i] - b[i];
        return d;
    }
    const double h = zp - zz;
    const double s = -(zp + zz);
    const double r1 = std::sqrt(rho * rho + h * h);
    const double r2 = std::sqrt(rho * rho + s * s);
    const complex p1 = std::exp(-j * k * r1) / (r1 * r1 * r1);
    const complex p2 = std::exp(-j * k * r2) / (r2 * r2 * r2);
    const complex l1 = 1.0 + j * k * r1;
    const complex l2 = 1.0 + j * k * r2;
    const complex a = -j * sp(29.98f) * c / (k * k);
    const double rho2 = rho * rho;
    const complex cc = k * k * std::exp(-j * k * rho) / (rho2 * rho2);
    const double zp2 = zp * zp, zz2 = zz * zz;
    const complex k2 = k * k;
    // Only the k^2 terms are expanded about rho; the 1 + jkr terms stay exact in l1 and l2. To
    // lowest order s_ph is 2 k^2 zz zp (1 + jk rho) exp(-jk rho) / rho^3, so it vanishes with
    // either height.
    const complex s_ph = cc * zz * zp *
                         (24.0 * j * k * rho2 + 12.0 * rho * (2.0 + k2 * (zp2 + zz2)) -
                          j * k * (24.0 * (zp2 + zz2) + k2 * (zp2 + 3.0 * zz2) * (zz2 + 3.0 * zp2))) /
                         12.0;
    const complex s_rh = -4.0 * cc * zz * zp * (rho - j * k * (zp2 + zz2));
    const complex s_rv = cc * (zp / 4.0) *
                         (8.0 * rho2 - (zp2 + 3.0 * zz2) * (12.0 + 4.0 * j * k * rho) -
                          k2 * (zp2 * zp2 + 10.0 * zp2 * zz2 + 5.0 * zz2 * zz2));
    GroundField e;
    e[0] = a * (3.0 * rho * (h * p1 * l1 / (r1 * r1) - s * p2 * l2 / (r2 * r2)) - s_rv);
    e[4] = e[0];
    e[1] = a * (p1 * l1 * (3.0 * h * h / (r1 * r1) - 1.0) - p2 * l2 * (3.0 * s * s / (r2 * r2) - 1.0) + s_ph -
                s_rh);
    e[2] = a * (p1 * l1 * (3.0 * rho2 / (r1 * r1) - 1.0) - p2 * l2 * (3.0 * rho2 / (r2 * r2) - 1.0) + s_rh);
    e[3] = a * (p1 * l1 - p2 * l2 - s_ph);
    return e;
}

}  // namespace qir42
