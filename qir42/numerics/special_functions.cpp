// Complex special functions: see special_functions.hpp. The series tables are built
// once, on first use, and never change.
#include "qir42/numerics/special_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"

namespace qir42 {
namespace {

// Evaluates Hankel functions from power series whose coefficients and term counts are tabulated
// once in series(). bessel_sums accumulates J0, J1 and the log-free parts of Y0 and Y1 in a single
// loop, and hank12 and hank2z combine them with the logarithm. For larger arguments hank12 changes
// to an asymptotic expansion that uses scaled_reciprocal and zzexp. Both Hankel routines refuse z
// = 0 before any logarithm or division.
constexpr int kTerms = 25;
constexpr int kCounts = 101;

// Coefficients of the Bessel series and the number of terms needed for |z|^2 < i.
struct BesselSeries {
    std::array<double, kTerms + 1> a1{}, a2{}, a3{}, a4{};
    std::array<int, kCounts + 1> count{};

    BesselSeries() {
        double psi = -0.5772156649;
        for (int k = 1; k <= kTerms; ++k) {
            const double dk = k;
            a1[k] = -0.25 / (dk * dk);
            a2[k] = 1.0 / (dk + 1.0);
            psi += 1.0 / dk;
            a3[k] = 2.0 * psi;
            a4[k] = (2.0 * psi + 1.0 / (dk + 1.0)) / (dk + 1.0);
        }
        for (int i = 1; i <= kCounts; ++i) {
            // t is the size of the k-th J0 term at |z|^2 = i, positive because a1 is negative. The
            // count is the first k where t * a3[k] drops below 1e-6; for i = 1 the products run
            // 0.21, 0.029, 0.0011, 2e-5, 2.3e-7, so five terms are used.
            double t = 1.0;
            int m = 24;
            for (int k = 1; k <= 24; ++k) {
                t = -t * i * a1[k];
                if (t * a3[k] < 1e-6) {
                    m = k;
                    break;
                }
            }
            count[i] = m;
        }
    }
};

const BesselSeries& series() {
    static const BesselSeries s;
    return s;
}

struct SeriesSums {
    complex j0, s2, s3, s4;
};

SeriesSums bessel_sums(complex z, int terms) {
    const BesselSeries& s = series();
    const complex z2 = z * z;
    // These are the k = 0 terms of J0 and of J1 / (z/2). The sums s3 and s4 start at zero because
    // the callers add their k = 0 terms as constants.
    SeriesSums r{1.0, 1.0, 0.0, 0.0};
    complex t = 1.0;
    for (int k = 1; k <= terms; ++k) {
        t *= s.a1[k] * z2;
        r.j0 += t;
        r.s2 += s.a2[k] * t;
        r.s3 += s.a3[k] * t;
        r.s4 += s.a4[k] * t;
    }
    return r;
}

[[noreturn]] void zero_argument(const char* routine) {
    // On standard output, where it has always gone, and on the listing, where it is read.
    const std::string line = std::string(" ") + routine + ": ERROR - CANNOT EVALUATE H(Z) FOR Z=0.";
    write_line(unit_numbers::standard_output, line);
    write_line(unit_numbers::listing, line);
    stop();
}

// 1/z divided through by the larger of |Re z| and |Im z| so that neither part overflows.
complex scaled_reciprocal(complex z) {
    // z must not be zero. After the division |w|^2 lies between 1 and 2, so squaring can neither
    // overflow nor underflow.
    const double big = std::max(std::abs(z.real()), std::abs(z.imag()));
    const complex w = z / big;
    return std::conj(w) / (std::norm(w) * big);
}

}  // namespace

complex zzexp(complex z) {
    if (z.real() > -500.0) return std::exp(z);
    return 0.0;
}

complex ccosm1(complex z) {
    // At |z| = 0.01 the result is about -5e-5, so subtracting 1 from the cosine would already lose
    // more than four digits.
    if (std::abs(z) > sp(0.01f)) return std::cos(z) - 1.0;
    const complex w = z * z;
    return -w * (0.5 + w * (-sp(1.0f / 24.0f) + w / sp(720.0f)));
}

void hank12(complex z, int kind, complex& h0, complex& h1) {
    const double zeta = std::norm(z);
    if (zeta == 0.0) zero_argument("HANK12");
    const double sigma = kind == 2 ? -1.0 : 1.0;
    const complex si(0.0, sigma);

    complex s0, s1;
    if (zeta <= sp(37.21f)) {
        // The truncated zeta + 1 is the smallest table index above |z|^2: 0.5 uses entry 1 and
        // 37.2 uses entry 38, well inside the table.
        const int m = series().count[static_cast<int>(zeta + 1.0)];
        const SeriesSums r = bessel_sums(z, m);
        const complex lz = std::log(z / 2.0);
        const complex j1 = (z / 2.0) * r.s2;
        const complex y0 = (2.0 * r.j0 * lz - r.s3) / 3.141592654 + 0.3674669052;
        const complex y1 = -((-2.0 * j1 * lz + 2.0 / z + (z / 2.0) * r.s4) / 3.141592654 - 0.0245785095 * z);
        s0 = r.j0 + si * y0;
        s1 = j1 + si * y1;
        if (zeta <= 36.0) {
            h0 = s0;
            h1 = s1;
            return;
        }
    }

    const complex rz = scaled_reciprocal(z);
    const complex u = rz * rz;
    complex p0, q0, p1, q1;
    if (zeta < 400.0) {
        p0 = 1.0 + u * (-0.0703125 + u * (0.11215209960938 + u * (-0.57250142097473 + u * 6.0740420012735)));
        q0 = rz * (-0.125 + u * (0.0732421875 + u * (-0.22710800170898 + u * 1.7277275025845)));
        p1 = 1.0 + u * (0.1171875 + u * (-0.14419555664063 + u * (0.67659258842468 - u * 6.8839142681099)));
        q1 = rz * (0.375 + u * (-0.1025390625 + u * (0.2775764465332 - u * 1.9935317337513)));
    } else {
        p0 = 1.0 + u * (-0.0703125 + u * 0.11215209960938);
        q0 = rz * (-0.125 + u * 0.0732421875);
        p1 = 1.0 + u * (0.1171875 - u * 0.14419555664063);
        q1 = rz * (0.375 - u * 0.1025390625);
    }
    const complex e = zzexp(si * (z - 0.7853981635));
    const complex a = 0.7978845608 * std::sqrt(rz) * e;
    const complex a0 = a * (p0 + si * q0);
    // The factor -si shifts the phase from pi/4, already in e, to the 3 pi/4 that order 1 needs,
    // for either kind.
    const complex a1 = -si * a * (p1 + si * q1);
    if (zeta <= sp(37.21f)) {
        // c falls from 1 at |z| = 6 to -1 at |z| = 6.1, so the weight moves smoothly from the
        // series to the expansion; at 6.05 c is 0 and both count half.
        const double c = std::cos((std::sqrt(zeta) - 6.0) * sp(31.41592654f));
        h0 = ((1.0 + c) * s0 + (1.0 - c) * a0) / 2.0;
        h1 = ((1.0 + c) * s1 + (1.0 - c) * a1) / 2.0;
        return;
    }
    h0 = a0;
    h1 = a1;
}

void hank2z(complex z, complex& h) {
    const double zeta = std::norm(z);
    if (zeta == 0.0) zero_argument("HANK2Z");
    // Below |z| = 0.05 the series reduces to its leading terms, J0 = 1 and a logarithm for Y0; the
    // added 1.5708 i supplies that 1.
    if (zeta < sp(0.0025f)) {
        h = -complex(0.0, sp(0.6366198f)) * (std::log(z) - sp(0.11593f) + complex(0.0, sp(1.5708f)));
        return;
    }
    // The cap keeps the index inside the table for larger |z|^2, where the last entry's term count
    // is used.
    const double index = std::min(std::floor(zeta + 1.0), static_cast<double>(kCounts));
    const SeriesSums r = bessel_sums(z, series().count[static_cast<int>(index)]);
    const complex y0 = (2.0 * r.j0 * std::log(z / 2.0) - r.s3) / 3.141592654 + 0.3674669052;
    h = r.j0 - complex(0.0, 1.0) * y0;
}

}  // namespace qir42
