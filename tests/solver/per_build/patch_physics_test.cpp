// Physics of structures with surface patches: power balance between the input power and the
// full-sphere pattern for lossless closed patch surfaces (a dipole beside a cube, a monopole
// standing on one), a wire ending on a plate of patches against the same wire over perfect
// ground (image theory) and under finer segmentation, the induced current 2 n x H of a plane
// wave on a flat plate, and the mirror symmetry of the patch currents of a symmetric plate.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "solution_deck_runner.hpp"

namespace solver_test {
namespace {

const std::string kFrequency = "FR 0 1 0 0 299.8 0.\n";
const std::string kFullSphere = "RP 0 37 37 1001 0. 0. 5. 10.\nEN\n";

// A closed cube of side 0.4 wavelength centred on the origin, `cells` by `cells` patches per
// face, every face's normal pointing out of the cube.
std::string closed_cube(int cells) {
    const std::string n = std::to_string(cells) + " " + std::to_string(cells) + " ";
    return "SM " + n + "0.2 -0.2 -0.2 0.2 0.2 -0.2\nSC 0 0 0.2 0.2 0.2\n" + "SM " + n +
           "-0.2 -0.2 -0.2 -0.2 -0.2 0.2\nSC 0 0 -0.2 0.2 0.2\n" + "SM " + n +
           "-0.2 0.2 -0.2 -0.2 0.2 0.2\nSC 0 0 0.2 0.2 0.2\n" + "SM " + n +
           "-0.2 -0.2 -0.2 0.2 -0.2 -0.2\nSC 0 0 0.2 -0.2 0.2\n" + "SM " + n +
           "-0.2 -0.2 0.2 0.2 -0.2 0.2\nSC 0 0 0.2 0.2 0.2\n" + "SM " + n +
           "-0.2 -0.2 -0.2 -0.2 0.2 -0.2\nSC 0 0 0.2 0.2 -0.2\n";
}

std::complex<double> input_impedance(const std::string& listing) {
    const std::vector<double> row = row_after(listing, "ANTENNA INPUT PARAMETERS", 2);
    if (row.size() < 8) return {std::nan(""), std::nan("")};
    return {row[6], row[7]};
}

TEST(PatchPhysics, LosslessClosedPatchSurfacesRadiateTheInputPower) {
    struct Case {
        const char* name;
        std::string deck;
    };
    const Case cases[] = {
        {"dipole a quarter wavelength beside a cube",
         closed_cube(4) + "GW 1 11 0.45 0. -0.25 0.45 0. 0.25 0.001\nGE 0\nEX 0 1 6 0 1. 0.\n"},
        // The wire's foot splits the centre patch of the top face into four quarters.
        {"monopole standing on a cube",
         closed_cube(5) + "GW 1 8 0. 0. 0.2 0. 0. 0.45 0.001\nGE 0\nEX 0 1 1 0 1. 0.\n"},
    };
    for (const Case& c : cases) {
        const SweepRun run = run_reference_deck(c.deck + kFrequency + kFullSphere);
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.listing;
        EXPECT_NEAR(number_after(run.listing, "AVERAGE POWER GAIN:"), 1.0, 0.01) << c.name;
    }
}

TEST(PatchPhysics, WireEndingOnAPatchPlateCarriesCurrentLikeAMonopoleOverGround) {
    // A quarter-wave monopole on the centre of a 1.1 by 1.1 wavelength plate of 0.1 wavelength
    // patches against the same monopole over perfect ground. The plate is finite, so only the
    // resistance and the size of the input current are held to the image result; a wire end
    // that failed to carry current onto the plate would act as an open end, with a reactance
    // of some -2000 ohms and a fiftieth of the current.
    const std::string wire = "GW 1 8 0. 0. 0. 0. 0. 0.25 0.001\n";
    const std::string feed = "EX 0 1 1 0 1. 0.\n" + kFrequency + "XQ\nEN\n";
    const SweepRun plate = run_reference_deck("SM 11 11 -0.55 -0.55 0. 0.55 -0.55 0.\nSC 0 0 0.55 0.55 0.\n" +
                                              wire + "GE 0\n" + feed);
    const SweepRun ground = run_reference_deck(wire + "GE 1\nGN 1\n" + feed);
    ASSERT_EQ(plate.status, 0) << plate.listing;
    ASSERT_EQ(ground.status, 0) << ground.listing;
    ASSERT_NE(plate.listing.find("100061"), std::string::npos) << "the wire's foot is not on a patch";
    const std::complex<double> zp = input_impedance(plate.listing);
    const std::complex<double> zg = input_impedance(ground.listing);
    EXPECT_NEAR(zp.real(), zg.real(), 0.05 * zg.real());
    EXPECT_NEAR(std::abs(zg) / std::abs(zp), 1.0, 0.2) << zp << " against " << zg;
}

TEST(PatchPhysics, MonopoleOnAPatchKeepsItsImpedanceWhenTheWireIsSegmentedFiner) {
    // The wire's own current spreading into the patch under its foot is integrated over that
    // patch; the first segment's match point lies half a segment above it, so the integration
    // has to resolve that height. Shorter segments must not move the input impedance by more
    // than a few ohms (a fixed coarse grid moved it by 80 ohms at 16 segments and by more
    // than 1000 ohms at 32).
    const auto impedance = [](int segments) {
        const SweepRun run = run_reference_deck(closed_cube(5) + "GW 1 " + std::to_string(segments) +
                                                " 0. 0. 0.2 0. 0. 0.45 0.001\nGE 0\nEX 0 1 1 0 1. 0.\n" +
                                                kFrequency + "XQ\nEN\n");
        EXPECT_EQ(run.status, 0) << run.listing;
        return input_impedance(run.listing);
    };
    const std::complex<double> reference = impedance(8);
    for (const int segments : {16, 32}) {
        const std::complex<double> z = impedance(segments);
        EXPECT_LT(std::abs(z - reference), 20.0) << segments << ": " << z << " against " << reference;
    }
}

TEST(PatchPhysics, PlaneWaveOnAFlatPlateInducesTwiceTheTangentialMagneticField) {
    // Coplanar patches do not couple through the magnetic-field equation, so a plane wave
    // falling on the lit side of a flat plate (normal +z) induces J = 2 n x H_inc on every
    // patch: here 2 / 376.73 A/m along x (tangent 1), with the phase of the incident wave.
    struct Case {
        double theta;  // incidence angle, degrees; phi = 0, E in the plane of incidence
    };
    const Case cases[] = {{0.}, {30.}, {60.}};
    for (const Case& c : cases) {
        const SweepRun run =
            run_reference_deck("SM 5 5 -0.25 -0.25 0. 0.25 -0.25 0.\nSC 0 0 0.25 0.25 0.\nGE 0\nEX 1 1 1 0 " +
                               std::to_string(c.theta) + " 0. 0.\n" + kFrequency + "XQ\nEN\n");
        ASSERT_EQ(run.status, 0) << run.listing;
        const double sin_theta = std::sin(c.theta * M_PI / 180);
        for (int patch = 1; patch <= 25; ++patch) {
            const std::vector<double> r = row_after(run.listing, "SURFACE PATCH CURRENTS", 5 + patch);
            ASSERT_GE(r.size(), 8u) << patch;
            const std::complex<double> j1 = std::polar(r[4], r[5] * M_PI / 180);
            // The wave travels along -(sin theta, 0, cos theta): phase 2 pi x sin theta.
            const std::complex<double> want = std::polar(2 / 376.73, 2 * M_PI * r[1] * sin_theta);
            EXPECT_LT(std::abs(j1 - want), 2e-3 * std::abs(want)) << c.theta << " patch " << patch;
            EXPECT_LT(r[6], 1e-9) << c.theta << " patch " << patch;
        }
    }
}

TEST(PatchPhysics, SymmetricPlateCarriesMirroredPatchCurrents) {
    // A dipole on the plate's axis a quarter wavelength in front of a 6 by 6 patch plate in the
    // plane x = 0: the currents are even under y -> -y and z -> -z, so patch (row, column) and
    // its mirror images carry the same current.
    const std::string deck =
        "SM 6 6 0. -0.3 -0.3 0. 0.3 -0.3\nSC 0 0 0. 0.3 0.3\n"
        "GW 1 11 0.25 0. -0.25 0.25 0. 0.25 0.001\nGE 0\nEX 0 1 6 0 1. 0.\n" +
        kFrequency + "XQ\nEN\n";
    const SweepRun run = run_reference_deck(deck);
    ASSERT_EQ(run.status, 0) << run.listing;
    const auto current = [&](int row, int column) {  // tangent-2 magnitude and phase
        const int patch = 6 * row + column + 1;
        const std::vector<double> r = row_after(run.listing, "SURFACE PATCH CURRENTS", 5 + patch);
        EXPECT_GE(r.size(), 8u) << patch;
        return r.size() < 8 ? std::complex<double>() : std::polar(r[6], r[7] * M_PI / 180);
    };
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            const std::complex<double> j = current(row, column);
            EXPECT_GT(std::abs(j), 1e-3) << row << " " << column;
            EXPECT_LT(std::abs(current(row, 5 - column) - j), 1e-4 * std::abs(j)) << row << " " << column;
            EXPECT_LT(std::abs(current(5 - row, column) - j), 1e-4 * std::abs(j)) << row << " " << column;
        }
    }
}

}  // namespace
}  // namespace solver_test
