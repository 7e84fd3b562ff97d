// Maximum coupling: two parallel dipoles are reciprocal (Y12 = Y21), with and without a
// network elsewhere on the structure; the gain's two forms about c = 0.01; couplings
// outside 0 .. 1 refused; no coupling printed as -999.99 dB; the network arrays sized
// when a CP request comes before any excitation; coupling between network ports; the
// first-end current of yamit2.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "listing_capture.hpp"
#include "loaded_structure.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/coupling.hpp"
#include "qir42/solution/end_current.hpp"
#include "qir42/solution/network_solution.hpp"
#include "scratch_directory.hpp"

namespace qir42 {
namespace {

using testing::RunSettings;
using testing::Wire;

const complex kJ(0.0, 1.0);
const std::vector<Wire> kPair = {{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001},
                                 {2, 21, 0.5, 0.0, -0.25, 0.5, 0.0, 0.25, 0.001}};

class DipolePair : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::build_structure(kPair, false);
        alloc_source_dat(200);  // as the main program does at the start of a structure
        testing::set_loads({});
        testing::set_sheaths({});
        network_def.nonet = 0;
        source_mod.nsorc = 0;
        source_mod.ncursorc = 0;
        testing::fill_and_factor(RunSettings{});
    }
    void TearDown() override { network_def.nonet = 0; }
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
};

bool has_line(const testing::ListingCapture& l, const std::string& text) {
    for (const std::string& s : l.lines())
        if (s.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(DipolePair, AdmittancesAreReciprocalAndTheRowIsPrinted) {
    complex y11, y21, y12, y22;
    yscmat(11, 32, y11, y21, y12, y22);
    EXPECT_LT(std::abs(y12 - y21) / std::abs(y21), 0.01) << y12 << " " << y21;
    EXPECT_LT(std::abs(y11 - y22) / std::abs(y11), 1e-6);  // the pair is symmetric
    couple(1, 11, 2, 11);
    EXPECT_TRUE(has_line(listing, "- - - ISOLATION DATA - - -"));
    const auto lines = listing.lines();
    std::string row;
    for (const std::string& s : lines)
        if (s.rfind("    1   11    11      2   11    32", 0) == 0) row = s;
    ASSERT_FALSE(row.empty());
    const double db = std::stod(row.substr(36, 9));
    EXPECT_LT(db, 0.0);
    EXPECT_GT(db, -30.0);
}

TEST_F(DipolePair, NetworkElsewhereKeepsReciprocityAndIsSizedFirst) {
    auto& nd = network_def;
    alloc_network_def(2);
    nd.nonet = 1;
    nd.iseg1(1) = 3, nd.iseg2(1) = 24, nd.netyp(1) = 1;
    nd.yn11(1) = complex(0.002, 0.01), nd.yn22(1) = complex(0.002, 0.01), nd.yn12(1) = complex(0.0, -0.005);
    // No excitation has sized the network arrays yet.
    network_sol.cmn.release();
    network_sol.netsolmax = 0;
    netcx.currentsvalid = 1;
    complex y11, y21, y12, y22;
    yscmat(11, 32, y11, y21, y12, y22);
    EXPECT_EQ(network_sol.netsolmax, 2);
    EXPECT_EQ(netcx.currentsvalid, 0);  // the next excitation forms the network equations again
    EXPECT_LT(std::abs(y12 - y21) / std::abs(y21), 0.01) << y12 << " " << y21;
    complex b11, b21, b12, b22;
    nd.nonet = 0;
    yscmat(11, 32, b11, b21, b12, b22);
    EXPECT_GT(std::abs(y21 - b21), 1e-3 * std::abs(b21));  // the network does couple in
}

// Two dipoles fed at their centres (segments 11 and 32) by lines from two one-segment
// source wires (segments 43 and 44), the CP segments being the lines' source ends.
class FedDipolePair : public ::testing::Test {
  protected:
    void SetUp() override {
        // The source wires stand far from everything, so all coupling runs through the lines.
        testing::build_structure({kPair[0], kPair[1], {3, 1, 0.0, 300.0, -0.01, 0.0, 300.0, 0.01, 0.001},
                                  {4, 1, 0.0, -300.0, -0.01, 0.0, -300.0, 0.01, 0.001}},
                                 false);
        alloc_source_dat(200);
        testing::set_loads({});
        testing::set_sheaths({});
        source_mod.nsorc = 0;
        source_mod.ncursorc = 0;
        testing::fill_and_factor(RunSettings{});
    }
    void TearDown() override {
        network_def.nonet = 0;
        netcx.netprintoff = 0;  // the run loop's default, which the later tests expect
    }
    void lines(double z0_first, double z0_second) {
        auto& nd = network_def;
        alloc_network_def(2);
        nd.nonet = 2;
        const double z0[2] = {z0_first, z0_second}, length[2] = {0.3, 0.2};
        const int ends[2][2] = {{43, 11}, {44, 32}};
        for (int k = 1; k <= 2; ++k) {
            nd.iseg1(k) = ends[k - 1][0];
            nd.iseg2(k) = ends[k - 1][1];
            nd.netyp(k) = z0[k - 1] >= 0.0 ? 2 : 3;
            nd.tlzch(k) = std::abs(z0[k - 1]);
            nd.tllen(k) = length[k - 1];
            nd.tlyt1(k) = nd.tlyt2(k) = 0.0;
        }
        settlx();
    }
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
};

TEST_F(FedDipolePair, PortsAreReciprocalAndACrossedLineTurnsTheTransferRound) {
    lines(50.0, 75.0);
    netcx.netprintoff = 1;
    complex y11, y21, y12, y22;
    yscmat(43, 44, y11, y21, y12, y22);
    EXPECT_EQ(netcx.netprintoff, 1);    // kept for the excitations that follow
    EXPECT_EQ(netcx.currentsvalid, 0);  // which form the network equations again
    // The structure's own current at a source wire is tiny: the admittance is the line's.
    EXPECT_GT(y11.real(), 1e-3) << y11;
    EXPECT_GT(y22.real(), 1e-3) << y22;
    EXPECT_LT(std::abs(y12 - y21), 0.01 * std::abs(y21)) << y12 << " " << y21;
    // Crossing the second line's ends negates the voltage at its port: the transfer
    // admittances change sign, the self admittances stay (up to the few parts in a
    // million that the source wires couple directly across 300 m).
    lines(50.0, -75.0);
    complex c11, c21, c12, c22;
    yscmat(43, 44, c11, c21, c12, c22);
    EXPECT_LT(std::abs(c11 - y11), 1e-5 * std::abs(y11));
    EXPECT_LT(std::abs(c22 - y22), 1e-5 * std::abs(y22));
    EXPECT_LT(std::abs(c21 + y21), 1e-5 * std::abs(y21));
    EXPECT_LT(std::abs(c12 + y12), 1e-5 * std::abs(y12));
}

TEST(Coupling, GainFormsAndLimits) {
    // y11 = y22 = 1, y12 = y21 = sqrt(p) with p = 2c / (1 + c) give coupling c.
    auto at = [](double c) {
        const complex y = std::sqrt(2.0 * c / (1.0 + c));
        return maximum_coupling(1.0, y, y, 1.0);
    };
    struct Case {
        double c;
        double gain;
    } cases[] = {
        {0.00999, 0.5 * (0.00999 + 0.25 * std::pow(0.00999, 3))},
        {0.01, (1.0 - std::sqrt(1.0 - 1e-4)) / 0.01},
        {0.5, (1.0 - std::sqrt(0.75)) / 0.5},
        {1.0, 1.0},
    };
    for (const Case& k : cases) {
        const CouplingResult r = at(k.c);
        EXPECT_TRUE(r.valid) << k.c;
        EXPECT_NEAR(r.c, k.c, 1e-12) << k.c;
        EXPECT_NEAR(r.gain, k.gain, 1e-12) << k.c;
    }
    // The two forms meet at c = 0.01.
    EXPECT_NEAR(at(0.0099999).gain, at(0.01).gain, 1e-7);
    // Denominator below |P|: c > 1, refused; so is a NaN.
    EXPECT_FALSE(maximum_coupling(0.1, 1.0, 1.0, 0.1).valid);
    EXPECT_FALSE(maximum_coupling(0.0, 0.0, 0.0, 0.0).valid);
    // No coupling: gain 0, the load the conjugate match of port 2.
    const CouplingResult none = maximum_coupling(complex(0.01, 0.002), 0.0, 0.0, complex(0.02, -0.01));
    EXPECT_TRUE(none.valid);
    EXPECT_EQ(none.gain, 0.0);
    EXPECT_LT(std::abs(none.zload - 1.0 / complex(0.02, 0.01)), 1e-12);
}

TEST(Coupling, FirstEndCurrentOfTheCoefficients) {
    alloc_model_data(2);
    model_data.n = 1;
    model_data.si(1) = 0.2;
    alloc_crnt(1, 1);
    struct Case {
        complex a, b, c, expected;  // k s = 0.5
    } cases[] = {
        {1.0, 0.0, 0.0, 1.0},
        {0.0, 1.0, 0.0, -std::sin(0.5)},
        {0.0, 0.0, 1.0, std::cos(0.5) - 1.0},
        {complex(1, 1), 2.0, -kJ, complex(1, 1) - 2.0 * std::sin(0.5) - kJ * (std::cos(0.5) - 1.0)},
    };
    for (const Case& c : cases) {
        crnt_mod.xks(1) = 5.0;
        crnt_mod.aix(1) = c.a, crnt_mod.bix(1) = c.b, crnt_mod.cix(1) = c.c;
        complex cur1, yin;
        yamit2(1, complex(2.0, 0.0), cur1, yin);
        EXPECT_LT(std::abs(cur1 - c.expected), 1e-14);
        EXPECT_LT(std::abs(yin - c.expected / 2.0), 1e-14);
    }
}

}  // namespace
}  // namespace qir42
