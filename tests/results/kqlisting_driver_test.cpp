// The kqlisting driver prints one line per item of what the parser read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string runWith(const std::string& environment, const std::string& arguments) {
    const std::string command =
        environment + " " + std::string(KALVOR_BIN) + "/kqlisting " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

std::string run(const std::string& arguments) { return runWith("", arguments); }

TEST(KqlistingDriver, PrintsFrequenciesFeedpointsPatternsAndSummary) {
    if (!std::filesystem::exists(std::string(KALVOR_BIN) + "/kqlisting"))
        GTEST_SKIP() << "kqlisting not built";
    const std::string fixtures = std::string(KALVOR_FIXTURES) + "/results/";
    EXPECT_EQ(run(fixtures + "qir42_sweep.txt --external"),
              "frequency 7 MHz\n"
              "feedpoint tag 1 segment 3 R 35.25 X -12.5\n"
              "feedpoint tag 2 segment 7 R 35.25 X -12.5\n"
              "frequency 7.1 MHz\n"
              "feedpoint tag 1 segment 3 R 36 X -8.75\n"
              "feedpoint tag 2 segment 7 R 36 X -8.75\n"
              "pattern 7 MHz points 10 max gain 5.50 dBi\n"
              "pattern 7.1 MHz points 10 max gain 5.60 dBi\n"
              "efficiency 94.00 %\n"
              "average gain 1.912\n"
              "run time 12.345 s\n");
    const std::string inProcess = run(fixtures + "inprocess_sweep.txt");
    EXPECT_NE(inProcess.find("frequency 14.2 MHz\nfeedpoint tag 1 segment 3 R 74.9 X 48.25\n"),
              std::string::npos);
    EXPECT_NE(inProcess.find("run time 2.500 s\n"), std::string::npos);
    EXPECT_NE(run("/nonexistent/listing.txt").find("cannot open"), std::string::npos);
    EXPECT_NE(run(fixtures).find("cannot open"), std::string::npos);  // a directory
    // A device that never ends is refused, not read for ever.
    EXPECT_EQ(run("/dev/zero"), "kqlisting: cannot open /dev/zero: not a regular file\n");
}

// A current-slope source (EX 5) solved by qir42 now: its starred input row is read beside
// the voltage source's, from the listing just written as from the one kept as a fixture.
TEST(KqlistingDriver, ReadsTheCurrentSlopeSourceRowOfAQir42Run) {
    const std::string bin = std::string(KALVOR_BIN);
    for (const char* tool : {"kqlisting", "qir42"})
        if (!std::filesystem::exists(bin + "/" + tool)) GTEST_SKIP() << tool << " not built";
    const std::string fixtures = std::string(KALVOR_FIXTURES) + "/results/";
    const std::string dir = ::testing::TempDir() + "kqlisting_ex5_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(fixtures + "qir42_slope_source.deck", dir + "/ex5.deck",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string solve = "cd '" + dir + "' && printf 'ex5.deck\\nex5.txt\\n' | '" + bin + "/qir42' >/dev/null";
    ASSERT_EQ(std::system(solve.c_str()), 0);
    const std::string feedpoints =
        "feedpoint tag 1 segment 5 R -38.5593 X 168.948\n"
        "feedpoint tag 2 segment 10 R 36.304 X 10.6251\n";
    for (const std::string& listing : {dir + "/ex5.txt", fixtures + "qir42_slope_source.txt"}) {
        SCOPED_TRACE(listing);
        EXPECT_NE(run(listing + " --external").find(feedpoints), std::string::npos) << run(listing + " --external");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The summary of a real run: the dipole example compiled to a deck, solved in process,
// and its listing summarised, under the C locale and under a comma-decimal one.
TEST(KqlistingDriver, SummaryOfTheDipoleExample) {
    const std::string bin = std::string(KALVOR_BIN);
    for (const char* tool : {"kqlisting", "kq", "qir2c"})
        if (!std::filesystem::exists(bin + "/" + tool)) GTEST_SKIP() << tool << " not built";
    const std::string dir = ::testing::TempDir() + "kqlisting_summary_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string deck = dir + "/dipole.deck", listing = dir + "/dipole.txt";
    ASSERT_EQ(std::system(("'" + bin + "/kq' --deck '" + deck + "' '" + KALVOR_EXAMPLES +
                           "/dipole.kq' >/dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("'" + bin + "/qir2c' '" + deck + "' '" + listing + "' >/dev/null 2>&1").c_str()),
              0);

    std::string first;
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::string out = runWith(std::string("LC_ALL=") + locale, "'" + listing + "' --summary");
        EXPECT_NE(out.find("Antenna is in free space.\nFrequency 14.200 MHz\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Feedpoint(1) - Z: ("), std::string::npos) << out;
        EXPECT_NE(out.find("VSWR(Zo=50 \u03a9): "), std::string::npos) << out;
        // A half-wave dipole: directivity close to 2.15 dBi, equal to its gain when lossless.
        float directivity = 0, gain = 0;
        const auto d = out.find("Directivity:  ");
        ASSERT_NE(d, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + d, "Directivity:  %f dB", &directivity), 1);
        const auto g = out.find(">>> Max gain: ");
        ASSERT_NE(g, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + g, ">>> Max gain: %f dBi", &gain), 1);
        EXPECT_NEAR(directivity, 2.15, 0.1);
        EXPECT_NEAR(gain, directivity, 0.02);
        // Apart from the clock in the header, both locales print the same block.
        const std::string body = out.substr(out.find('\n'));
        if (first.empty())
            first = body;
        else
            EXPECT_EQ(body, first);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
