// Closed-form current-element fields: the image difference on both of its paths.
#include "qir42/ground/current_element_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qir42 {
namespace {

const complex kFree(6.2831853071796, 0.0);

double largest(const GroundField& e) {
    double m = 0;
    for (const complex& v : e) m = std::max(m, std::abs(v));
    return m;
}

TEST(Gn2CurrentElement, ImageDifferenceVanishesForASourceOnTheInterface) {
    struct Case {
        double rho, zz;
        complex k;
    };
    // Series path (heights tiny against rho) and plain path alike.
    for (const Case c :
         {Case{1.0, 1e-5, kFree}, Case{1.0, 0.3, kFree}, Case{0.2, 0.05, complex(20.0, -8.0)}}) {
        const GroundField d = gfdif(c.rho, c.zz, 0.0, kFree, c.k);
        for (const complex& v : d) EXPECT_EQ(v, complex(0.0)) << c.rho << " " << c.zz;
    }
}

TEST(Gn2CurrentElement, VerticalAndHorizontalCrossTermsAreEqual) {
    for (double zz : {0.0, 0.2, -0.4})
        for (double zp : {0.1, -0.3}) {
            const GroundField e = gfdir(0.7, zz, zp, kFree, complex(9.0, -2.0));
            EXPECT_EQ(e[0], e[4]);
            const GroundField d = gfdif(0.7, zz, zp, kFree, complex(9.0, -2.0));
            EXPECT_EQ(d[0], d[4]);
        }
}

// The series replaces a difference that cancels (at these heights double precision
// still holds ten digits of it): it must agree, and be continuous where the plain path
// takes over.
TEST(Gn2CurrentElement, SeriesPathMatchesThePlainDifference) {
    struct Case {
        double rho, zz, zp;
    };
    for (const Case c : {Case{1.0, 5e-4, 4e-4}, Case{2.0, 1e-3, -5e-4}, Case{0.5, 2e-4, 4.9e-4}}) {
        const GroundField series = gfdif(c.rho, c.zz, c.zp, kFree, kFree);
        const GroundField plain_a = gfdir(c.rho, c.zz, c.zp, kFree, kFree);
        const GroundField plain_b = gfdir(c.rho, c.zz, -c.zp, kFree, kFree);
        GroundField plain;
        for (int i = 0; i < 5; ++i) plain[i] = plain_a[i] - plain_b[i];
        const double scale = largest(plain);
        ASSERT_GT(scale, 0.0);
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(std::abs(series[i] - plain[i]), 1e-4 * scale) << c.rho << " " << i;
    }
    // Just above 0.001 rho the plain difference is used: equal up to the series' error.
    const GroundField below = gfdif(1.0, 9.99e-4, 5e-4, kFree, kFree);
    const GroundField above = gfdif(1.0, 1.001e-3, 5e-4, kFree, kFree);
    for (int i = 0; i < 5; ++i) EXPECT_LT(std::abs(below[i] - above[i]), 1e-2 * largest(above)) << i;
}

}  // namespace
}  // namespace qir42
