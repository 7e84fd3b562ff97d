// GN3 field evaluation with real tables of one ground (eps_r 13, 5 mS/m at 299.8 MHz):
// the field is continuous across every band edge and where the tables hand over to the
// asymptotic forms (above the highest and below the deepest table), the tables agree
// with the integrals they were built from, the table code reaches the caller, and points
// on one side of the interface stop the run.
#include <gtest/gtest.h>

#include <cmath>

#include "../solution/listing_capture.hpp"
#include "gn3_ground.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/ground/gn3_table_file.hpp"
#include "qir42/ground/gn3_table_records.hpp"
#include "qir42/ground/gn3_tables.hpp"

namespace qir42 {
namespace {

class Gn3FieldEvaluation : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        testing::ListingCapture listing;
        gn3_file_reset();
        gndfil.base_name = "NOFILE";
        testing::gn3_ground(13.0, 0.005, 299.8);
    }
    // geeval's five components at (rho, zu in the upper medium, depth below the interface).
    static std::array<complex, 5> e_at(double rho, double zu, double depth, int& jtab, int iqs = 0) {
        std::array<complex, 5> e{};
        jtab = 0;
        geeval(rho, zu, -depth, iqs, e.data(), jtab);
        return e;
    }
    static double relative_gap(const std::array<complex, 5>& a, const std::array<complex, 5>& b) {
        double d = 0.0, s = 0.0;
        for (int k = 0; k < 5; ++k) {
            d = std::max(d, std::abs(a[k] - b[k]));
            s = std::max(s, std::abs(b[k]));
        }
        return d / s;
    }
    testing::ListingCapture listing_;
};

TEST_F(Gn3FieldEvaluation, ContinuousAcrossEveryBandEdge) {
    const auto& t = ehground_tables.rhtabmax;
    struct Case {
        double rho, zu, depth;
        int below, above;  // table codes on either side (0 the asymptotic form)
    };
    const Case cases[] = {
        {t(1), 0.01, 0.002, -11, -21}, {t(1), 0.2, 0.02, -12, -21}, {t(2), 0.05, 0.01, -21, -31},
        {t(3), 0.05, 0.01, -31, -41},  {t(4), 0.05, 0.01, -41, 0},
    };
    // Above the highest table of a band the asymptotic forms take over; the closed forms
    // are good to a few percent where they begin.
    for (int band = 2; band <= 4; ++band) {
        const double rho = 0.5 * (t(band - 1) + t(band));
        const double top = ehground_tables.zztabmax(band, 4);
        int jb = 0, ja = 0;
        const auto lo = e_at(rho, top, 0.01, jb);
        const auto hi = e_at(rho, top * 1.0011, 0.01, ja);
        EXPECT_EQ(-jb / 10, band);
        EXPECT_EQ(ja, 0) << "asymptotic above zz " << top;
        EXPECT_LT(relative_gap(lo, hi), 0.03) << "top of band " << band << " at zz " << top;
    }
    for (const Case& c : cases) {
        int jb = 0, ja = 0;
        const double inside = c.rho * (c.below == -11 || c.below == -12 ? 1.0 : 1.0 - 1e-9);
        const double outside =
            c.rho * (c.below == -11 || c.below == -12 || c.below == -41 ? 1.0002 : 1.0 + 1e-9);
        const auto lo = e_at(inside, c.zu, c.depth, jb);
        const auto hi = e_at(outside, c.zu, c.depth, ja);
        EXPECT_EQ(jb / 10, c.below / 10) << c.rho;
        if (c.above != 0) {
            EXPECT_EQ(ja / 10, c.above / 10) << c.rho;
        }
        EXPECT_LT(relative_gap(lo, hi), 0.02) << "band edge at rho " << c.rho << " zz " << c.zu;
    }
}

// Below the deepest table of the second band the points lie steeply under the source,
// inside the critical angle: the closed form about the vertical takes over there, and
// every component stays within the accuracy that form has at this depth (the first-order
// saddle-point form was off by 100% in the vertical field of a vertical element).
TEST_F(Gn3FieldEvaluation, ContinuousBelowTheDeepestTableOfTheSecondBand) {
    const auto& t = ehground_tables.rhtabmax;
    const double bottom = ehground_tables.zptabmax(2, 4);
    for (const double fraction : {0.05, 0.3, 0.6, 0.95}) {
        const double rho = t(1) + fraction * (t(2) - t(1));
        for (const double zu : {0.0, 0.05, 0.3}) {
            int jb = 0, ja = 0;
            const auto lo = e_at(rho, zu, bottom, jb);
            const auto hi = e_at(rho, zu, bottom * 1.0011, ja);
            ASSERT_EQ(-jb / 10, 2) << rho;
            ASSERT_EQ(ja, 0) << "asymptotic below depth " << bottom;
            for (int k = 0; k < 5; ++k)
                EXPECT_LT(std::abs(lo[k] - hi[k]), 0.3 * std::abs(lo[k]))
                    << "rho " << rho << " zz " << zu << " component " << k + 1;
            EXPECT_LT(relative_gap(lo, hi), 0.13) << "rho " << rho << " zz " << zu;
        }
    }
}

TEST_F(Gn3FieldEvaluation, TablesAgreeWithTheIntegralsInsideEveryBand) {
    const auto& t = ehground_tables.rhtabmax;
    for (int band = 1; band <= 4; ++band) {
        const double rho = band == 1 ? 0.6 * t(1) : 0.5 * (t(band - 1) + t(band));
        for (const double zu : {0.003, 0.07, 0.4, 0.9}) {
            for (const double depth : {0.004, 0.15}) {
                int jtab = 0;
                const auto tab = e_at(rho, zu, depth, jtab);
                ASSERT_EQ(-jtab / 10, band) << rho;
                // The same components from the integrals themselves (the asymptotic path
                // converts in the same way; here the integrals are converted directly).
                complex f[10], c[9] = {};
                seheval(rho, zu, -depth, 0, f);
                sehconvitoc(rho, 1, f, c);
                const complex scale = -(complex(0, 1) * gndceh.k1 * gndceh.eta1) / (4.0 * constn.pi);
                std::array<complex, 5> ref{};
                for (int k = 0; k < 5; ++k) ref[k] = scale * c[k];
                std::swap(ref[0], ref[4]);
                ref[0] = -ref[0];
                ref[4] = -ref[4];
                EXPECT_LT(relative_gap(tab, ref), 0.01)
                    << "band " << band << " zz " << zu << " zp " << depth << " table " << jtab;
            }
        }
    }
}

TEST_F(Gn3FieldEvaluation, OrderOfTheTwoHeightsOnlyExchangesComponents) {
    int j1 = 0, j2 = 0;
    std::array<complex, 5> direct{}, exchanged{};
    geeval(0.05, 0.02, -0.01, 0, direct.data(), j1);
    geeval(0.05, -0.01, 0.02, 0, exchanged.data(), j2);
    EXPECT_EQ(j1, j2);
    EXPECT_EQ(direct[0], -exchanged[4]);
    EXPECT_EQ(direct[4], -exchanged[0]);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(direct[k], exchanged[k]);
}

TEST_F(Gn3FieldEvaluation, QuasiStaticSwitchFollowsTheTable) {
    // In table 11 the value holds no quasi-static part: -1 returns it as held, 0 adds it.
    int j = 0;
    const auto held = e_at(0.01, 0.005, 0.002, j, -1);
    ASSERT_EQ(j, -11);
    const auto full = e_at(0.01, 0.005, 0.002, j, 0);
    EXPECT_GT(relative_gap(held, full), 1e-3);
    // Elsewhere the value holds it: -1 and 0 agree, 1 removes it.
    const double rho = 0.5 * (ehground_tables.rhtabmax(1) + ehground_tables.rhtabmax(2));
    const auto b_held = e_at(rho, 0.05, 0.01, j, -1);
    ASSERT_EQ(j / 10, -2);
    const auto b_full = e_at(rho, 0.05, 0.01, j, 0);
    EXPECT_EQ(relative_gap(b_held, b_full), 0.0);
}

TEST_F(Gn3FieldEvaluation, PointsOnOneSideStopTheRun) {
    complex e[5], h[9];
    int j = 0;
    EXPECT_THROW(geeval(0.1, 0.1, 0.2, 0, e, j), stop_run);
    EXPECT_THROW(gheval(0.1, -0.1, -0.2, 1, 0, h, j), stop_run);
    EXPECT_THROW(gheval(0.1, -0.1, 0.2, 1, 0, h, j), stop_run) << "isel 1 wants zz in the upper medium";
}

}  // namespace
}  // namespace qir42
