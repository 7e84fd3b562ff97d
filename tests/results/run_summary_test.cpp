// The run summary: the lines of its block and the figures it writes into the run record,
// from small listings written for each case.
#include "results/run_summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "listing_files.hpp"
#include "results/run_information.hpp"

namespace kalvor {
namespace {

// Writes small listings in memory, parses them through a temporary file into a context, and checks
// both the summary text and the figures left in the run record. A test fills a Listing, and
// summarize() turns it into text, parses it, attaches a fresh record and runs the summary with a
// fixed clock, so the output is repeatable. Most tests look for single lines, while one compares
// the whole block. The last tests need no listing: they cover the trimming of the summary log and
// the formatting of imaginary parts.
struct PatternPoint {
    float theta, phi, dBt;
};

// The current has defaults so that a case can give the impedance alone, as in {50, 0}. The fixed
// 0.01 - i 0.002 is what the expected "I: (0.0100 - i 0.0020)" texts rely on.
struct FeedRow {
    double zr, zi, cr = 0.01, ci = -0.002;
};

// A small in-process listing: one frequency, its environment, feedpoints, patterns,
// efficiency, average gain and run time.
struct Listing {
    std::vector<std::string> environment{"FREE SPACE"};
    std::vector<FeedRow> feeds;
    // Each inner vector is printed as a pattern table of its own with a full heading, which lets a
    // test offer several patterns to choose from.
    std::vector<std::vector<PatternPoint>> patterns;
    double averageGain = -1;  // none printed when negative
    long runMsec = 1500;

    // Builds the sections in a fixed order. The feedpoint table is left out when there are no
    // feeds, but the power budget is printed regardless, so even an otherwise empty listing gives
    // an efficiency of 97.12 %. The numbers go through snprintf, which follows the process locale,
    // so the text has to be built while the decimal separator is a point.
    std::string text() const {
        std::string out =
            "\n                               --------- FREQUENCY --------\n"
            "                                FREQUENCY=  1.4000E+01 MHz\n"
            "                                WAVELENGTH= 2.1414E+01 Mtr\n\n"
            "                            -------- ANTENNA ENVIRONMENT --------\n";
        for (const std::string& line : environment) out += "                            " + line + "\n";
        out += "\n\n";
        char row[512];
        if (!feeds.empty()) {
            out +=
                "                        --------- ANTENNA INPUT PARAMETERS ---------\n"
                "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)        "
                "ADMITTANCE (MHOS)     POWER\n"
                "  No:   No:     REAL      IMAGINARY     REAL      IMAGINARY     REAL      IMAGINARY    REAL "
                " "
                "     IMAGINARY   (WATTS)\n";
            for (const FeedRow& f : feeds) {
                // Every feed gets tag 1, segment 3 and a voltage of 1 + i0. Admittance and power
                // are plain zeros that do not follow from the impedance, so no test should draw a
                // figure from them.
                std::snprintf(row, sizeof row,
                              "%5d%6d%12.4E%12.4E%12.4E%12.4E%12.4E%12.4E%12.4E%12.4E%12.4E\n", 1, 3, 1.0,
                              0.0, f.cr, f.ci, f.zr, f.zi, 0.0, 0.0, 0.0);
                out += row;
            }
            out += "\n\n";
        }
        out +=
            "                               ---------- POWER BUDGET ---------\n"
            "                               INPUT POWER   =  5.2715E-03 Watts\n"
            "                               RADIATED POWER=  5.1197E-03 Watts\n"
            "                               STRUCTURE LOSS=  1.5182E-04 Watts\n"
            "                               NETWORK LOSS  =  0.0000E+00 Watts\n"
            "                               EFFICIENCY    =   97.12 Percent\n\n\n";
        for (const auto& pattern : patterns) {
            out +=
                "                             ---------- RADIATION PATTERNS -----------\n\n"
                "                             RANGE:  1.000000E+03 METERS\n"
                "                             EXP(-JKR)/R:  1.00000E-03 AT PHASE:    0.00 DEGREES\n\n"
                " ---- ANGLES -----     -------- POWER GAINS --------      ---- POLARIZATION ----   ---- "
                "E(THETA) ----    ----- E(PHI) ------\n"
                "  THETA      PHI       VERT.    HOR.     TOTAL       AXIAL      TILT  SENSE   MAGNITUDE    "
                "PHASE "
                "   MAGNITUDE     PHASE\n"
                " DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES            VOLTS/M   "
                "DEGREES "
                "    VOLTS/M   DEGREES\n";
            for (const PatternPoint& p : pattern) {
                // Horizontal gain is fixed at -999.99 and the total repeats the vertical gain, so
                // dBt alone sets the level of a point.
                std::snprintf(row, sizeof row,
                              "%8.2f%10.2f%10.2f%9.2f%9.2f%12.4f%10.2f LINEAR%12.4E%10.2f%12.4E%10.2f\n",
                              p.theta, p.phi, p.dBt, -999.99, p.dBt, 0.0, 90.0, 0.1, 10.0, 0.0, 0.0);
                out += row;
            }
            out += "\n\n";
        }
        // Zero passes this test and is printed, which lets a case tell an average gain of 0 from
        // one that is absent.
        if (averageGain >= 0) {
            std::snprintf(
                row, sizeof row,
                "  AVERAGE POWER GAIN:  %.4E - SOLID ANGLE USED IN AVERAGING: ( 4.0000)*PI STERADIANS\n\n",
                averageGain);
            out += row;
        }
        std::snprintf(row, sizeof row, "  TOTAL RUN TIME: %ld msec\n", runMsec);
        out += row;
        return out;
    }
};

// A pattern over theta first..last (step dTheta) and phi 0..355 (step 5), gain g(theta).
template <class Gain>
std::vector<PatternPoint> sphere(float first, float last, float dTheta, Gain gain) {
    std::vector<PatternPoint> points;
    // The small margin keeps the last theta row if repeated addition lands just above it. Phi
    // stops at 355 because 360 would repeat the direction of 0. A call with 0, 180 and step 5
    // gives 37 rows of 72 points, 2664 in all.
    for (float theta = first; theta <= last + 1e-3f; theta += dTheta)
        for (float phi = 0; phi <= 355; phi += 5) points.push_back({theta, phi, gain(theta)});
    return points;
}

// The same 0 dB in every direction, so a full sphere of it has a directivity of 0 dB.
const auto isotropic = [](float) { return 0.0f; };
// A short dipole along z: directivity 1.5 (1.76 dB).
const auto dipole = [](float theta) {
    const double s = std::sin(theta * M_PI / 180);
    // At theta 0 and 180 the sine is zero or nearly so, and the logarithm would run to minus
    // infinity or a huge negative number. The guard puts -999.99 there instead. At theta 90 the
    // result is 10 log10(1.5) = 1.76.
    return static_cast<float>(s * s > 1e-10 ? 10 * std::log10(1.5 * s * s) : -999.99);
};

// A fixed clock lets the header line be compared exactly. tm_year counts from 1900 and tm_mon from
// 0, so 11 is the twelfth month.
std::tm december30() {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 30;
    t.tm_hour = 23;
    t.tm_min = 59;
    return t;
}

struct Result {
    std::unique_ptr<OutputContext> context;  // the record's feedpoints live as long as it
    std::string text;
    std::shared_ptr<RunInformation> record;
    // Null when no pattern in the listing qualifies as a full-sphere one.
    PatternPtr pattern3d;
};

// The listing is parsed as an in-process one whatever the engine. The engine number goes to
// runSummary alone, where the tests expect 0 to print "(qir2c)" and 2 to print "(QIR-4)".
Result summarize(const Listing& listing, std::int64_t engine = 0, double z0 = 50) {
    Result r;
    r.context = testing::parseInProcess(listing.text());
    r.record = std::make_shared<RunInformation>();
    // The record must be attached before runSummary is called: the summary receives just the
    // context and reaches the record through it.
    r.context->setRunInfo(r.record);
    RunSummary s = runSummary(*r.context, engine, z0, december30());
    r.text = s.text;
    r.pattern3d = s.pattern3d;
    return r;
}

// Matches anywhere in the text, so expected strings carry their "\n" where the end of a line
// matters. Without it, "2.0:1" would also match inside "12.0:1".
bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// Compares the block as one string, so the order of the lines, the blank lines and the spacing are
// pinned as well as the figures. The average gain's decibels are printed as a magnitude: 10
// log10(0.9712) is -0.127 and appears as 0.127.
TEST(RunSummary, TheWholeBlock) {
    Listing listing;
    listing.feeds = {{72.1, 40.5}};
    // Three points are too few for a directivity figure, so the expected block has no such line.
    listing.patterns = {{{0, 0, 1.0f}, {-30, 0, 2.15f}, {60, 90, 0.5f}}};
    listing.averageGain = 0.9712;
    listing.runMsec = 2500;
    // |(22.1 + j40.5) / (122.1 + j40.5)| = 0.3587: VSWR 2.12. The maximum at theta -30
    // is the mirrored direction: azimuth 180, elevation 60, so the back direction is
    // azimuth 0, where the pattern has 1 dB at the zenith and nothing at the lobe's
    // elevation. R = 10 log10(2.15 / 0.9712) = 3.45.
    EXPECT_EQ(
        summarize(listing).text,
        "---------  2024-12-30 23:59  ---- (qir2c) -----\n"
        "Antenna is in free space.\n"
        "Frequency 14.000 MHz\n"
        "Feedpoint(1) - Z: (72.100 + i 40.500)    I: (0.0100 - i 0.0020)     VSWR(Zo=50 \u03a9): 2.1:1\n"
        "Efficiency:  97.12%\n"
        "\n>>> Max gain: 2.15 dBi (azimuth 180 deg., elevation 60 deg.) <<<\n\n"
        "Receive Directivity Factor: 3.5\n"
        "Front-to-back ratio: 1.15 dB (elevation 90 deg)\n"
        "Front-to-back ratio: 2.15 dB (elevation of front lobe)\n"
        "Front-to-rear ratio: 1.15 dB\n"
        "Average Gain: 0.9712 (0.127 dB)\n"
        "Compute time: 2.5 sec\n"
        "\n");
}

TEST(RunSummary, HeaderGroundAndFrequency) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::int64_t engine;
        std::string expected;
    };
    // These rows are used with both engines: the reflection-coefficient ground is named after the
    // engine, "(QIR-2 ground)" for 0 and "(QIR-4 ground)" for 2. The Sommerfeld rows differ in the
    // first line alone and are named after the method.
    const std::vector<std::string> finite = {"FINITE GROUND - REFLECTION COEFFICIENT APPROXIMATION",
                                             "RELATIVE DIELECTRIC CONST: 13.000",
                                             "CONDUCTIVITY:  5.000E-03 MHOS/METER"};
    const std::vector<std::string> sommerfeld = {"FINITE GROUND - SOMMERFELD SOLUTION",
                                                 "RELATIVE DIELECTRIC CONST: 13.000",
                                                 "CONDUCTIVITY:  5.000E-03 MHOS/METER"};
    const std::string ground = "Ground - Rel. dielectric constant 13.000, conductivity: 0.00500 mhos/meter. ";
    for (const Case& c :
         {Case{"free space",
               {"FREE SPACE"},
               0,
               "---------  2024-12-30 23:59  ---- (qir2c) -----\nAntenna is in free space.\n"
               "Frequency 14.000 MHz\n"},
          Case{"perfect ground, qir42",
               {"PERFECT GROUND"},
               2,
               "---------  2024-12-30 23:59  ---- (QIR-4) -----\nAntenna is on perfect ground.\n"},
          Case{"reflection ground, in-process", finite, 0, ground + "(QIR-2 ground)\n"},
          Case{"reflection ground, qir42", finite, 2, ground + "(QIR-4 ground)\n"},
          Case{"Sommerfeld", sommerfeld, 2, ground + "(Sommerfeld/Norton)\n"}}) {
        Listing listing;
        listing.environment = c.environment;
        EXPECT_TRUE(has(summarize(listing, c.engine).text, c.expected)) << c.name << "\n"
                                                                        << summarize(listing, c.engine).text;
    }
}

TEST(RunSummary, FeedpointLinesAndVSWR) {
    struct Case {
        const char* name;
        FeedRow feed;
        double storedZ0;
        std::string expected;
    };
    // With g = |(Z - Z0) / (Z + Z0)|, VSWR is (1 + g) / (1 - g). For Z = 100 and Z0 = 50, g is 1/3
    // and the ratio 2.0. A short circuit gives g = 1 and Z = -Z0 makes the denominator of g zero.
    // Neither has a finite ratio, and both are expected to print as 99.0.
    for (const Case& c :
         {Case{"matched",
               {50, 0},
               50,
               "Feedpoint(1) - Z: (50.000 + i 0.000)    I: (0.0100 - i 0.0020)     VSWR(Zo=50 Ω): 1.0:1\n"},
          Case{"short circuit", {0, 0}, 50, "VSWR(Zo=50 Ω): 99.0:1\n"},
          Case{"stored Z0 of 0 means 50", {50, 0}, 0, "VSWR(Zo=50 Ω): 1.0:1\n"},
          Case{"Z0 75", {75, 0}, 75, "VSWR(Zo=75 Ω): 1.0:1\n"},
          Case{"2:1", {100, 0}, 50, "VSWR(Zo=50 Ω): 2.0:1\n"},
          Case{"negative reactance", {36.5, -21.25}, 50, "Z: (36.500 - i 21.250)"},
          Case{"minus Z0 exactly", {-50, 0}, 50, "VSWR(Zo=50 Ω): 99.0:1\n"}}) {
        Listing listing;
        listing.feeds = {c.feed};
        const Result r = summarize(listing, 0, c.storedZ0);
        EXPECT_TRUE(has(r.text, c.expected)) << c.name << "\n" << r.text;
        const auto feeds = r.record->feedpointArray();
        ASSERT_TRUE(feeds) << c.name;
        EXPECT_EQ(feeds->size(), 1u);
    }
}

TEST(RunSummary, DirectivityFromTheFullSpherePattern) {
    struct Case {
        const char* name;
        std::vector<std::vector<PatternPoint>> patterns;
        std::string line;    // empty: no directivity line
        double directivity;  // the record's figure
        bool pattern3d;
    };
    // Ten points that span theta 0 to 180 and phi 0 to 355. The ranges qualify it as the
    // full-sphere pattern, but it is one point short of the 11 needed for a directivity, so
    // pattern3d is set while no line is printed.
    const std::vector<PatternPoint> smallSphere = {{0, 0, 0},    {90, 0, 0},    {180, 0, 0}, {0, 355, 0},
                                                   {90, 355, 0}, {180, 355, 0}, {90, 90, 0}, {90, 180, 0},
                                                   {90, 270, 0}, {45, 10, 0}};
    // The theta range decides whether a pattern is a candidate, with the limit above 85 and no
    // higher than 85.5. Among candidates the larger point count wins: step 5 gives 2664 points
    // against 1368 for step 10. Equal counts keep the earlier table, so the isotropic pattern
    // beats the dipole in the tie.
    for (const Case& c : {
             Case{"isotropic", {sphere(0, 180, 5, isotropic)}, "Directivity:  0.0", 0, true},
             Case{"short dipole 1.76 dB", {sphere(0, 180, 5, dipole)}, "Directivity:  1.7", 1.76, true},
             Case{"theta range 85 is no candidate", {sphere(0, 85, 5, isotropic)}, "", -1, false},
             // An isotropic upper hemisphere: about twice the isotropic power density (3 dB), a
             // little more with the cap above 85.5 degrees left out.
             Case{"theta range 85.5 is", {sphere(0, 85.5f, 4.5f, isotropic)}, "Directivity:  3.", 3.25, true},
             Case{"a tie keeps the first",
                  {sphere(0, 180, 5, isotropic), sphere(0, 180, 5, dipole)},
                  "Directivity:  0.0",
                  0,
                  true},
             Case{"more points win",
                  {sphere(0, 180, 10, isotropic), sphere(0, 180, 5, dipole)},
                  "Directivity:  1.7",
                  1.76,
                  true},
             Case{"fewer than 11 points", {smallSphere}, "", -1, true},
             Case{"all gains -999.99", {sphere(0, 180, 5, [](float) { return -999.99f; })}, "", -1, true},
         }) {
        Listing listing;
        listing.patterns = c.patterns;
        const Result r = summarize(listing);
        if (c.line.empty()) {
            // The listing prints no average gain here, so there is no "Receive Directivity Factor"
            // line that could match this word by accident.
            EXPECT_FALSE(has(r.text, "Directivity")) << c.name << "\n" << r.text;
            // -1 stands for no figure, because 0 dB is a real result, as the isotropic case shows.
            EXPECT_EQ(r.record->directivity(), -1) << c.name;
        } else {
            EXPECT_TRUE(has(r.text, c.line)) << c.name << "\n" << r.text;
            EXPECT_NEAR(r.record->directivity(), c.directivity, 0.1) << c.name;
        }
        EXPECT_EQ(r.pattern3d != nullptr, c.pattern3d) << c.name;
        // Guards the case where all gains are -999.99 and there is practically no radiated power
        // to divide by.
        EXPECT_FALSE(has(r.text, "nan") || has(r.text, "inf")) << c.name << "\n" << r.text;
    }
}

TEST(RunSummary, MaximumGainAndReceiveDirectivityFactor) {
    struct Case {
        const char* name;
        std::vector<PatternPoint> pattern;
        std::vector<std::string> environment;
        double averageGain;
        std::string maxLine;
        std::string factorLine;  // empty: none
        double elevation;
    };
    // The maximum at theta -30, phi 0 is reported as its mirrored direction, azimuth 180 and
    // elevation 90 - 30 = 60.
    const std::vector<PatternPoint> cut = {{0, 0, 1.0f}, {-30, 0, 2.15f}, {60, 90, 0.5f}};
    const std::vector<PatternPoint> weak = {{0, 0, -5}, {30, 0, -2.1f}, {60, 0, -4}};
    // The factor starts from 10 log10(2.15 / 0.9712) = 3.451. Over ground exactly 3 is taken off,
    // leaving 0.451, printed as 0.5; taking off 10 log10(2) would leave 0.441 and print 0.4. A
    // negative maximum gain would need the logarithm of a negative ratio, so no factor line is
    // expected, nor is one without an average gain.
    for (const Case& c : {
             Case{"free space",
                  cut,
                  {"FREE SPACE"},
                  0.9712,
                  "\n>>> Max gain: 2.15 dBi (azimuth 180 deg., elevation 60 deg.) <<<\n\n",
                  "Receive Directivity Factor: 3.5\n",
                  60},
             Case{"over ground 3 dB less",
                  cut,
                  {"PERFECT GROUND"},
                  0.9712,
                  ">>> Max gain: 2.15 dBi",
                  "Receive Directivity Factor: 0.5\n",
                  60},
             Case{"negative gain",
                  weak,
                  {"FREE SPACE"},
                  0.9712,
                  ">>> Max gain: -2.10 dBi (azimuth 0 deg., elevation 60 deg.)",
                  "",
                  60},
             Case{"no average gain", cut, {"FREE SPACE"}, -1, ">>> Max gain: 2.15 dBi", "", 60},
         }) {
        Listing listing;
        listing.patterns = {c.pattern};
        listing.environment = c.environment;
        listing.averageGain = c.averageGain;
        const Result r = summarize(listing);
        EXPECT_TRUE(has(r.text, c.maxLine)) << c.name << "\n" << r.text;
        if (c.factorLine.empty())
            EXPECT_FALSE(has(r.text, "Receive Directivity")) << c.name << "\n" << r.text;
        else
            EXPECT_TRUE(has(r.text, c.factorLine)) << c.name << "\n" << r.text;
        EXPECT_NEAR(r.record->elevationAngleAtMaxGain(), c.elevation, 1e-4) << c.name;
    }
}

TEST(RunSummary, FrontToBackAndFrontToRear) {
    Listing listing;
    // Front lobe at azimuth 200: the back direction is 20.
    listing.patterns = {
        {{30, 200, 5}, {30, 20, -3}, {60, 20, -1}, {30, 100, -2}, {30, 290, 4}, {-30, 290, -20}}};
    const Result r = summarize(listing);
    // The strongest point at azimuth 20 is -1 dB at theta 60, elevation 30, so 5 - (-1) = 6. The
    // next line stays at the lobe's own theta of 30, where azimuth 20 has -3 dB, which gives 8.
    EXPECT_TRUE(has(r.text, "Front-to-back ratio: 6.00 dB (elevation 30 deg)\n")) << r.text;
    EXPECT_TRUE(has(r.text, "Front-to-back ratio: 8.00 dB (elevation of front lobe)\n")) << r.text;
    // The 4 dB point at azimuth 290 is exactly 90 degrees from the front and does not count as
    // rear, or the ratio would be 1. The strongest point that does count is the -1 dB at azimuth
    // 20.
    EXPECT_TRUE(has(r.text, "Front-to-rear ratio: 6.00 dB\n")) << r.text;
    // The record keeps the ratio taken over any elevation, 6, and not the 8 found at the front
    // lobe's elevation.
    EXPECT_NEAR(r.record->frontToBackRatio(), 6, 1e-4);
    EXPECT_NEAR(r.record->frontToRearRatio(), 6, 1e-4);
    EXPECT_NEAR(r.record->maxGain(), 5, 1e-4);
}

TEST(RunSummary, AverageGainInFreeSpaceOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        double averageGain;
        std::string line;  // empty: no line
    };
    // Gains of 2 and 0.5 are +3.010 and -3.010 dB, and both print as 3.010 because the sign is
    // dropped. A gain of 0 has no finite logarithm, so its line is left out altogether. Over
    // ground the line is absent even for a usable gain of 2.
    for (const Case& c : {Case{"gain 2", {"FREE SPACE"}, 2, "Average Gain: 2.0000 (3.010 dB)\n"},
                          Case{"gain 0.5", {"FREE SPACE"}, 0.5, "Average Gain: 0.5000 (3.010 dB)\n"},
                          Case{"gain 0 prints nothing", {"FREE SPACE"}, 0, ""},
                          Case{"over ground", {"PERFECT GROUND"}, 2, ""}}) {
        Listing listing;
        listing.patterns = {{{0, 0, 1}, {90, 0, 0}}};
        listing.environment = c.environment;
        listing.averageGain = c.averageGain;
        const Result r = summarize(listing);
        if (c.line.empty())
            EXPECT_FALSE(has(r.text, "Average Gain")) << c.name << "\n" << r.text;
        else
            EXPECT_TRUE(has(r.text, c.line)) << c.name << "\n" << r.text;
        EXPECT_FALSE(has(r.text, "inf")) << c.name;
    }
}

TEST(RunSummary, ComputeTimeEfficiencyAndEmptyListing) {
    struct Case {
        long msec;
        std::string line;
    };
    // 2000 msec prints with two decimals and 2500 with one, so the change of format lies above 2
    // seconds and no higher than 2.5. The doubled newline in each expected text checks that the
    // time is the last line, followed by one blank line.
    for (const Case& c : {Case{2000, "Compute time: 2.00 sec\n\n"}, Case{2500, "Compute time: 2.5 sec\n\n"},
                          Case{150, "Compute time: 0.15 sec\n\n"}}) {
        Listing listing;
        listing.runMsec = c.msec;
        const Result r = summarize(listing);
        EXPECT_TRUE(r.text.ends_with(c.line)) << r.text;
    }
    // No patterns and no feedpoints: no gain lines, the record at its reset figures.
    Listing empty;
    const Result r = summarize(empty);
    EXPECT_TRUE(has(r.text, "Efficiency:  97.12%\n")) << r.text;
    EXPECT_FALSE(has(r.text, "Max gain") || has(r.text, "Front-to") || has(r.text, "Feedpoint(")) << r.text;
    EXPECT_EQ(r.record->directivity(), -1);
    EXPECT_EQ(r.record->maxGain(), 0);
    EXPECT_EQ(r.record->frontToBackRatio(), 0);
    EXPECT_NEAR(r.record->efficiency(), 97.12, 1e-4);
    // Either no array or an empty one is accepted for a run without feedpoints.
    EXPECT_FALSE(r.record->feedpointArray() && !r.record->feedpointArray()->empty());
}

TEST(RunSummary, NumbersUseADecimalPointUnderACommaLocale) {
    Listing listing;
    listing.feeds = {{72.1, 40.5}};
    listing.patterns = {sphere(0, 180, 5, dipole)};
    // summarize() cannot be used here, because it builds the listing text itself and would do so
    // after the locale switch, writing commas into the listing.
    const std::string listingText = listing.text();  // written in the C locale
    // Must stay alive until the summary is made, so that both the parsing and the printing run
    // under the comma locale. Its destructor puts the C locale back for the tests that follow.
    testing::CommaDecimalLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale is installed";
    const auto context = testing::parseInProcess(listingText);
    const std::string text = runSummary(*context, 0, 50, december30()).text;
    EXPECT_TRUE(has(text, "Z: (72.100 + i 40.500)")) << text;
    EXPECT_TRUE(has(text, "Directivity:  1.7")) << text;
}

TEST(SummaryLog, KeepsTheNewestTenThousandCharacters) {
    struct Case {
        const char* name;
        std::size_t before, added;
        std::size_t after;
    };
    // The expected size is the smaller of before + added and 10000. In the "one over" case 9991 +
    // 10 = 10001, so one old character is dropped from the front and the new block stays whole at
    // the end.
    for (const Case& c : {Case{"short", 10, 20, 30}, Case{"exactly the cap", 9990, 10, 10000},
                          Case{"one over", 9991, 10, 10000}, Case{"far over", 20000, 50, 10000}}) {
        std::string log(c.before, 'a');
        const std::string block = std::string(c.added - 1, 'b') + "\n";
        appendToSummaryLog(log, block);
        EXPECT_EQ(log.size(), c.after) << c.name;
        EXPECT_TRUE(log.ends_with(block)) << c.name;
    }
    // Characters, not bytes: the ohm sign is one character of two bytes and is never split.
    std::string log;
    for (int i = 0; i < 6000; ++i) log += "\u03a9";
    // 6000 signs and 5000 letters make 11000 characters, so the oldest 1000 signs go. What remains
    // is 5000 signs of two bytes and 5000 letters, 15000 bytes. A limit counted in bytes would
    // have kept just 10000.
    appendToSummaryLog(log, std::string(5000, 'x'));
    EXPECT_EQ(log.size(), 5000u * 2 + 5000u);
    EXPECT_TRUE(log.starts_with("\u03a9"));
}

// The sign is printed apart from the magnitude, so a negative part reads "- i 21.250" and not "+ i
// -21.250". Zero takes the plus sign. imagStr gives three decimals, as for impedances, and
// imagStr4 gives four, as for currents.
TEST(ImagStr, SignAndMagnitude) {
    EXPECT_EQ(imagStr(40.5f), "+ i 40.500");
    EXPECT_EQ(imagStr(-21.25f), "- i 21.250");
    EXPECT_EQ(imagStr(0.0f), "+ i 0.000");
    EXPECT_EQ(imagStr4(-0.002f), "- i 0.0020");
}

}  // namespace
}  // namespace kalvor
