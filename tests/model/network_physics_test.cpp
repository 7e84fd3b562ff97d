// Loads, terminations, lines and cables checked against circuit theory through the kq
// driver and the in-process solver: a series load at the feed adds its impedance to the
// input impedance and a termination its admittance, a lossless quarter-wave line or cable
// section inverts its load about Z0, and the power a resistive load takes (from the
// currents the solver lists) is what the POWER BUDGET's efficiency loses.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "model_run.hpp"

namespace kq {
namespace {

using testing::readText;
using testing::scratchPath;
using Complex = std::complex<double>;

struct DriverRun {
    std::string printed;
    std::string listing;
};

// Runs model() with body as its statements through kq --run.
DriverRun runModel(const std::string& name, const std::string& body) {
    const std::string model = scratchPath(name + ".kq");
    const std::string deck = scratchPath(name + ".deck");
    const std::string output = scratchPath(name + ".out");
    {
        std::ofstream out(model);
        out << "model(\"" << name << "\") {\n    element a, b;\n" << body << "}\n";
    }
    const std::string command =
        std::string(KALVOR_BIN) + "/kq --deck '" + deck + "' --run '" + model + "' > '" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    DriverRun run{readText(output), readText(deck + ".listing")};
    EXPECT_EQ(status, 0) << run.printed;
    for (const std::string& path : {model, deck, deck + ".listing", output}) std::filesystem::remove(path);
    return run;
}

// The impedance the driver printed for tag 1.
Complex feedImpedance(const DriverRun& run) {
    std::smatch m;
    const std::regex line(
        "feedpoint tag 1 segment [0-9]+ at [0-9.]+ MHz: Z = ([-0-9.e+]+) ([-+][0-9.e+]+) j");
    EXPECT_TRUE(std::regex_search(run.printed, m, line)) << run.printed;
    return m.empty() ? Complex() : Complex(std::stod(m[1].str()), std::stod(m[2].str()));
}

// A number following label in the listing (NaN when the listing has none).
double listedValue(const std::string& listing, const std::string& label) {
    std::smatch m;
    if (!std::regex_search(listing, m, std::regex(label + "\\s*=\\s*([-0-9.E+]+)"))) return std::nan("");
    return std::stod(m[1].str());
}

// The current of one segment in the listing's current table.
Complex segmentCurrent(const std::string& listing, int segment, int tag) {
    std::smatch m;
    const std::regex row("\\n\\s+" + std::to_string(segment) + "\\s+" + std::to_string(tag) +
                         "(?:\\s+[-0-9.]+){4}\\s+([-0-9.E+]+)\\s+([-0-9.E+]+)");
    EXPECT_TRUE(std::regex_search(listing, m, row)) << "segment " << segment;
    return m.empty() ? Complex() : Complex(std::stod(m[1].str()), std::stod(m[2].str()));
}

const char* const kDipole =
    "    freespace();\n"
    "    setFrequency(14.2);\n"
    "    a = wire(0, -5, 10, 0, 5, 10, 0.001, 21);\n"
    "    voltageFeed(a, 1, 0);\n";

TEST(NetworkPhysics, ASeriesLoadAtTheFeedAddsItsImpedance) {
    const Complex unloaded = feedImpedance(runModel("unloaded", kDipole));
    const double omega = 2 * M_PI * 14.2e6;
    struct Case {
        const char* call;
        Complex load;
    };
    const Case cases[] = {
        {"impedanceLoad(a, 50, 20);", Complex(50, 20)},
        {"lumpedSeriesLoad(a, 10, 1e-6, 1e-10);", Complex(10, omega * 1e-6 - 1 / (omega * 1e-10))},
        {"capacitiveLoad(a, 2e-10);", Complex(0, -1 / (omega * 2e-10))},
        {"seriesLoadAtSegments(a, 25, 0, 0, 0, 11, 11);", Complex(25, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const Complex loaded =
            feedImpedance(runModel("loaded", std::string(kDipole) + "    " + c.call + "\n"));
        EXPECT_LT(std::abs(loaded - (unloaded + c.load)), 1e-3 * std::abs(unloaded + c.load))
            << loaded << " vs " << unloaded + c.load;
    }
}

TEST(NetworkPhysics, ATerminationAtTheFeedAddsItsAdmittanceInParallel) {
    // A termination is a shunt across its wire's centre segment: through a 2 mm line for
    // an impedance termination, through a terminator network for the RLC ones.
    const Complex unloaded = 1.0 / feedImpedance(runModel("unterminated", kDipole));
    const double omega = 2 * M_PI * 14.2e6;
    struct Case {
        const char* call;
        Complex admittance;
    };
    const Case cases[] = {
        {"impedanceTermination(a, 100, 50);", 1.0 / Complex(100, 50)},
        {"resistiveTermination(a, 200);", Complex(1.0 / 200, -1 / omega)},
        {"lumpedSeriesTermination(a, 40, 1e-6, 1e-10);",
         1.0 / Complex(40, omega * 1e-6 - 1 / (omega * 1e-10))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const Complex y =
            1.0 / feedImpedance(runModel("terminated", std::string(kDipole) + "    " + c.call + "\n"));
        EXPECT_LT(std::abs(y - (unloaded + c.admittance)), 2e-3 * std::abs(unloaded + c.admittance))
            << y << " vs " << unloaded + c.admittance;
    }
}

TEST(NetworkPhysics, AQuarterWaveLineInvertsItsLoadAboutZ0) {
    // Source and load each on a short one-segment wire far from the other: such a wire
    // takes almost no current itself, so the source sees the line and the line sees only
    // its shunt admittance at the far end.
    struct Case {
        const char* builtin;
        double z0;
        Complex load;
    };
    const Case cases[] = {
        {"terminatedTransmissionLine", 50, Complex(100, 50)},
        {"terminatedTransmissionLine", 75, Complex(20, -35)},
        {"crossedTerminatedTransmissionLine", 300, Complex(600, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.builtin) + " z0 " + std::to_string(c.z0));
        const Complex y = 1.0 / c.load;
        const std::string body =
            "    freespace();\n    setFrequency(10);\n"
            "    a = wire(0, 0, 10, 0, 0, 10.01, 0.0001, 1);\n"
            "    b = wire(50, 0, 10, 50, 0, 10.01, 0.0001, 1);\n"
            "    voltageFeed(a, 1, 0);\n    " +
            std::string(c.builtin) + "(a, b, " + std::to_string(c.z0) + ", 299.792458 / 10 / 4, 0, 0, " +
            std::to_string(y.real()) + ", " + std::to_string(y.imag()) + ");\n";
        const Complex expected = c.z0 * c.z0 / c.load;
        const Complex z = feedImpedance(runModel("quarter_wave", body));
        EXPECT_LT(std::abs(z - expected), 0.01 * std::abs(expected)) << z << " vs " << expected;
    }
}

TEST(NetworkPhysics, AQuarterWaveCableSectionInvertsItsLoadToo) {
    // The section's length is the distance between the two wires: a quarter wave at the
    // line's velocity factor. Its NT card carries the lossless line's admittances.
    for (const bool crossed : {false, true}) {
        SCOPED_TRACE(crossed ? "crossed" : "straight");
        const Complex load(100, 50);
        const Complex y = 1.0 / load;
        const std::string body =
            "    coaxtype t;\n    freespace();\n    setFrequency(10);\n"
            "    t = coaxModel(75, 0.66, 0, 0, 0, 0.005, 0.008, 2.25);\n"
            "    a = wire(0, 0, 10, 0, 0, 10.01, 0.0001, 1);\n"
            "    b = wire(0.66 * 299.792458 / 10 / 4, 0, 10, 0.66 * 299.792458 / 10 / 4, 0, 10.01, 0.0001, "
            "1);\n"
            "    voltageFeed(a, 1, 0);\n    " +
            std::string(crossed ? "crossedTerminatedCoax" : "terminatedCoax") + "(a, b, t, 0, 0, " +
            std::to_string(y.real()) + ", " + std::to_string(y.imag()) + ");\n";
        const Complex expected = 75.0 * 75.0 / load;
        const Complex z = feedImpedance(runModel("coax_quarter_wave", body));
        EXPECT_LT(std::abs(z - expected), 0.01 * std::abs(expected)) << z << " vs " << expected;
    }
}

TEST(NetworkPhysics, AResistiveLoadTakesThePowerTheBudgetLoses) {
    const DriverRun clean = runModel("lossless", kDipole);
    EXPECT_NEAR(listedValue(clean.listing, "EFFICIENCY"), 100.0, 0.01);

    const double r = 20;
    const DriverRun run =
        runModel("lossy", std::string(kDipole) + "    impedanceAtSegments(a, 20, 0, 6, 6);\n");
    const double input = listedValue(run.listing, "INPUT POWER");
    const double efficiency = listedValue(run.listing, "EFFICIENCY");
    const double loss = 0.5 * std::norm(segmentCurrent(run.listing, 6, 1)) * r;
    EXPECT_NEAR(listedValue(run.listing, "STRUCTURE LOSS"), loss, 1e-3 * loss);
    EXPECT_LT(efficiency, 95.0);
    EXPECT_NEAR(efficiency, 100.0 * (input - loss) / input, 0.02);
}

}  // namespace
}  // namespace kq
