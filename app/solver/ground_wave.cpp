// Norton ground-wave field and the Sommerfeld attenuation function.
#include "solver/ground_wave.hpp"

#include <cmath>

#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Evaluates the ground-wave field of a unit vertical and a unit horizontal current element from
// closed formulas. norton_ground_wave turns each path into the sine and cosine of its elevation,
// forms two reflection coefficients, and calls attenuation_function once for each polarisation.
// The results are sums of direct-path terms, carrying xr1, and image-path terms, carrying xr2. No
// state is kept between calls.
const complex kJ(0, 1);
// 188.365 and 2 pi as single-precision values, widened.
constexpr real kK4 = 188.36500549316406;
// Wave number for lengths measured in wavelengths.
constexpr real kWaveNumber = 6.2831854820251465;

// |z| with the squares summed in extended precision, so that the switch between the two
// series falls on the same side in both builds.
long double extended_abs(const complex& z) {
    const long double re = static_cast<long double>(z.real()), im = static_cast<long double>(z.imag());
    return std::sqrt(re * re + im * im);
}

}  // namespace

complex attenuation_function(complex p) {
    complex z = kJ * csqrt(p);
    if (extended_abs(z) <= 3.0L) {
        const complex zs = z * z;
        complex sum = z;
        complex pw = z;
        // Builds z - z^3/3 + z^5/10 - ..., which is erf(z) without its factor 2/sqrt(pi).
        // std::norm is a squared magnitude, so the loop stops at a relative term size of 1e-6. For
        // p = 0 the terms are all zero and the result is 1.
        for (int i = 1; i <= 100; ++i) {
            pw = -pw * zs / real(i);
            const complex term = pw / real(2 * i + 1);
            sum += term;
            if (std::norm(term) / std::norm(sum) < real(1e-12)) break;
        }
        return real(1) - (real(1) - real(1.128379167) * sum) * z * cexp(zs) * real(1.772453851);
    }
    // The asymptotic series holds for a non-negative real part, so z is mirrored here and erfc(-z)
    // = 2 - erfc(z) supplies the exponential term added after the loop.
    const bool negated = z.real() < 0;
    if (negated) z = -z;
    const complex zs = real(0.5) / (z * z);
    complex sum = 0;
    complex term = 1;
    // Each term follows from the one before: for z = 4, zs is 0.03125 and the terms begin
    // -0.03125, +0.00293, -0.00046, giving a result near 0.0287.
    for (int i = 1; i <= 6; ++i) {
        term = -term * real(2 * i - 1) * zs;
        sum += term;
    }
    if (negated) sum -= real(3.544907702) * z * cexp(z * z);
    return -sum;
}

NortonFields norton_ground_wave(complex u, complex u2, const GroundWavePath& direct,
                                const GroundWavePath& image) {
    const complex k4 = kJ * kK4;
    // Squared cosines are kept above zero because p1 and q1 divide by cpp2, which would vanish for
    // an image straight below.
    const auto floored = [](real c) { return c < real(1e-20) ? real(1e-20) : c; };

    const real sppp = direct.height / direct.distance;
    const real sppp2 = sppp * sppp;
    const real cppp2 = floored(1 - sppp2);
    const real cppp = dsqrt(cppp2);
    const real spp = image.height / image.distance;
    const real spp2 = spp * spp;
    const real cpp2 = floored(1 - spp2);
    const real cpp = dsqrt(cpp2);

    const complex rk1 = -kJ * kWaveNumber * direct.distance;
    const complex rk2 = -kJ * kWaveNumber * image.distance;
    const complex t1 = real(1) - u2 * cpp2;
    const complex t2 = csqrt(t1);
    const complex t3 = (real(1) - real(1) / rk1) / rk1;
    const complex t4 = (real(1) - real(1) / rk2) / rk2;

    // Reflection coefficients of the two polarisations and their attenuation functions.
    const complex p1 = rk2 * u2 * t1 / (2 * cpp2);
    // For u = 0.5 and an image straight below, t2 is 1 and both rv and rh are 1/3; for u = 1 both
    // vanish. u must not be zero, since omr and u2 are divisors.
    const complex rv = (spp - u * t2) / (spp + u * t2);
    const complex omr = real(1) - rv;
    const complex f = attenuation_function(real(4) * p1 / (omr * omr));
    const complex q1 = rk2 * t1 / (real(2) * u2 * cpp2);
    const complex rh = (t2 - u * spp) / (t2 + u * spp);
    const complex g = attenuation_function(real(4) * q1 / ((real(1) + rh) * (real(1) + rh)));

    const complex xr1 = direct.factor / direct.distance;
    const complex xr2 = image.factor / image.distance;

    NortonFields out;
    out.ezv =
        -k4 * (cppp2 * xr1 + rv * cpp2 * xr2 + omr * cpp2 * f * xr2 - real(2) * u * t2 * spp * xr2 / rk2 -
               (1 - 3 * sppp2) * t3 * xr1 - (1 - 3 * spp2) * t4 * xr2);

    // a1 and a5 belong to the direct path, the others to the image path. erv and ezh share them
    // all, with the image terms' signs reversed; without a direct path ezh is therefore -erv.
    const complex a1 = sppp * cppp * xr1;
    const complex a2 = rv * spp * cpp * xr2;
    const complex a3 = cpp * omr * u * t2 * f * xr2;
    const complex a4 = spp * cpp * omr * xr2 / rk2;
    const complex a5 = 3 * sppp * cppp * t3 * xr1;
    const complex a6 = real(0.5) * cpp * u * t2 * omr * xr2 / rk2;
    const complex a7 = 3 * spp * cpp * t4 * xr2;
    out.erv = k4 * (a1 + a2 - a3 + a4 - a5 + a6 - a7);
    out.ezh = k4 * (a1 - a2 + a3 - a4 - a5 - a6 + a7);

    // Factors shared by the radial and azimuthal fields of the horizontal element, so both must
    // keep using the same values.
    const complex hq = u2 * t1 - spp2 - real(1) / rk2;
    const complex hw = real(1) - u2 * (real(1) + rv) - u2 * omr * f;
    out.erh = -k4 * (sppp2 * xr1 - rv * spp2 * xr2 - u2 * t1 * omr * f * xr2 - t3 * (1 - 3 * cppp2) * xr1 +
                     t4 * (1 - 3 * cpp2) * hw * xr2 +
                     u2 * cpp2 * omr * (real(1) - real(1) / rk2) * (f * hq + real(1) / rk2) * xr2);
    out.eph = k4 * (xr1 - rh * xr2 + (rh + real(1)) * g * xr2 - t3 * xr1 + t4 * hw * xr2 +
                    real(0.5) * u2 * omr * (f * hq + real(1) / rk2) * xr2 / rk2);
    return out;
}

}  // namespace qir2c::QIR2C_BUILD
