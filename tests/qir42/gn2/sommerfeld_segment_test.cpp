// The Sommerfeld field of a segment: lumped and integrated forms, and a vertical source.
#include "qir42/ground/sommerfeld_segment.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../solution/listing_capture.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/ground_table_file.hpp"

namespace qir42 {
namespace {

class Gn2Segment : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        testing::ListingCapture listing;
        gndfil.base_name = "NOFILE";
        gndfil.file_generation = 0;
        gndcom.nreg = 0;
        gnd.ground_type = 2;
        gnd.ground_flag = 2;
        gnd.inv_wavelength = 1.0;  // lengths in wavelengths
        gndino(complex(13.0, -9.0), 21);
        glock.method_lock = 0;
    }
};

TEST_F(Gn2Segment, LumpedCosinePartIsTheMomentOfTheCurrent) {
    const complex ck(6.2831853071796, 0.0);
    complex ek[3], es[3], ec[3];
    const double s = 0.05;
    somfld(0.4, 0.1, 0.2, 0.0, 0.0, 0.1, 1.0, 0.0, 0.0, s, 0.001, ck, 0.0, 2, ek, es, ec);
    const complex x = ck * s / 2.0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(es[i], complex(0.0));
        EXPECT_LT(std::abs(ec[i] - ek[i] * (std::sin(x) / x - 1.0)), 1e-12 * std::abs(ek[i]) + 1e-300);
    }
}

TEST_F(Gn2Segment, VerticalSourceHasNoAzimuthalField) {
    const complex ck(6.2831853071796, 0.0);
    complex ek[3], es[3], ec[3];
    // Observation point in the x-z plane: a vertical element gives no y component but for
    // the wire-radius offset of the source (b / rho of the radial field).
    somfld(0.3, 0.0, 0.15, 0.0, 0.0, 0.1, 0.0, 0.0, 1.0, 0.04, 0.001, ck, 0.0, 1, ek, es, ec);
    const double scale = std::abs(ek[0]) + std::abs(ek[2]);
    ASSERT_GT(scale, 0.0);
    EXPECT_LT(std::abs(ek[1]), 2.0 * 0.001 / 0.3 * scale);
}

}  // namespace
}  // namespace qir42
