// The listing printers against lines worked by hand from their formats, with the model
// and current modules set by hand.
#include "qir42/control/printers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../listing_capture.hpp"
#include "deck_harness.hpp"
#include "hand_structure.hpp"

namespace qir42::testing {
namespace {

// Sets the shared modules by hand, calls a printer inside capture_listing and checks the text that
// comes back. Where segments are needed hand_structure runs first, and currents, coefficients or
// networks are written after it. This state is global and outlives a test, so the tests that
// switch on a sheath or networks set the counts back to zero. Rows with known values are compared
// as whole lines; where the number of rows matters, they are counted by prefix, width or the
// characters in set columns.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The blanks must agree as well as the numbers, so a value shifted by one column fails.
bool has_line(const std::string& text, const std::string& line) {
    for (const std::string& l : lines_of(text))
        if (l == line) return true;
    return false;
}

// Rows of a table: lines that begin with the given prefix of columns.
int rows_starting(const std::string& text, const std::string& prefix) {
    int n = 0;
    // rfind from position 0 can match only at the start of the line.
    for (const std::string& l : lines_of(text))
        if (l.rfind(prefix, 0) == 0) ++n;
    return n;
}

// Rows of the currents table: segment and tag numbers in the first eleven columns.
int current_rows(const std::string& text) {
    int n = 0;
    // Six columns of segment number and five of tag open a row of 93 characters; testing the width
    // and the digits together keeps headings out.
    for (const std::string& l : lines_of(text))
        if (l.size() == 93 && l.substr(0, 11).find_first_not_of(" 0123456789") == std::string::npos) ++n;
    return n;
}

TEST(ChargePrinter, EndLinesOnlyAtFreeEnds) {
    struct charge_case {
        std::vector<hand_segment> wire;
        int end_lines, centre_lines;
    };
    // The last two numbers of a segment are its connections at end 1 and end 2, with 0 for a free
    // end. The expected end lines are the count of zeros: the wire of three has one at each outer
    // end, hence 2. The ground case connects segment 1 to its own number, which is not a free end.
    const charge_case cases[] = {
        {{{1, 0.0, 0, 0}}, 2, 1},                                   // both ends free
        {{{1, -0.1, 0, 2}, {1, 0.0, 1, 3}, {1, 0.1, 2, 0}}, 2, 3},  // a wire of three
        {{{1, 0.0, -1, 1}}, 0, 1},                                  // joined at both ends
        {{{1, 0.05, 1, 0}}, 1, 1},                                  // end 1 on the ground plane
    };
    for (const charge_case& c : cases) {
        hand_structure(c.wire);
        const captured out = capture_listing([] { ptwirq(-2, 0, 0, 0); });
        int ends = 0, centres = 0;
        for (const std::string& l : lines_of(out.listing)) {
            // An E in the seventh column marks an end line. A centre line has only blanks and
            // digits in these columns, and the second search rejects lines where they are all
            // blank.
            if (l.size() > 6 && l[6] == 'E') ++ends;
            if (l.size() > 11 && l.substr(1, 10).find_first_not_of(" 0123456789") == std::string::npos &&
                l.substr(1, 10).find_first_not_of(' ') != std::string::npos)
                ++centres;
        }
        EXPECT_EQ(ends, c.end_lines);
        EXPECT_EQ(centres, c.centre_lines);
    }
}

TEST(ChargePrinter, CentreLineOfASineCoefficient) {
    hand_structure({{1, -0.1, 0, 2}, {1, 0.1, 1, 0}});
    // The factor j turns this real coefficient into a purely imaginary charge: real part 0,
    // imaginary part and magnitude equal, phase 90 degrees.
    crnt_mod.bix(2) = 1.0;
    const captured out = capture_listing([] { ptwirq(-2, 0, 0, 0); });
    // j ks Re(k^2) / (omega k^2) = j / (299.8E6) C/m for ks = k = 2 pi.
    EXPECT_TRUE(
        has_line(out.listing,
                 "     2    1   0.0000   0.0000   0.1000  0.10000   0.0000E+00  3.3356E-09  3.3356E-09   "
                 "90.000"))
        << out.listing;
}

TEST(CurrentPrinter, SelectionByTagAndPositionAndZeroPhase) {
    std::vector<hand_segment> wire;
    // Segments 1 and 2 get tag 4 and segments 3 to 10 tag 5, so a position within tag 5 is two
    // less than the segment number and confusing the two would select other rows.
    for (int i = 0; i < 10; ++i) wire.push_back({i < 2 ? 4 : 5, 0.1 * i, 0, 0});
    hand_structure(wire);
    const captured selected = capture_listing([] { ptwirc(0, 5, 3, 7); });
    // The 3rd to 7th segments of tag 5 are segments 5 to 9.
    EXPECT_EQ(current_rows(selected.listing), 5);
    // Segment 5 has i = 4, hence z = 0.4. Its current is zero, for which the phase must print as
    // 0.000.
    EXPECT_TRUE(
        has_line(selected.listing,
                 "     5    5   0.0000   0.0000   0.4000  0.10000   0.0000E+00  0.0000E+00  0.0000E+00    "
                 "0.000"))
        << selected.listing;
    // With -2 the tag and range arguments select nothing and all ten segments are printed; -1
    // suppresses the table together with its headings.
    EXPECT_EQ(current_rows(capture_listing([] { ptwirc(-2, 0, 0, 0); }).listing), 10);
    EXPECT_EQ(capture_listing([] { ptwirc(-1, 0, 0, 0); }).listing, "");
}

TEST(CurrentPrinter, BelowGroundTheGroundWavelengthNormalises) {
    hand_structure({{3, -0.5, 0, 0}});
    // Distances below ground are divided by this 0.5 m: z = -0.5 prints as -1.0000 and the length
    // 0.1 as 0.20000. The upper wavelength of 1 m would leave them at -0.5000 and 0.10000.
    gnd.k_ground = gnd.k_upper * 2.0;  // wavelength 0.5 m in the ground
    const captured out = capture_listing([] { ptwirc(-2, 0, 0, 0); });
    EXPECT_TRUE(
        has_line(out.listing,
                 "     1    3   0.0000   0.0000  -1.0000  0.20000   0.0000E+00  0.0000E+00  0.0000E+00    "
                 "0.000"))
        << out.listing;
}

struct budget_case {
    const char* name;
    bool sheath;
    double pnetwork;
    bool sheath_line, network_line;
    // Null for the sheath cases, whose loss is not worked out by hand.
    const char* efficiency;
};

TEST(PowerBudget, LinesWithAndWithoutSheathAndNetworkLosses) {
    // Of 1e-2 W put in, a network loss of 2e-3 W leaves 8e-3 W, hence 80 percent.
    const budget_case cases[] = {
        {"plain", false, 0.0, false, false,
         "                                           EFFICIENCY    = 100.00 PERCENT"},
        {"network", false, 2e-3, false, true,
         "                                           EFFICIENCY    =  80.00 PERCENT"},
        {"sheath", true, 0.0, true, false, nullptr},
        {"both", true, 2e-3, true, true, nullptr},
    };
    for (const budget_case& c : cases) {
        hand_structure({{1, 0.0, 0, 0}});
        if (c.sheath) {
            zload_sheath.nins = 1;
            alloc_sheath(1);
            zload_sheath.brins(1) = 0.002;
            zload_sheath.ceins(1) = complex(3.0, -0.3);
            // Without a current the sheath would dissipate nothing, and the check for a positive
            // loss would fail.
            crnt_mod.bix(1) = 1e-3;
            crnt_mod.cix(1) = 0.0;
        }
        double loss = -1;
        const captured out = capture_listing([&] { loss = pwrbgt(1e-2, c.pnetwork); });
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(has_line(out.listing,
                             "                                           INPUT POWER   = 1.0000E-02 WATTS"));
        EXPECT_TRUE(has_line(out.listing,
                             "                                           WIRE LOSS     = 0.0000E+00 WATTS"));
        // The sheath loss is looked up by its label because its value is not known beforehand; the
        // network loss is passed in, so its full line can be compared.
        EXPECT_EQ(out.listing.find("SHEATH LOSS") != std::string::npos, c.sheath_line);
        EXPECT_EQ(has_line(out.listing,
                           "                                           NETWORK LOSS  = 2.0000E-03 WATTS"),
                  c.network_line);
        if (c.efficiency != nullptr) {
            EXPECT_TRUE(has_line(out.listing, c.efficiency)) << out.listing;
        }
        // What is not lost in the wire, the sheath or the network is radiated.
        const std::size_t at = out.listing.find("RADIATED POWER=");
        ASSERT_NE(at, std::string::npos);
        // The label is 15 characters long and the number takes the next 11.
        const double radiated = std::stod(out.listing.substr(at + 15, 11));
        // The returned loss leaves out the network part, which is added here. Four printed
        // decimals put a power near 1e-2 off by up to 5e-7, within the tolerance.
        EXPECT_NEAR(radiated + loss + c.pnetwork, 1e-2, 1e-6);
        EXPECT_EQ(loss > 0.0, c.sheath);
        // The count goes back to zero with the arrays, so no later case or test runs with a
        // sheath.
        zload_sheath.nins = 0;
        dealloc_sheath();
    }
}

TEST(ImpedanceTable, NormalisedToTheLargestOfThreeUnlessAFactorIsGiven) {
    const complex z[] = {{30.0, 40.0}, {60.0, 80.0}, {10.0, 0.0}};
    // A factor of zero asks for the largest magnitude, |60 + j80| = 100, which turns 30 + j40 into
    // 0.3 + j0.4. A given 50 makes it 0.6 + j0.8, of magnitude 1. The phase of 53.13 degrees is
    // the same in both.
    for (const double given : {0.0, 50.0}) {
        zpsav.znorm = given;
        const captured out = capture_listing([&] {
            // All three entries must be stored before ptzped prints, since the largest of them
            // sets the factor.
            for (int i = 1; i <= 3; ++i) zpsave(i, 100.0 + 10.0 * (i - 1), z[i - 1], 11);
            ptzped();
        });
        const std::string factor = given == 0.0 ? "1.00000E+02" : "5.00000E+01";
        EXPECT_TRUE(has_line(out.listing,
                             "                                             NORMALIZATION FACTOR= " + factor))
            << out.listing;
        EXPECT_TRUE(
            has_line(out.listing, "                                             SOURCE SEGMENT NO.  11"));
        const std::string normalised = given == 0.0 ? "   3.00000E-01   4.00000E-01    5.00000E-01"
                                                    : "   6.00000E-01   8.00000E-01    1.00000E+00";
        EXPECT_TRUE(
            has_line(out.listing, "     100.000     3.00000E+01   4.00000E+01    5.00000E+01    53.13  " +
                                      normalised + "    53.13"))
            << out.listing;
        // The frequencies 100, 110 and 120 share this prefix.
        EXPECT_EQ(rows_starting(out.listing, "     1"), 3);
    }
}

TEST(ImpedanceTable, BeyondTwoHundredFrequenciesTheMessageComesOnce) {
    zpsav.znorm = 0.0;
    const captured out = capture_listing([] {
        // Calls 201 to 203 all exceed the storage, yet only one message is expected and the count
        // stays at 200.
        for (int i = 1; i <= 203; ++i) zpsave(i, 1.0 * i, complex(50.0, 0.0), 1);
    });
    EXPECT_EQ(
        count_lines(out.listing, "ZPSAVE: STORAGE FOR IMPEDANCE NORMALIZATION TOO SMALL; ARRAY TRUNCATED"),
        1);
    EXPECT_EQ(zpsav_table.zcount, 200);
}

TEST(ReceivingPattern, TwoHundredFiftyPassesNormaliseTheFirstTwoHundredAfterTheMessage) {
    hand_structure({{1, 0.0, 0, 0}, {1, 0.1, 0, 0}});
    const captured out = capture_listing([] {
        // The current grows with the pass, so the largest of all is 0.25 but the largest stored is
        // 0.2, and the factor printed shows which was used. The first angle repeats the pass
        // number and so identifies each row.
        for (int pass = 1; pass <= 250; ++pass) {
            crnt_mod.cur(1) = complex(1e-3 * pass, 0.0);
            ptrecp(1.0 * pass, 0.0, 0.0, 0.0, 2, 0, 1, 1, pass);
        }
        ptrecn();
    });
    EXPECT_EQ(count_lines(out.listing, "RECEIVING PATTERN PARAMETERS"), 1);
    // Pass lines: theta, phi, magnitude, phase and the segment number 1 in the last column.
    int pass_lines = 0;
    for (const std::string& l : lines_of(out.listing))
        if (l.size() == 61 && l.substr(56) == "    1") ++pass_lines;
    // Passes after the 200th are still printed as they come, though they are not stored.
    EXPECT_EQ(pass_lines, 250);
    const std::size_t message =
        out.listing.find("PTRECN: RECEIVING PATTERN STORAGE TOO SMALL; ARRAY TRUNCATED");
    const std::size_t table = out.listing.find("NORMALIZED RECEIVING PATTERN");
    ASSERT_NE(message, std::string::npos);
    EXPECT_LT(message, table);
    EXPECT_TRUE(
        has_line(out.listing, "                                         NORMALIZATION FACTOR= 2.0000E-01"));
    // The 200th pass is the largest stored: 0 dB.
    EXPECT_TRUE(has_line(out.listing, "                     200.00      0.00       0.00     1.0000E+00"));
    // Pass 1 gives 0.001 / 0.2 = 5e-3, and 20 log10(5e-3) = -46.02 dB.
    EXPECT_TRUE(has_line(out.listing, "                       1.00      0.00     -46.02     5.0000E-03"));
    int normalised_rows = 0;
    // The width of 63 and the exponent at index 59 tell these rows from the pass lines, which are
    // 61 wide.
    for (const std::string& l : lines_of(out.listing))
        if (l.size() == 63 && l[59] == 'E' && (l[60] == '+' || l[60] == '-')) ++normalised_rows;
    EXPECT_EQ(normalised_rows, 200);
}

TEST(Excitation, PlaneWaveAndCurrentElementLines) {
    alloc_source_dat(4);
    auto& sm = source_mod;
    sm.nsorc = 3;
    sm.isortp(1) = 1;  // a voltage source is listed by the input table instead
    sm.isortp(2) = 2;
    // For a plane wave psor1 to psor3 print as theta, phi and eta, and psor5 as the axial ratio.
    sm.psor1(2) = 30.0;
    sm.psor2(2) = 40.0;
    sm.psor3(2) = 0.0;
    sm.psor5(2) = 0.5;
    sm.isortp(3) = 3;
    // For a current element the six values print in order, psor4 and psor5 as angles.
    sm.psor1(3) = 0.1;
    sm.psor2(3) = 0.2;
    sm.psor3(3) = 0.3;
    sm.psor4(3) = 45.0;
    sm.psor5(3) = 90.0;
    sm.psor6(3) = 1.0;
    const captured shown = capture_listing([] { ptexct(-2); });
    EXPECT_TRUE(
        has_line(shown.listing,
                 "    PLANE WAVE    THETA=  30.00 DEG,  PHI=  40.00 DEG,  ETA=   0.00 DEG,  TYPE -RIGHT =  "
                 "AXIAL RATIO= 0.500"))
        << shown.listing;
    EXPECT_TRUE(has_line(
        shown.listing,
        "    CURRENT SOURCE       0.10000      0.20000      0.30000      45.00     90.00       1.000"))
        << shown.listing;
    // Argument 1 drops the plane wave but keeps the current source.
    const captured receiving = capture_listing([] { ptexct(1); });
    EXPECT_EQ(receiving.listing.find("PLANE WAVE"), std::string::npos);
    EXPECT_NE(receiving.listing.find("CURRENT SOURCE"), std::string::npos);
    // Only the voltage source remains, so not even a heading may appear.
    sm.nsorc = 1;
    EXPECT_EQ(capture_listing([] { ptexct(-2); }).listing, "");
}

TEST(NetworkData, LineAndTwoPortRows) {
    hand_structure({{1, 0.0, 0, 0}, {2, 1.0, 0, 0}});
    alloc_network_def(4);
    auto& nd = network_def;
    nd.nonet = 2;
    nd.iseg1(1) = 1;
    nd.iseg2(1) = 2;
    // Type 3 prints as CROSSED, with the impedance and length first and the admittances of the
    // line ends in the other four columns. Type 1 fills the same six columns with yn11, yn12 and
    // yn22 as real and imaginary pairs.
    nd.netyp(1) = 3;
    nd.tlzch(1) = 50.0;
    nd.tllen(1) = 2.0;
    nd.tlyt1(1) = nd.tlyt2(1) = 0.0;
    nd.iseg1(2) = 2;
    nd.iseg2(2) = 1;
    nd.netyp(2) = 1;
    nd.yn11(2) = complex(1e-2, 0);
    nd.yn12(2) = complex(0, -1e-2);
    nd.yn22(2) = complex(2e-2, 0);
    const captured out = capture_listing([] { ptnetw(); });
    EXPECT_TRUE(
        has_line(out.listing,
                 "        1     1     2     2     5.0000E+01    2.0000E+00    0.0000E+00    0.0000E+00    "
                 "0.0000E+00    0.0000E+00   CROSSED"))
        << out.listing;
    EXPECT_TRUE(
        has_line(out.listing,
                 "        2     2     1     1     1.0000E-02    0.0000E+00    0.0000E+00   -1.0000E-02    "
                 "2.0000E-02    0.0000E+00"))
        << out.listing;
    // The count is global and would otherwise leave two networks to later tests.
    nd.nonet = 0;
}

TEST(SegmentLengths, OneRowPerSegmentInBothNormalisations) {
    hand_structure({{1, 0.0, 0, 0}});
    const captured out = capture_listing([] { ptslen(); });
    // At a wavelength of 1 m, length 0.1 and radius 0.001 read the same in metres and in
    // wavelengths. The last two columns are the wave number, 2 pi and no imaginary part.
    EXPECT_TRUE(
        has_line(out.listing,
                 "     1   1.000E-01  1.000E-03   1.000E-01  1.000E-03   1.000E-01  1.000E-03   6.2832E+00  "
                 "0.0000E+00"))
        << out.listing;
}

TEST(PatchCurrents, SurfaceAndRectangularComponents) {
    hand_structure({{1, 0.0, 0, 0}}, 1);
    auto& md = model_data;
    const int at = md.ld;  // patch 1 is stored at the top of the arrays
    md.x(at) = 0.0;
    md.y(at) = 0.0;
    md.z(at) = 0.5;
    // Tangents along x and y make the surface components equal the x and y currents: 1e-3 at 0
    // degrees and 2e-3 at 90.
    md.t1x(at) = 1.0;
    md.t1y(at) = md.t1z(at) = 0.0;
    md.t2y(at) = 1.0;
    md.t2x(at) = md.t2z(at) = 0.0;
    // Entry 1 belongs to the wire segment; the patch takes the next three.
    crnt_mod.cur(2) = complex(1e-3, 0.0);
    crnt_mod.cur(3) = complex(0.0, 2e-3);
    crnt_mod.cur(4) = 0.0;
    const captured out = capture_listing([] { ptpchc(); });
    EXPECT_TRUE(has_line(out.listing, "    1")) << out.listing;
    EXPECT_TRUE(
        has_line(out.listing,
                 "   0.000  0.000  0.500 1.0000E-03    0.00 2.0000E-03   90.00  1.00E-03  0.00E+00  0.00E+00"
                 "  2.00E-03  0.00E+00  0.00E+00"))
        << out.listing;
    md.m = 0;
    EXPECT_EQ(capture_listing([] { ptpchc(); }).listing, "");
}

TEST(Decibels, FloorBelowTheThreshold) {
    // The floor is a float widened to double, which differs from the double -999.99, so the
    // expected value needs the same cast.
    EXPECT_DOUBLE_EQ(db20(0.0), static_cast<double>(-999.99f));
    // A power of 1e-21 is not zero, so the floor covers tiny values as well as the logarithm of
    // zero.
    EXPECT_DOUBLE_EQ(db10(1e-21), static_cast<double>(-999.99f));
    EXPECT_NEAR(db20(10.0), 20.0, 1e-12);
    EXPECT_NEAR(db10(100.0), 20.0, 1e-12);
    // Zero has no angle of its own; 0 is the value returned for it.
    EXPECT_EQ(cang(complex(0.0, 0.0)), 0.0);
    EXPECT_NEAR(cang(complex(0.0, 2.0)), 90.0, 1e-5);
}

}  // namespace
}  // namespace qir42::testing
