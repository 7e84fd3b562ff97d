// Solved currents of whole structures: a dipole's impedance, image theory (a monopole on
// perfect ground is half the dipole), symmetry reduction against the flat structure, loads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/dispatch.hpp"
#include "solve_fixture.hpp"
#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

using testing::Ground;
using testing::Structure;

std::string wire(int tag, int segs, real x1, real y1, real z1, real x2, real y2, real z2, real radius) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "GW %d %d %.12f %.12f %.12f %.12f %.12f %.12f %.12f\n", tag, segs,
                  static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(z1),
                  static_cast<double>(x2), static_cast<double>(y2), static_cast<double>(z2),
                  static_cast<double>(radius));
    return buf;
}

TEST(MatrixSolution, HalfWaveDipoleHasItsKnownImpedance) {
    Structure st(wire(1, 21, 0, 0, -0.25, 0, 0, 0.25, 0.001) + "GE 0\n");
    testing::fill_structure(st, Ground::Free);
    const auto sol = testing::solve_delta_gap(st, {11});
    const complex z = real(1) / sol.centre_current[10];
    // A thin half-wave dipole: about 80 + j45 ohms.
    EXPECT_NEAR(z.real(), 82, 8);
    EXPECT_NEAR(z.imag(), 45, 12);
    // The current is symmetric about the feed.
    for (int k = 0; k < 10; ++k) EXPECT_LT(cabs(sol.centre_current[k] - sol.centre_current[20 - k]), 1e-9);
    EXPECT_NE(st.text().find("MATRIX TIMING"), std::string::npos);
}

TEST(MatrixSolution, MonopoleOnPerfectGroundIsTheUpperHalfOfItsImageDipole) {
    // Image theory, exactly: a monopole of N segments on perfect ground fed at its base
    // segment carries the currents of the 2N-segment dipole fed at its two middle segments.
    const int n = 10;
    Structure mono(wire(1, n, 0, 0, 0, 0, 0, 0.25, 0.001) + "GE 1\n");
    testing::fill_structure(mono, Ground::Perfect);
    const auto m = testing::solve_delta_gap(mono, {1});
    Structure dip(wire(1, 2 * n, 0, 0, -0.25, 0, 0, 0.25, 0.001) + "GE 0\n");
    testing::fill_structure(dip, Ground::Free);
    const auto d = testing::solve_delta_gap(dip, {n, n + 1});
    for (int k = 0; k < n; ++k) {
        EXPECT_LT(cabs(m.centre_current[k] - d.centre_current[n + k]), 1e-6 * cabs(d.centre_current[n]))
            << "segment " << k + 1;
    }
}

TEST(MatrixSolution, MonopoleImpedanceIsHalfTheDipoleImpedance) {
    // A 0.25 wavelength monopole against the centre-fed 0.5 wavelength dipole of the same
    // radius and segment density: the base current is not forced toward zero.
    Structure mono(wire(1, 20, 0, 0, 0, 0, 0, 0.25, 0.001) + "GE 1\n");
    testing::fill_structure(mono, Ground::Perfect);
    const complex zm = real(1) / testing::solve_delta_gap(mono, {1}).centre_current[0];
    Structure dip(wire(1, 41, 0, 0, -0.25, 0, 0, 0.25, 0.001) + "GE 0\n");
    testing::fill_structure(dip, Ground::Free);
    const complex zd = real(1) / testing::solve_delta_gap(dip, {21}).centre_current[20];
    EXPECT_LT(cabs(zm - zd / real(2)), 0.01 * cabs(zd / real(2))) << zm << " vs " << zd;
}

// The same structure with its symmetry used and entered flat solves to the same currents.
// flat empty: the flat structure is the symmetric one with its symmetry flags cleared
// (same arrays, every segment and patch a first-section unknown).
struct SymmetryCase {
    const char* name;
    std::string symmetric, flat;
    Ground ground;
};

class SymmetryReduction : public ::testing::TestWithParam<SymmetryCase> {};

TEST_P(SymmetryReduction, SameSolutionAsTheFlatStructure) {
    const SymmetryCase& c = GetParam();
    Structure sym(c.symmetric);
    ASSERT_NE(sym.geometry().np, sym.geometry().n) << "symmetry not in use";
    Structure flat(c.flat.empty() ? c.symmetric : c.flat);
    if (c.flat.empty()) {
        GeometryStore& g = flat.geometry();
        g.np = g.n;
        g.mp = g.m;
        g.npeq = g.neq;
        g.ipsym = 0;
    }
    ASSERT_EQ(flat.geometry().np, flat.geometry().n);
    ASSERT_EQ(sym.geometry().n, flat.geometry().n);
    testing::fill_structure(sym, c.ground);
    testing::fill_structure(flat, c.ground);
    // Feeds in two sections, so every symmetry mode is excited.
    const int n = flat.geometry().n;
    const auto a = testing::solve_delta_gap(sym, {2, n - 1});
    const auto b = testing::solve_delta_gap(flat, {2, n - 1});
    real scale = 0;
    for (const complex& v : b.amplitudes) scale = std::max(scale, cabs(v));
    for (std::size_t k = 0; k < b.amplitudes.size(); ++k)
        EXPECT_LT(cabs(a.amplitudes[k] - b.amplitudes[k]), 1e-10 * scale) << c.name << " unknown " << k;
}

std::string rotated_copies(int copies) {
    std::string cards;
    const real tp = 6.28318530717958;
    for (int k = 0; k < copies; ++k) {
        const real c = std::cos(tp * k / copies), s = std::sin(tp * k / copies);
        cards += wire(k + 1, 3, 0.1 * c, 0.1 * s, 0.05, 0.3 * c - 0.1 * s, 0.3 * s + 0.1 * c, 0.2, 0.002);
    }
    return cards;
}

INSTANTIATE_TEST_SUITE_P(
    Structures, SymmetryReduction,
    ::testing::Values(
        // A bent wire and its mirror image in the XZ plane, joined on the plane.
        SymmetryCase{"plane", wire(1, 3, 0.1, 0.02, 0, 0.3, 0.2, 0.3, 0.002) + "GX 1 010\nGE 0\n",
                     wire(1, 3, 0.1, 0.02, 0, 0.3, 0.2, 0.3, 0.002) +
                         wire(2, 3, 0.1, -0.02, 0, 0.3, -0.2, 0.3, 0.002) + "GE 0\n",
                     Ground::Free},
        SymmetryCase{"two_planes_over_ground",
                     wire(1, 3, 0.1, 0.1, 0.1, 0.3, 0.2, 0.3, 0.002) + "GX 1 110\nGE 0\n",
                     wire(1, 3, 0.1, 0.1, 0.1, 0.3, 0.2, 0.3, 0.002) +
                         wire(2, 3, 0.1, -0.1, 0.1, 0.3, -0.2, 0.3, 0.002) +
                         wire(3, 3, -0.1, 0.1, 0.1, -0.3, 0.2, 0.3, 0.002) +
                         wire(4, 3, -0.1, -0.1, 0.1, -0.3, -0.2, 0.3, 0.002) + "GE 0\n",
                     Ground::Perfect},
        SymmetryCase{"rotation", rotated_copies(1) + "GR 1 3\nGE 0\n", rotated_copies(3) + "GE 0\n",
                     Ground::Free},
        // Patches beside wires, and a wire ending on a patch centre (the patch splits in four).
        SymmetryCase{
            "patches",
            wire(1, 3, 0.1, 0.05, 0.1, 0.3, 0.2, 0.3, 0.002) +
                "SP 0 0 0.2 0.15 0.05 20 30 0.004\nSP 0 0 0.05 0.3 0.2 60 10 0.003\nGX 1 010\nGE 0\n",
            "", Ground::Free},
        SymmetryCase{"wire_on_patch_over_ground",
                     wire(1, 3, 0.2, 0.2, 0.1, 0.2, 0.2, 0.3, 0.002) +
                         "SP 0 0 0.2 0.2 0.1 90 0 0.01\nGX 1 110\nGE 0\n",
                     "", Ground::Perfect}),
    [](const auto& info) { return std::string(info.param.name); });

struct ThreadCountCase {
    const char* name;
    std::string cards;
    bool loaded_over_ground;
    int patches;
};

class MatrixFillThreads : public ::testing::TestWithParam<ThreadCountCase> {};

TEST_P(MatrixFillThreads, ResultDoesNotDependOnTheThreadCount) {
    const ThreadCountCase& c = GetParam();
    Structure st(c.cards);
    RunState& s = *st.state;
    ASSERT_EQ(s.geometry.m, c.patches);
    if (c.loaded_over_ground) {
        s.settings.loads.push_back({4, 1, 5, 9, 10, 20, 0});
        s.settings.ground_kind = 2;
        s.settings.ground_epsr = 10;
        s.settings.ground_sigma = 0.01;
    }
    s.settings.wavelength = 1;
    matrix_setup(s);
    structure_loading(s);
    antenna_environment(s);
    const std::size_t saved = platform::thread_count();
    const std::size_t entries = static_cast<std::size_t>(s.geometry.neq) * s.geometry.npeq;
    std::vector<std::vector<complex>> results;
    for (const std::size_t threads : {std::size_t{0}, std::size_t{3}, std::size_t{8}, saved}) {
        platform::set_thread_count(threads);
        fill_matrix(s);
        results.emplace_back(s.solution.interaction_matrix(), s.solution.interaction_matrix() + entries);
    }
    platform::set_thread_count(saved);
    for (std::size_t r = 1; r < results.size(); ++r) {
        for (std::size_t k = 0; k < entries; ++k) {
            ASSERT_TRUE(results[r][k] == results[0][k]) << "entry " << k << " run " << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Structures, MatrixFillThreads,
    ::testing::Values(
        // More observation segments than stripes at any thread count; a load and an image pass.
        ThreadCountCase{"wires_loaded_over_ground",
                        wire(1, 37, 0, 0, 0.05, 0, 0, 0.9, 0.002) +
                            wire(2, 30, 0.2, 0, 0.05, 0.2, 0.4, 0.8, 0.001) + "GE 0\n",
                        true, 0},
        // Wire-to-patch, patch-to-wire (with a wire ending on a split patch) and patch-to-patch
        // blocks, each with more patches or segments than threads.
        ThreadCountCase{"wires_and_patches",
                        wire(1, 21, 0.1, 0.05, 0.1, 0.3, 0.2, 0.6, 0.002) +
                            wire(2, 3, 0.45, 0.45, 0.1, 0.45, 0.45, 0.3, 0.002) +
                            "SP 0 0 0.45 0.45 0.1 90 0 0.01\nSM 4 4 -0.2 -0.2 0 -0.2 0.2 0\n"
                            "SC 0 0 0.2 0.2 0\nGE 0\n",
                        false, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixSetup, StorageIsKeptAcrossExecutionsOfOneStructure) {
    // Two stage-1 executions of one structure (two FR cards each followed by XQ) reuse the
    // matrix storage and rebuild the same layout and transform.
    Structure st(wire(1, 3, 0.1, 0.02, 0, 0.3, 0.2, 0.3, 0.002) + "GX 1 010\nGE 0\n");
    RunState& s = *st.state;
    matrix_setup(s);
    const complex* first = s.solution.interaction_matrix();
    const auto transform = s.solution.symmetry_transform;
    matrix_setup(s);
    EXPECT_EQ(s.solution.interaction_matrix(), first);
    EXPECT_EQ(s.solution.symmetry_transform, transform);
    EXPECT_EQ(s.solution.nop, 2);
    EXPECT_EQ(s.solution.matrix_layout, 2);
    EXPECT_EQ(transform, (std::vector<complex>{1, 1, 1, -1}));
}

TEST(MatrixSolution, SingularMatrixStopsTheRunAfterThePivotLine) {
    // A basis function that no equation sees (its row cleared after the fill) leaves an
    // exactly zero pivot: the run stops with the data-error status after the PIVOT line.
    Structure st(wire(1, 4, 0, 0, 0, 0, 0, 0.3, 0.001) + "GE 0\n");
    RunState& s = *st.state;
    s.settings.wavelength = 1;
    matrix_setup(s);
    antenna_environment(s);
    fill_matrix(s);
    for (int c = 0; c < s.geometry.npeq; ++c) s.solution.interaction_matrix()[2 + c * s.geometry.neq] = 0;
    st.open_listing();
    EXPECT_EQ(testing::stop_status([&] { factor_mode_blocks(s); }), -1);
    EXPECT_EQ(st.text(), "\n  PIVOT(2)=   0.00000000E+00");
}

}  // namespace
}  // namespace qir2c::QIR2C_BUILD
