// The current-element source over the GN2 ground: the field on the axis of a vertical
// element is vertical, so a horizontal segment right above it is not excited.
#include "qir42/ground/current_element_source.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../solution/listing_capture.hpp"
#include "../solution/scratch_directory.hpp"
#include "../solution/wire_structure.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/gn2_blocks.hpp"

namespace qir42 {
namespace {

TEST(Gn2CurrentElementSource, VerticalElementLeavesAHorizontalSegmentAboveItUnexcited) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    gndfil.base_name = "NOFILE";
    gndfil.file_generation = 0;
    gndcom.nreg = 0;
    testing::RunSettings run;
    run.ground_type = 2;
    run.epsr = 13.0;
    run.sigma = 0.005;
    testing::build_structure(
        {{1, 1, -0.02, 0.0, 0.6, 0.02, 0.0, 0.6, 0.001}, {2, 1, 0.3, 0.0, 0.58, 0.3, 0.0, 0.62, 0.001}},
        true);
    testing::prepare_frequency(run);
    array1<complex> rhs;
    ASSERT_TRUE(rhs.allocate_filled(model_data.n, complex(0.0)));
    sorhtz_sommerfeld(0.0, 0.0, 0.3, 0.5 * std::acos(-1.0), 0.0, 1.0, rhs);
    ASSERT_GT(std::abs(rhs(2)), 0.0);
    EXPECT_LT(std::abs(rhs(1)), 1e-6 * std::abs(rhs(2)));
}

}  // namespace
}  // namespace qir42
