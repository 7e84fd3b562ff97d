// The kqlisting driver prints one line per item of what the parser read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string run(const std::string& arguments) {
    const std::string command = std::string(KALVOR_BIN) + "/kqlisting " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

TEST(KqlistingDriver, PrintsFrequenciesFeedpointsPatternsAndSummary) {
    if (!std::filesystem::exists(std::string(KALVOR_BIN) + "/kqlisting"))
        GTEST_SKIP() << "kqlisting not built";
    const std::string fixtures = std::string(KALVOR_FIXTURES) + "/results/";
    EXPECT_EQ(run(fixtures + "qir42_sweep.txt --external"),
              "frequency 7 MHz\n"
              "feedpoint tag 1 segment 3 R 35.25 X -12.5\n"
              "frequency 7.1 MHz\n"
              "feedpoint tag 1 segment 3 R 36 X -8.75\n"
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

}  // namespace
