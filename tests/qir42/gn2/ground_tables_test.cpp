// The GN2 tables of one ground: fits, grids and the evaluation built on them, against
// the Sommerfeld integrals they stand for, and continuous across their seams.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "../solution/listing_capture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/ground_field.hpp"
#include "qir42/ground/ground_table_file.hpp"
#include "qir42/ground/interpolation_grids.hpp"
#include "qir42/ground/sommerfeld_integrals.hpp"

namespace qir42 {
namespace {

// epsr 13, sigma 5 mS/m at 10 MHz.
const complex kEpsc(13.0, -8.98755);

double largest(const GroundField& e) {
    double m = 0;
    for (const complex& v : e) m = std::max(m, std::abs(v));
    return m;
}

class Gn2Tables : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        testing::ListingCapture listing;
        somntx(kEpsc, 1);
        gndcom.nreg = 3;
        gndcom.epsc = kEpsc;
        gn2_derive();
        gnd.ground_type = 2;
        lines_ = listing.lines();
    }
    static std::vector<std::string> lines_;

    // The transmitted field (element at depth d, point at height h) as the integrals give it.
    static GroundField truth(double rho, double h, double d) {
        somntx_constants();
        const GroundField e = evlub(rho, h, -d, 0);
        const double r = std::hypot(rho, h + d);
        GroundField out;
        for (int i = 0; i < 5; ++i) out[i] = e[i] / r;
        return out;
    }
    static void somntx_constants() {
        evlcom.ek1 = std::conj(6.2831853071796 * std::sqrt(kEpsc));
        evlcom.ek2 = complex(6.2831853071796, -0.0);
        evlcom.eeta = complex(0.0, static_cast<double>(188.37f));
    }
};
std::vector<std::string> Gn2Tables::lines_;

TEST_F(Gn2Tables, ListingBlocksAndTimeLine) {
    ASSERT_GE(lines_.size(), 3u);
    EXPECT_EQ(lines_[0], " SOMMERFELD GROUND L.S. APPROX:");
    EXPECT_EQ(lines_[lines_.size() - 1], "");
    const std::string& time = lines_[lines_.size() - 2];
    EXPECT_EQ(time.substr(0, 44), " Time to generate Sommerfeld ground tables =");
    ASSERT_EQ(time.size(), 59u);  // F7.2 and " seconds"
    EXPECT_EQ(time.substr(51), " seconds");
    EXPECT_EQ(lines_[lines_.size() - 3], "");
}

TEST_F(Gn2Tables, FitResidualsAreSmall) {
    // The last region fitted is region 3; its measures stay in ptfit.
    for (double r : ptfit.rms_max) EXPECT_LT(r, 5e-3);
    EXPECT_EQ(cofit.nfun1[0], 24);
    EXPECT_EQ(cofit.nfun2[0], 0);
    EXPECT_EQ(cofit.nfun2[1], 8);
    EXPECT_EQ(cofit.nfun2[2], 8);
    EXPECT_EQ(gridy.npts[0] + gridy.npts[1] + gridy.npts[2], 815);
}

// The element in the ground, the point above: the tables' value is the field itself.
// Each region of the method choice (grid 1, 2, 3, the grid/fit blend, fit regions 1-3,
// the asymptotic form); tolerances are the accuracy of the tables there.
TEST_F(Gn2Tables, TransmittedFieldAgreesWithTheIntegrals) {
    struct Case {
        double rho, h, d, tol;
    };
    for (const Case c : {Case{0.05, 0.05, 0.02, 0.02}, Case{0.13, 0.11, 0.05, 0.005},
                         Case{0.2, 0.25, 0.1, 0.002}, Case{0.29, 0.1, 0.02, 0.01}, Case{0.5, 0.1, 0.05, 0.01},
                         Case{1.0, 0.5, 0.1, 0.002}, Case{0.1, 1.0, 0.1, 0.002}, Case{2.5, 0.3, 0.1, 0.005},
                         Case{1.9, 1.5, 0.2, 0.08}, Case{0.2, 0.1, 0.25, 0.08}}) {
        const GroundField g = gndef(c.rho, -c.d, c.h, 0);
        const GroundField t = truth(c.rho, c.h, c.d);
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(std::abs(g[i] - t[i]), c.tol * largest(t))
                << "rho " << c.rho << " h " << c.h << " d " << c.d << " comp " << i;
    }
}

// Swapping the two points is the exchange of erv and ezh.
TEST_F(Gn2Tables, SourceAboveAndPointBelowExchangeTheCrossTerms) {
    const GroundField below = gndef(0.2, -0.05, 0.1, 0);
    const GroundField above = gndef(0.2, 0.1, -0.05, 0);
    EXPECT_EQ(above[0], -below[4]);
    EXPECT_EQ(above[4], -below[0]);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(above[i], below[i]);
}

TEST_F(Gn2Tables, ContinuousAcrossTheSeams) {
    auto close = [](const GroundField& a, const GroundField& b, double tol, const char* what) {
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(std::abs(a[i] - b[i]), tol * largest(a)) << what << " comp " << i;
    };
    const auto& r = gregon;
    const double eps = 1e-9;
    // Grid alone up to the blend start, fit alone from the grid's reach on.
    close(gndef(r.grid_blend_start - eps, -0.02, 0.05, 0), gndef(r.grid_blend_start + eps, -0.02, 0.05, 0),
          1e-6, "blend start");
    close(gndef(r.grid_rho_max - eps, -0.02, 0.05, 0), gndef(r.grid_rho_max + eps, -0.02, 0.05, 0), 1e-6,
          "blend end");
    // Grid 1 / grid 2 overlap in depth.
    close(gndef(0.1, -(gridy.zps[0] - eps), 0.05, 0), gndef(0.1, -(gridy.zps[0] + eps), 0.05, 0), 1e-6,
          "grid overlap");
    // The asymptotic switch at rho = 2: the fit and the asymptotic form meet within the
    // accuracy of the two.
    close(gndef(2.0 - eps, -0.05, 0.3, 0), gndef(2.0 + eps, -0.05, 0.3, 0), 0.02, "asymptotic switch");
    // Fit regions 1 and 2 meet at zup = s.
    const double s = std::min(0.5, r.reg_zz_min[0]);
    close(gndef(0.5, -0.02, s * (1 + 1e-9), 0), gndef(0.5, -0.02, s * (1 - 1e-9), 0), 1e-6, "fit regions");
}

// Seams in height close to the vertical axis as well as away from it: the grid/fit blend
// (grid alone at its start, fit alone at the grids' reach) and the end of the tables,
// where the asymptotic form takes over (the fits reach zup = 2), for an element in the
// ground and for both points above it; then the asymptotic switch in distance
// (rho = 2). Near the axis a form that grew toward rho = 0 shows up as a jump of orders
// of magnitude. Across the blend the two sides are one value; across the asymptotic
// switch the tolerance is the accuracy of the two sides where they meet: the
// higher-order asymptotic form is about 10% off near the rim of the axial cone at two
// wavelengths (rho 0.3, where the fits are within 0.3%), and the fits about 13% off in
// their far corner (rho 2, zup 1.9, where the asymptotic form is within 0.2%).
TEST_F(Gn2Tables, ContinuousAcrossTheSeamsInHeightIncludingNearTheAxis) {
    struct Case {
        const char* what;
        double rho, zz, zp, tol;  // zp - eps against zp + eps
    };
    const double eps = 1e-9;
    const double start = gregon.grid_blend_start, reach = gregon.grid_rho_max, top = gregon.table_zz_max;
    for (const Case c :
         {Case{"blend start", 0.001, -0.02, start, 1e-6}, Case{"blend end", 0.001, -0.02, reach, 1e-6},
          Case{"blend start", 0.1, 0.0, start, 1e-6}, Case{"blend end", 0.1, 0.0, reach, 1e-6},
          Case{"tables end", 0.001, -0.02, top, 0.01}, Case{"tables end", 0.05, -0.02, top, 0.02},
          Case{"tables end", 0.3, -0.02, top, 0.12}, Case{"tables end", 1.0, -0.02, top, 0.02},
          Case{"tables end", 0.001, 1.0, top - 1.0, 0.01}, Case{"tables end", 0.05, 0.5, top - 0.5, 0.02}}) {
        const GroundField a = gndef(c.rho, c.zz, c.zp - eps, 0), b = gndef(c.rho, c.zz, c.zp + eps, 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(std::abs(a[i] - b[i]), c.tol * largest(a))
                << c.what << " rho " << c.rho << " zz " << c.zz << " comp " << i << " " << a[i] << " "
                << b[i];
    }
    struct Far {
        double zp, tol;
    };
    const double far = gregon.table_rho_max;
    for (const Far c : {Far{0.05, 0.04}, Far{1.0, 0.04}, Far{1.9, 0.15}}) {
        const GroundField a = gndef(far - eps, -0.02, c.zp, 0), b = gndef(far + eps, -0.02, c.zp, 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(std::abs(a[i] - b[i]), c.tol * largest(a)) << "rho 2 zp " << c.zp << " comp " << i;
    }
}

TEST_F(Gn2Tables, MethodLockHoldsTheFirstChoice) {
    glock.method_lock = 1;
    const GroundField tabulated = gndef(0.5, -0.02, 0.1, -1 + 1);  // grids and fits
    EXPECT_EQ(glock.method_lock, 2);
    const GroundField forced = gndef(0.5, -0.02, 0.1, -1);  // -1 asks for the asymptotic form
    EXPECT_EQ(forced, tabulated);
    glock.method_lock = 0;
    EXPECT_NE(gndef(0.5, -0.02, 0.1, -1), tabulated);
}

TEST_F(Gn2Tables, PointOutOfTheGridStops) {
    testing::ListingCapture listing;
    gnrzz.rho = gridy.rh1[0] + (gridy.nrh[0] + 1) * gridy.drh[0];
    gnrzz.zup = 0.01;
    gnrzz.depth = 0.01;
    EXPECT_THROW(intrpd(1), stop_run);
    ASSERT_FALSE(listing.lines().empty());
    EXPECT_EQ(listing.lines()[0].substr(0, 46), " INTRPD: ERROR - POINT OUT OF GRID; RHO,ZZ,AZP");
    // One cell beyond the last radial node is extrapolated.
    gnrzz.rho = gridy.rh1[0] + gridy.nrh[0] * gridy.drh[0] - 1e-9;
    EXPECT_NO_THROW(intrpd(1));
}

}  // namespace
}  // namespace qir42
