// Bessel functions of complex and real argument and the zeros of J1: see bessel.hpp.
#include "qir42/numerics/bessel.hpp"

#include <array>
#include <cmath>

#include "qir42/common/sp.hpp"

namespace qir42 {
namespace {

// Entry 0 of each array is unused, so indices match the term number k of the series.
struct series_tables {
    std::array<double, 26> a1{};  // 1/(i + 1)
    std::array<double, 26> a2{};  // -0.25 / i^2
    std::array<int, 102> m{};     // terms for |z|^2 in [j - 1, j)
    series_tables() {
        for (int i = 1; i <= 25; ++i) {
            a2[i] = -0.25 / (static_cast<double>(i) * i);
            a1[i] = 1.0 / (i + 1.0);
        }
        for (int j = 1; j <= 101; ++j) {
            // Upper bound of |z|^2/4 in the bin, so the count holds for every argument in it. The
            // search stops at the first k with x^k/(k!)^2 below 1e-6: for j = 1, x = 0.25, the
            // fourth term is 6.8e-6 and the fifth 6.8e-8, giving 5 terms.
            const double x = j / 4.0;
            // Used if no term falls below the limit; it also keeps the series loop inside a1 and
            // a2.
            int terms = 24;
            double fact = 1.0;
            for (int k = 1; k <= 24; ++k) {
                fact *= k;
                if (std::pow(x, k) / (fact * fact) < 1e-6) {
                    terms = k;
                    break;
                }
            }
            m[j] = terms;
        }
    }
};

const series_tables& tables() {
    // Built once on the first call; the language makes this initialization safe when several
    // threads arrive together.
    static const series_tables t;
    return t;
}

void series(complex z, double r2, complex& j0, complex& j1) {
    const series_tables& t = tables();
    // bessel calls this for r2 up to about 65.61, which gives index 66 at most, well inside the
    // table.
    const int terms = t.m[static_cast<int>(std::floor(r2)) + 1];
    const complex zz = z * z;
    complex term = 1.0;
    j0 = 1.0;
    complex s1 = 1.0;
    for (int k = 1; k <= terms; ++k) {
        // Each step multiplies by -z^2/(4k^2), so one running term serves both functions; J1 only
        // divides it by k + 1. For z = 2 the terms are 1, -1, 1/4, -1/36, 1/576, and their sum is
        // already close to J0(2) = 0.2239.
        term *= zz * t.a2[k];
        j0 += term;
        s1 += term * t.a1[k];
    }
    j1 = z * 0.5 * s1;
}

void asymptotic(complex z, double r2, complex& j0, complex& j1) {
    const complex w = 1.0 / z;
    const complex w2 = w * w;
    complex p0, q0, p1, q1;
    // From |z| = 20 on, the higher powers of 1/z are negligible and the shorter polynomials do.
    if (r2 < 400.0) {
        p0 = 1.0 +
             w2 * (-0.0703125 + w2 * (0.11215209960938 + w2 * (-0.57250142097473 + 6.0740420012735 * w2)));
        q0 = w * (-0.125 + w2 * (0.0732421875 + w2 * (-0.22710800170898 + 1.7277275025845 * w2)));
        p1 = 1.0 +
             w2 * (0.1171875 + w2 * (-0.14419555664063 + w2 * (0.67659258842468 - 6.8839142681099 * w2)));
        q1 = w * (0.375 + w2 * (-0.1025390625 + w2 * (0.2775764465332 - 1.9935317337513 * w2)));
    } else {
        p0 = 1.0 + w2 * (-0.0703125 + 0.11215209960938 * w2);
        q0 = w * (-0.125 + 0.0732421875 * w2);
        p1 = 1.0 + w2 * (0.1171875 - 0.14419555664063 * w2);
        q1 = w * (0.375 - 0.1025390625 * w2);
    }
    // Phase of J0, z - pi/4. J1 lags it by a further pi/2, which turns its cosine into s and its
    // minus sine into c, hence the different pairing in the last line.
    const complex chi = z - 0.7853981635;
    const complex e = std::exp(complex(0.0, 1.0) * chi);
    // One complex exponential gives both the cosine and the sine.
    const complex ei = 1.0 / e;
    const complex c = (e + ei) * 0.5;
    const complex s = (e - ei) * complex(0.0, -0.5);
    const complex f = 0.7978845608 * std::sqrt(w);
    j0 = f * (p0 * c - q0 * s);
    j1 = f * (p1 * s + q1 * c);
}

constexpr std::array<float, 120> kJ1Zeros = {
    3.831706f,   7.015587f,   10.173468f,  13.323692f,  16.470630f,  19.615859f,  22.760084f,  25.903672f,
    29.046829f,  32.189680f,  35.332308f,  38.474766f,  41.617094f,  44.759319f,  47.901461f,  51.043535f,
    54.185554f,  57.327525f,  60.469458f,  63.611357f,  66.753227f,  69.895072f,  73.036895f,  76.178700f,
    79.320487f,  82.462260f,  85.604019f,  88.745767f,  91.887504f,  95.029232f,  98.170951f,  101.312662f,
    104.454366f, 107.596063f, 110.737755f, 113.879441f, 117.021122f, 120.162798f, 123.304470f, 126.446139f,
    129.587803f, 132.729464f, 135.871122f, 139.012777f, 142.154430f, 145.296079f, 148.437727f, 151.579372f,
    154.721015f, 157.862655f, 161.004294f, 164.145932f, 167.287567f, 170.429201f, 173.570834f, 176.712465f,
    179.854094f, 182.995723f, 186.137350f, 189.278976f, 192.420601f, 195.562225f, 198.703848f, 201.845470f,
    204.987091f, 208.128712f, 211.270331f, 214.411950f, 217.553568f, 220.695185f, 223.836801f, 226.978417f,
    230.120032f, 233.261647f, 236.403261f, 239.544874f, 242.686487f, 245.828100f, 248.969712f, 252.111323f,
    255.252934f, 258.394544f, 261.536155f, 264.677764f, 267.819374f, 270.960982f, 274.102591f, 277.244199f,
    280.385807f, 283.527414f, 286.669022f, 289.810628f, 292.952235f, 296.093841f, 299.235447f, 302.377053f,
    305.518658f, 308.660263f, 311.801868f, 314.943473f, 318.085077f, 321.226681f, 324.368285f, 327.509889f,
    330.651493f, 333.793096f, 336.934699f, 340.076302f, 343.217905f, 346.359507f, 349.501110f, 352.642712f,
    355.784314f, 358.925916f, 362.067518f, 365.209119f, 368.350721f, 371.492322f, 374.633923f, 377.775524f,
};

// Zero 0 is taken as 0, which bj1extrema needs for its first interval.
double zero_of_j1(int n) {
    if (n <= 0) return 0.0;
    // The two-term formula below is too coarse for small n: for n = 1 it gives about 3.8315
    // instead of 3.8317. Past the table its error is far smaller.
    if (n <= 120) return sp(kJ1Zeros[n - 1]);
    const float k = static_cast<float>(n) + 0.25f;
    // Large zeros lie near (n + 1/4) pi, corrected by the first term in 1/beta; n = 121 gives
    // about 380.917, one pi above the last table entry.
    const double beta = sp(k) * sp(3.1415927f);
    return beta - 3.0 / (8.0 * beta);
}

}  // namespace

void bessel(complex z, complex& j0, complex& j1) {
    // The squared modulus avoids a square root, so the limits below are squares too: 64 is |z| = 8
    // and 65.61 is |z| = 8.1.
    const double r2 = std::norm(z);
    // For |z| below 1e-6 the next terms are smaller by a factor of order |z|^2 and are dropped.
    if (r2 < 1e-12) {
        j0 = 1.0;
        j1 = z * 0.5;
        return;
    }
    if (r2 <= 64.0) {
        series(z, r2, j0, j1);
        return;
    }
    if (r2 > sp(65.61f)) {
        asymptotic(z, r2, j0, j1);
        return;
    }
    complex s0, s1, a0, a1;
    series(z, r2, s0, s1);
    asymptotic(z, r2, a0, a1);
    // Runs from 1 at |z| = 8 to -1 at 8.1, so the weights pass smoothly from the series to the
    // asymptotic form; at 8.05 each counts one half. Without the blend the small mismatch of the
    // two forms would show as a step.
    const double c = std::cos((std::sqrt(r2) - 8.0) * sp(31.415926f));
    j0 = ((1.0 + c) * s0 + (1.0 - c) * a0) * 0.5;
    j1 = ((1.0 + c) * s1 + (1.0 - c) * a1) * 0.5;
}

double bessj0(double x) {
    const double ax = std::abs(x);
    // J0 is even, so only the square of x enters here, and the other branch works on |x|.
    if (ax <= 3.0) {
        const double y = (x / 3.0) * (x / 3.0);
        return 1.0 +
               y * (-2.2499997 +
                    y * (1.2656208 + y * (-0.3163866 + y * (0.0444479 + y * (-0.0039444 + y * 0.00021)))));
    }
    const double y = 3.0 / ax;
    const double f0 =
        0.79788456 +
        y * (-0.00000077 +
             y * (-0.00552740 + y * (-0.00009512 + y * (0.00137237 + y * (-0.00072805 + y * 0.00014476)))));
    const double t0 =
        ax - 0.78539816 +
        y * (-0.04166397 +
             y * (-0.00003954 + y * (0.00262573 + y * (-0.00054125 + y * (-0.00029333 + y * 0.00013558)))));
    // Modulus and phase form: f0 and t0 vary slowly in 3/|x|, and the cosine carries the
    // oscillation.
    return f0 * std::cos(t0) / std::sqrt(ax);
}

double bessj1(double x) {
    const double ax = std::abs(x);
    if (ax <= 3.0) {
        const double y = (x / 3.0) * (x / 3.0);
        return x *
               (0.5 + y * (-0.56249985 +
                           y * (0.21093573 +
                                y * (-0.03954289 + y * (0.00443319 + y * (-0.00031761 + y * 0.00001109))))));
    }
    const double y = 3.0 / ax;
    const double f1 =
        0.79788456 +
        y * (0.00000156 +
             y * (0.01659667 + y * (0.00017105 + y * (-0.00249511 + y * (0.00113653 - y * 0.00020033)))));
    const double t1 =
        ax - 2.35619449 +
        y * (0.12499612 +
             y * (0.00005650 + y * (-0.00637879 + y * (0.00074348 + y * (0.00079824 - y * 0.00029166)))));
    const double v = f1 * std::cos(t1) / std::sqrt(ax);
    // The large-argument branch was computed for |x|; J1 is odd, so the sign is put back here. The
    // polynomial branch gets it from its factor x.
    return x < 0.0 ? -v : v;
}

double bj1zeros(int n) { return zero_of_j1(n); }

// For n = 1 this is half the first zero, about 1.9159.
double bj1extrema(int n) { return (zero_of_j1(n - 1) + zero_of_j1(n)) * 0.5; }

}  // namespace qir42
