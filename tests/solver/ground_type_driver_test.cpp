// A GN card whose type is neither perfect (1) nor Sommerfeld (2) stands for the
// reflection-coefficient ground, and the listing says so: the whole run (fill, source,
// patterns) must then be that of GN 0. Both builds are run through the qir2c driver.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "scratch_files.hpp"

namespace {

using solver_test::read_file;
using solver_test::ScratchDir;
using solver_test::write_file;

// A horizontal dipole a quarter wave above the ground, with its input, currents and a
// pattern cut down to the horizon: every stage that sees the ground shows in the listing.
std::string deck(const std::string& ground_card) {
    return "CM dipole over average ground\nCE\n"
           "GW 1 11 0. -0.25 0.25 0. 0.25 0.25 0.001\nGE 0\n" +
           ground_card +
           "\nEX 0 1 6 0 1. 0.\nFR 0 1 0 0 299.7925 0.\nRP 0 10 4 1001 0. 0. 10. 90. 0. 0.\nEN\n";
}

// The listing without the lines that are bound to differ: the echo of the GN card and the
// fill, factor and run times.
std::string comparable(const std::string& listing) {
    std::string kept;
    std::size_t at = 0;
    while (at < listing.size()) {
        std::size_t end = listing.find('\n', at);
        end = end == std::string::npos ? listing.size() : end + 1;
        const std::string_view line(listing.data() + at, end - at);
        if (line.find(" GN ") == std::string_view::npos && line.find("RUN TIME") == std::string_view::npos &&
            line.find("FILL=") == std::string_view::npos)
            kept.append(line);
        at = end;
    }
    return kept;
}

std::string solve(const ScratchDir& dir, const std::string& options, const std::string& name,
                  const std::string& ground_card) {
    write_file(dir.file(name + ".deck"), deck(ground_card));
    const std::string run = std::string(KALVOR_BIN) + "/qir2c " + options + " " + dir.file(name + ".deck") +
                            " " + dir.file(name + ".txt");
    const int status = std::system(run.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run;
    return read_file(dir.file(name + ".txt"));
}

TEST(GroundTypeThroughDriver, OtherTypesRunAsTheReflectionCoefficientGround) {
    struct Case {
        const char* other;  // the card under test
        const char* same;   // the GN 0 card it must equal
    };
    const Case cases[] = {
        {"GN 3 0 0 0 13. 0.005", "GN 0 0 0 0 13. 0.005"},
        {"GN 7 0 0 0 13. 0.005", "GN 0 0 0 0 13. 0.005"},
        {"GN -2 0 0 0 13. 0.005", "GN 0 0 0 0 13. 0.005"},
        // The radial screen is part of the reflection-coefficient ground only.
        {"GN 3 16 0 0 13. 0.005 0.5 0.001", "GN 0 16 0 0 13. 0.005 0.5 0.001"},
    };
    ScratchDir dir;
    for (const char* options : {"", "--extended"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.other) + " " + options);
            const std::string other = solve(dir, options, "other", c.other);
            const std::string same = solve(dir, options, "same", c.same);
            EXPECT_NE(other.find("FINITE GROUND - REFLECTION COEFFICIENT APPROXIMATION"), std::string::npos);
            EXPECT_NE(other.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
            EXPECT_EQ(comparable(other), comparable(same));
        }
    }
}

}  // namespace
