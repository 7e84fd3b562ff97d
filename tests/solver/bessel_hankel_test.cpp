// J0 and H0(1) of complex argument against independent references: long-double power
// series written here, the standard library's real-argument Bessel functions, and the
// Wronskian J0 Y0' - J0' Y0 = 2/(pi w); and the series and asymptotic forms where the
// functions switch from one to the other.
#include "solver/shared/bessel_hankel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "solver/shared/sommerfeld_failure.hpp"

namespace {

using qir2c::FunctionWithDerivative;
using cd = std::complex<double>;
using cl = std::complex<long double>;

constexpr long double kPiL = 3.141592653589793238462643383279502884L;
constexpr long double kEulerL = 0.577215664901532860606512090082402431L;

// Power series of J0, J1 and Y0 in long double, summed until the terms are negligible.
struct Reference {
    cl j0, j1, y0;
};

Reference reference_series(cd w_in) {
    const cl w(w_in.real(), w_in.imag());
    const cl q = -w * w / 4.0L;  // (-w^2/4)
    cl term0 = 1.0L;             // (-w^2/4)^k / (k!)^2
    cl term1 = w / 2.0L;         // (w/2) (-w^2/4)^k / (k! (k+1)!)
    cl j0 = term0, j1 = term1, harmonic_sum = 0.0L;
    long double harmonic = 0.0L;
    for (int k = 1; k < 80; ++k) {
        term0 *= q / static_cast<long double>(k * k);
        term1 *= q / static_cast<long double>(k * (k + 1));
        harmonic += 1.0L / k;
        j0 += term0;
        j1 += term1;
        harmonic_sum += harmonic * term0;  // sum H_k (-w^2/4)^k / (k!)^2
    }
    const cl y0 = (2.0L / kPiL) * ((std::log(w / 2.0L) + kEulerL) * j0 - harmonic_sum);
    return {j0, j1, y0};
}

cd to_cd(cl z) { return {static_cast<double>(z.real()), static_cast<double>(z.imag())}; }

// |got - want| measured against max(|want|, floor), so that values near a zero of the
// function are judged against its scale rather than against almost nothing.
double relative_error(cd got, cd want, double floor = 0.1) {
    return std::abs(got - want) / std::max(std::abs(want), floor);
}

// Accuracy the grids rely on: the series are good to a few 1e-7; the two-term asymptotic
// forms to about 1e-4 at the edge of their range (|w| = 6 for J0, |w| = 4 for H0), better
// farther out. The asymptotic forms hold in the sectors the Sommerfeld contours use:
// the right half-plane for J0, arg w from about -0.5 to pi for H0.
struct Case {
    cd w;
    double tolerance;
};

const std::vector<Case> kBesselCases = {
    {{0.5, 0.0}, 2e-6},   {{1.0, 1.0}, 2e-6},  {{2.0, -1.5}, 2e-6}, {{-1.0, 2.0}, 2e-6}, {{0.0, 3.0}, 2e-6},
    {{-2.5, -2.5}, 2e-6}, {{4.5, -0.5}, 2e-6}, {{5.5, -2.0}, 2e-6},                       // series
    {{6.0, -0.3}, 1e-4},  {{6.2, 0.3}, 1e-4},  {{5.0, -4.0}, 1e-4}, {{8.0, -1.0}, 3e-5},  // blend, asymptotic
    {{20.0, -3.0}, 1e-6}, {{4.0, 6.0}, 1e-4},
};

const std::vector<Case> kHankelCases = {
    {{0.5, 0.0}, 2e-6},   {{1.0, 1.0}, 2e-6},   {{-1.0, 2.0}, 2e-6}, {{0.0, 3.0}, 2e-6},
    {{3.0, -1.2}, 2e-6},  {{-3.5, 1.0}, 2e-6},  {{3.9, 0.5}, 3e-4},  {{-4.0, 0.6}, 3e-4},  // series, blend
    {{4.5, -1.5}, 3e-4},  {{-5.0, 4.0}, 1e-4},  {{8.0, 1.0}, 3e-5},  {{-7.0, 0.2}, 3e-5},  // asymptotic
    {{25.0, -2.0}, 1e-6}, {{-2.0, 15.0}, 1e-6},
};

TEST(BesselJ0, MatchesPowerSeries) {
    for (const Case& c : kBesselCases) {
        SCOPED_TRACE(testing::Message() << "w = " << c.w);
        const Reference ref = reference_series(c.w);
        const FunctionWithDerivative j = qir2c::bessel_j0(c.w);
        EXPECT_LT(relative_error(j.value, to_cd(ref.j0)), c.tolerance);
        EXPECT_LT(relative_error(j.derivative, -to_cd(ref.j1)), c.tolerance);  // J0' = -J1
    }
}

TEST(HankelH0, MatchesPowerSeriesAndSatisfiesTheWronskian) {
    const cd i(0.0, 1.0);
    for (const Case& c : kHankelCases) {
        SCOPED_TRACE(testing::Message() << "w = " << c.w);
        const Reference ref = reference_series(c.w);
        const FunctionWithDerivative h = qir2c::hankel(c.w);
        EXPECT_LT(relative_error(h.value, to_cd(ref.j0 + cl(0.0L, 1.0L) * ref.y0)), c.tolerance);

        // Y0 and Y0' recovered from H0 = J0 + j Y0, against the Wronskian 2 / (pi w). Away
        // from the real axis the two products are large and cancel: judge against their size.
        const FunctionWithDerivative j = qir2c::bessel_j0(c.w);
        const cd y = -i * (h.value - j.value);
        const cd yd = -i * (h.derivative - j.derivative);
        const double scale = std::abs(j.value * yd) + std::abs(j.derivative * y);
        EXPECT_LT(std::abs(j.value * yd - j.derivative * y - 2.0 / (M_PI * c.w)) / scale, 2.0 * c.tolerance);
    }
}

TEST(BesselAndHankel, MatchTheStandardLibraryOnTheRealAxis) {
    for (const double x : {0.01, 0.3, 1.0, 2.5, 3.9, 4.05, 5.0, 6.05, 7.0, 10.0, 20.0, 35.0}) {
        SCOPED_TRACE(testing::Message() << "x = " << x);
        const double j0 = std::cyl_bessel_j(0.0, x), j1 = std::cyl_bessel_j(1.0, x);
        const double y0 = std::cyl_neumann(0.0, x), y1 = std::cyl_neumann(1.0, x);
        const double j_tolerance = x < 6.0 ? 2e-6 : 1e-4;
        const double h_tolerance = x < 3.9 ? 2e-6 : 3e-4;
        const FunctionWithDerivative j = qir2c::bessel_j0(x);
        EXPECT_LT(relative_error(j.value, j0), j_tolerance);
        EXPECT_LT(relative_error(j.derivative, -j1), j_tolerance);
        const FunctionWithDerivative h = qir2c::hankel(x);
        EXPECT_LT(relative_error(h.value, cd(j0, y0)), h_tolerance);
        EXPECT_LT(relative_error(h.derivative, cd(-j1, -y1)), h_tolerance);
    }
}

// Where a function blends its series into its asymptotic form, the two must agree, or
// the blend would put a bump into the integrands.
TEST(BesselAndHankel, SeriesAndAsymptoticFormsAgreeWhereTheyMeet) {
    struct Band {
        const char* name;
        FunctionWithDerivative (*series)(cd);
        FunctionWithDerivative (*asymptotic)(cd);
        double inner, outer;         // |w| at the two edges of the blend
        std::vector<double> phases;  // the sector the contours use the function in
        double tolerance;
    };
    const Band bands[] = {
        {"J0",
         qir2c::bessel_j0_series,
         qir2c::bessel_j0_asymptotic,
         6.0,
         6.1,
         {-1.5, -0.8, -0.4, 0.0, 0.8, 1.5},
         1e-4},
        {"H0",
         qir2c::hankel_series,
         qir2c::hankel_asymptotic,
         4.0,
         4.1,
         {-0.5, 0.0, 0.7, 1.6, 2.5, 3.1},
         3e-4},
    };
    for (const Band& band : bands) {
        for (const double r : {band.inner, 0.5 * (band.inner + band.outer), band.outer}) {
            for (const double phase : band.phases) {
                const cd w = std::polar(r, phase);
                SCOPED_TRACE(testing::Message() << band.name << " at w = " << w);
                const FunctionWithDerivative s = band.series(w), a = band.asymptotic(w);
                EXPECT_LT(relative_error(a.value, s.value), band.tolerance);
                EXPECT_LT(relative_error(a.derivative, s.derivative), band.tolerance);
            }
        }
    }
}

TEST(BesselAndHankel, BlendStaysBetweenItsTwoForms) {
    // Inside the band the blended value lies on the segment between series and asymptotic.
    for (const double r : {6.02, 6.05, 6.08}) {
        const cd w = std::polar(r, 0.4);
        const cd s = qir2c::bessel_j0_series(w).value, a = qir2c::bessel_j0_asymptotic(w).value;
        const cd b = qir2c::bessel_j0(w).value;
        EXPECT_LE(std::abs(b - s) + std::abs(b - a), std::abs(s - a) * (1.0 + 1e-9) + 1e-15) << "r = " << r;
    }
}

TEST(BesselJ0, TinyArgumentUsesTheLeadingTerms) {
    const cd w(3e-7, -4e-7);  // |w|^2 = 2.5e-13
    const FunctionWithDerivative j = qir2c::bessel_j0(w);
    EXPECT_EQ(j.value, cd(1.0, 0.0));
    EXPECT_EQ(j.derivative, -0.5 * w);
}

TEST(HankelH0, SmallNonZeroArgumentIsComputedAndZeroIsRefused) {
    const cd w(1e-4, 2e-4);
    const Reference ref = reference_series(w);
    EXPECT_LT(relative_error(qir2c::hankel(w).value, to_cd(ref.j0 + cl(0.0L, 1.0L) * ref.y0)), 1e-8);

    try {
        qir2c::hankel(cd(0.0, 0.0));
        FAIL() << "hankel(0) returned";
    } catch (const qir2c::SommerfeldFailure& failure) {
        EXPECT_EQ(failure.status(), -7);
        EXPECT_STREQ(failure.what(), "qir2c: hankel not valid for z=0. - aborting");
    }
}

}  // namespace
