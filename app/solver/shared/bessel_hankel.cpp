// Series and asymptotic forms of J0 and H0(1) and the blend between them.
#include "solver/shared/bessel_hankel.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "solver/shared/sommerfeld_failure.hpp"

namespace qir2c {
namespace {

using cdouble = std::complex<double>;

constexpr int kSeriesLength = 25;    // coefficient index k = 0 ... 24
constexpr int kTermCountSize = 102;  // term counts for |w|^2 below 1 ... 101 (index 0 unused)
constexpr double kPi = 3.14159265358979;
constexpr double kQuarterPi = 0.7853981635;
constexpr double kSqrtTwoOverPi = 0.7978845608;
constexpr double kEulerGamma = 0.5772156649;

// Coefficients of the power series of J0, Y0 and their derivatives. term_count[i] is the
// number of terms that brings the last one below 1e-6 for every |w|^2 < i.
struct SeriesTables {
    std::array<double, kSeriesLength> alpha{};   // ratio of successive J0 terms over w^2
    std::array<double, kSeriesLength> beta{};    // turns a J0 term into the J1 term
    std::array<double, kSeriesLength> gamma3{};  // 2 * digamma sums of the Y0 series
    std::array<double, kSeriesLength> gamma4{};  // the same for the derivative of Y0
    std::array<int, kTermCountSize> bessel_terms{};
    std::array<int, kTermCountSize> hankel_terms{};
};

SeriesTables build_series_tables() {
    SeriesTables t;
    double psi = -kEulerGamma;
    for (int k = 0; k < kSeriesLength; ++k) {
        const double k1 = k + 1.0;
        t.alpha[k] = -0.25 / (k1 * k1);
        t.beta[k] = 1.0 / (k + 2.0);
        psi += 1.0 / k1;
        t.gamma3[k] = 2.0 * psi;
        t.gamma4[k] = (2.0 * psi + t.beta[k]) / (k + 2.0);
    }
    for (int i = 1; i < kTermCountSize; ++i) {
        double p = 1.0;
        t.bessel_terms[i] = t.hankel_terms[i] = 24;
        bool bessel_found = false;
        bool hankel_found = false;
        for (int k = 0; k <= 23 && !(bessel_found && hankel_found); ++k) {
            p = p * (-i) * t.alpha[k];
            if (!bessel_found && p < 1e-6) {
                t.bessel_terms[i] = k + 1;
                bessel_found = true;
            }
            if (!hankel_found && p * t.gamma3[k] < 1e-6) {
                t.hankel_terms[i] = k + 1;
                hankel_found = true;
            }
        }
    }
    return t;
}

const SeriesTables& series_tables() {
    static const SeriesTables tables = build_series_tables();
    return tables;
}

int term_count(const std::array<int, kTermCountSize>& counts, double s) {
    const double index = std::min(std::floor(s) + 1.0, static_cast<double>(kTermCountSize - 1));
    return counts[static_cast<std::size_t>(index)];
}

// The leading terms of the asymptotic expansions: P and Q of orders 0 and 1 in y = 1/w.
struct AsymptoticTerms {
    cdouble p0, p1, q0, q1;
};

AsymptoticTerms asymptotic_terms(cdouble y) {
    const cdouble y2 = y * y;
    return {1.0 + (0.1121520996 * y2 - 0.0703125) * y2, 1.0 + (0.1171875 - 0.1441955566 * y2) * y2,
            (0.0732421875 * y2 - 0.125) * y, (0.375 - 0.1025390625 * y2) * y};
}

// Raised-cosine blend: weight 1 on the series at the inner edge of the band, 0 at the outer.
FunctionWithDerivative blend(const FunctionWithDerivative& series, const FunctionWithDerivative& asymptotic,
                             double c) {
    return {0.5 * (series.value * (1.0 + c) + asymptotic.value * (1.0 - c)),
            0.5 * (series.derivative * (1.0 + c) + asymptotic.derivative * (1.0 - c))};
}

}  // namespace

FunctionWithDerivative bessel_j0_series(cdouble w) {
    const SeriesTables& t = series_tables();
    const int terms = term_count(t.bessel_terms, std::norm(w));
    const cdouble w2 = w * w;
    cdouble z = 1.0;
    cdouble j = 1.0;
    cdouble j1 = 1.0;
    for (int k = 0; k < terms; ++k) {
        z = z * t.alpha[k] * w2;
        j += z;
        j1 += t.beta[k] * z;
    }
    return {j, -0.5 * w * j1};
}

FunctionWithDerivative bessel_j0_asymptotic(cdouble w) {
    const cdouble y = 1.0 / w;
    const AsymptoticTerms a = asymptotic_terms(y);
    const cdouble e = std::exp(cdouble(0.0, 1.0) * (w - kQuarterPi));
    const cdouble c = 0.5 * (e + 1.0 / e);
    const cdouble s = cdouble(0.0, 0.5) * (1.0 / e - e);
    const cdouble k = kSqrtTwoOverPi * std::sqrt(y);
    return {k * (a.p0 * c - a.q0 * s), -k * (a.p1 * s + a.q1 * c)};
}

FunctionWithDerivative bessel_j0(cdouble w) {
    const double s = std::norm(w);
    if (s <= 1e-12) return {1.0, -0.5 * w};
    if (s <= 36.0) return bessel_j0_series(w);
    if (s > 37.21) return bessel_j0_asymptotic(w);
    const double c = std::cos((std::sqrt(s) - 6.0) * 31.4159265358979);
    return blend(bessel_j0_series(w), bessel_j0_asymptotic(w), c);
}

FunctionWithDerivative hankel_series(cdouble w) {
    const SeriesTables& t = series_tables();
    const int terms = term_count(t.hankel_terms, std::norm(w));
    const cdouble w2 = w * w;
    cdouble z = 1.0;
    cdouble j = 1.0;
    cdouble j1 = 1.0;
    cdouble y = 0.0;
    cdouble y1 = 0.0;
    for (int k = 0; k < terms; ++k) {
        z = z * t.alpha[k] * w2;
        j += z;
        j1 += t.beta[k] * z;
        y += t.gamma3[k] * z;
        y1 += t.gamma4[k] * z;
    }
    const cdouble jd = -0.5 * w * j1;
    const cdouble log_half_w = std::log(0.5 * w);
    const cdouble y0 = (2.0 * j * log_half_w - y) / kPi + 0.3674669052;
    const cdouble y0d = (2.0 / w + 2.0 * jd * log_half_w + 0.5 * y1 * w) / kPi - 0.02457850915 * w;
    const cdouble i(0.0, 1.0);
    return {j + i * y0, jd + i * y0d};
}

FunctionWithDerivative hankel_asymptotic(cdouble w) {
    const cdouble i(0.0, 1.0);
    const AsymptoticTerms a = asymptotic_terms(1.0 / w);
    const cdouble k = std::exp(i * (w - kQuarterPi)) * std::sqrt(1.0 / w) * kSqrtTwoOverPi;
    return {k * (a.p0 + i * a.q0), i * k * (a.p1 + i * a.q1)};
}

FunctionWithDerivative hankel(cdouble w) {
    const double s = std::norm(w);
    if (s == 0.0) throw SommerfeldFailure(kHankelZeroArgumentStatus);
    if (s <= 16.0) return hankel_series(w);
    if (s > 16.81) return hankel_asymptotic(w);
    const double c = std::cos((std::sqrt(s) - 4.0) * 31.41592654);
    return blend(hankel_series(w), hankel_asymptotic(w), c);
}

}  // namespace qir2c
