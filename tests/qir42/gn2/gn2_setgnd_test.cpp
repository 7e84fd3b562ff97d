// The GN2 ground through the per-frequency set-up: table messages before the model
// line, the refusal of an upper medium, and a frequency's constants independent of the
// frequencies before it.
#include <gtest/gtest.h>

#include "../solution/listing_capture.hpp"
#include "../solution/scratch_directory.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/ground_setup.hpp"

namespace qir42 {
namespace {

class Gn2Setgnd : public ::testing::Test {
  protected:
    void SetUp() override {
        conset();
        gnd = gnd_block{};
        gnd.ground_type = 2;
        gnd.ground_flag = 2;
        setgn = setgn_block{};
        setgn.epsr_ground = 13.0;
        setgn.sigma_ground = 0.005;
        setgn.epsr_upper = 1.0;
        gndfil.base_name = "SOMD.QIR";
        gndfil.file_generation = 0;
        gndcom.nreg = 0;
    }
    testing::ScratchDirectory dir_;
};

TEST_F(Gn2Setgnd, TablesBeforeTheModelLine) {
    testing::ListingCapture listing;
    setgnd(10.0);
    const auto lines = listing.lines();
    std::size_t unable = lines.size(), time = lines.size(), model = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(" GNDINO: UNABLE TO OPEN FILE SOMD.QIR", 0) == 0) unable = i;
        if (lines[i].rfind(" Time to generate Sommerfeld ground tables =", 0) == 0) time = i;
        if (lines[i] == std::string(40, ' ') + "FINITE GROUND.  SOMMERFELD SOLUTION GN2") model = i;
    }
    ASSERT_LT(model, lines.size());
    EXPECT_LT(unable, time);
    EXPECT_LT(time, model);
    EXPECT_EQ(lines[model + 1].substr(40, 29), "RELATIVE DIELECTRIC CONST.= 1");
}

// The ground set-up writes ck1 with its own 2 pi each frequency; the GN2 constants in
// use must be the provider's, whatever ran before.
TEST_F(Gn2Setgnd, AFrequencyAloneEqualsTheSameFrequencyInASweep) {
    testing::ListingCapture listing;
    setgnd(10.0);
    const gnrzz_block alone = gnrzz;
    setgnd(7.0);
    setgnd(10.0);
    EXPECT_EQ(gnrzz.ck1, alone.ck1);
    EXPECT_EQ(gnrzz.ck2, alone.ck2);
    EXPECT_EQ(gnrzz.crefl, alone.crefl);
    EXPECT_EQ(gnrzz.cquasi, alone.cquasi);
    EXPECT_EQ(gparm.ground_k, alone.ck1);
    // Once more: the same ground from memory, without a file or a new generation.
    const int generation = gndfil.file_generation;
    setgnd(10.0);
    EXPECT_EQ(gndfil.file_generation, generation);
    EXPECT_EQ(gnrzz.ck1, alone.ck1);
    EXPECT_EQ(gnrzz.ck2, alone.ck2);
}

TEST_F(Gn2Setgnd, UpperMediumIsRefused) {
    setgn.epsr_upper = 2.0;
    testing::ListingCapture listing;
    EXPECT_THROW(setgnd(10.0), stop_run);
    EXPECT_EQ(listing.lines().back().substr(0, 20), " SETGND: ERROR - GN2");
}

}  // namespace
}  // namespace qir42
