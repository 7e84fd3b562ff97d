// A wire over the GN3 ground long enough that segment pairs lie beyond the tables: the
// fill reaches the asymptotic forms, whose saddle point must come from this ground's
// media, and the run ends with its input parameters.
#include <gtest/gtest.h>

#include <string>

#include "../run_loop/executable_run.hpp"

namespace qir42 {
namespace {

TEST(Gn3AsymptoticRun, AWireLongerThanTheTablesRuns) {
    testing::executable_dir dir;
    // 3.4 wavelengths at 299.8 MHz, 0.1 wavelength above the ground.
    dir.put("long.deck",
            "CM horizontal wire beyond the GN3 tables\n"
            "CE\n"
            "GW 1 35 -1.7 0 0.1 1.7 0 0.1 0.002\n"
            "GE 1\n"
            "GN 3 0 0 0 13 0.005\n"
            "FR 0 1 0 0 299.8\n"
            "EX 0 1 18 0 1 0\n"
            "XQ\n"
            "EN\n");
    const testing::process_result r = dir.run("long.deck\nlong.lst\n");
    EXPECT_EQ(r.status, 0);
    const std::string listing = dir.get("long.lst");
    EXPECT_EQ(listing.find("STRAC"), std::string::npos);
    EXPECT_NE(listing.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
    EXPECT_EQ(listing.find("NAN"), std::string::npos);
}

}  // namespace
}  // namespace qir42
