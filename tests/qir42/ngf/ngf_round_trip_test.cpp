// A structure stored by WG and read back by GF, in every storage case of the stored
// matrix and every storage case of the new parts: with nothing added the stored
// solution comes back unchanged; a wire that touches nothing old gives what one full
// run of the combined structure gives; a wire joined to a free end agrees closely.
#include <gtest/gtest.h>

#include <vector>

#include "ngf_decks.hpp"

namespace qir42::testing {
namespace {

// One way of storing the matrix. The geometry and wg_mx select it, and icase is the number the GF
// box must print for it; feed is the tag and segment of the source, as written on the EX card.
struct stored_case {
    const char* name;
    std::string geometry, wg_mx, feed;
    int icase;
};

// The dipole has 21 unknowns and the pair has 11 per section. MX 15 is too small for the dipole
// and gives case 3; for the pair, MX 12 still has room for one section and gives case 4, while MX
// 10 does not and gives case 5.
const stored_case kStored[] = {
    {"case1", kDipole, "", "1 11", 1},           {"case2", kDipolePair, "", "1 6", 2},
    {"case3", kDipole, "MX 15\n", "1 11", 3},    {"case4", kDipolePair, "MX 12\n", "1 6", 4},
    {"case5", kDipolePair, "MX 10\n", "1 6", 5},
};

// The eleven blanks and the stars are the end of the box line, so the text matches there and the
// case number must be a single digit.
std::string case_line(int icase) {
    return "COMPLEX NUMBERS,  CASE " + std::to_string(icase) + "           **";
}

TEST(NgfRoundTrip, WithNothingAddedEveryStorageCaseReproducesTheStoredImpedance) {
    for (const stored_case& c : kStored) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case keeps a file stored by an earlier case from being read
        // in place of one that was not written.
        executable_dir dir;
        const std::string wg = run_listing(dir, "wg", wg_deck(c.geometry, c.wg_mx, c.feed));
        ASSERT_NE(wg.find("****NUMERICAL GREEN'S FUNCTION WRITTEN ON FILE NGFD.QIR"), std::string::npos)
            << wg;
        ASSERT_TRUE(dir.exists("NGFD.QIR"));
        const std::string gf = run_listing(dir, "gf", gf_deck("", c.feed));
        EXPECT_NE(gf.find(case_line(c.icase)), std::string::npos) << gf;
        EXPECT_NE(gf.find("N.G.F. - NUMBER OF NEW UNKNOWNS IS   0"), std::string::npos);
        // Takes the segment from the feed: "1 11" gives "11". The dipoles' tag 1 comes first in
        // the structure, so this is also the absolute segment number by which input_row searches.
        const std::string seg = c.feed.substr(c.feed.find(' ') + 1);
        const std::string row = input_row(wg, std::stoi(seg));
        ASSERT_FALSE(row.empty()) << wg;
        // Text equality, not a tolerance: with no new unknowns the stored factors are used as they
        // are, and the printed digits must agree.
        EXPECT_EQ(input_row(gf, std::stoi(seg)), row);
        // A smaller reservation after GF moves the stored matrix into the new storage.
        const std::string moved = run_listing(dir, "moved", gf_deck("MX 30\n", c.feed));
        EXPECT_EQ(input_row(moved, std::stoi(seg)), row) << moved;
        // Runs after the stored, reused and moved solutions, so scratch files left behind by any
        // of the three are caught.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path(".")))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    }
}

// A stored structure plus one new wire. icase is the storage of the old matrix and icasx that of
// the new sections; wg_mx and gf_mx steer them separately. The tolerance is a relative difference
// of complex impedances.
struct added_case {
    const char* name;
    std::string geometry, wg_mx, gf_mx, wire, feed;
    int icase, icasx;
    double tolerance;
};

// Parallel to the dipole at a distance of 0.2, so it couples to the old segments without changing
// their connections.
const std::string kFreeWire = "GW 2 10 0.2 0 -0.2 0.2 0 0.2 0.001\n";
// Uses tag 3 because the GX card gives the mirrored dipole tag 2. At x = 0.3 it stands outside the
// pair, whose wires are at 0.1 and -0.1, and breaks the symmetry of the combined structure.
const std::string kPairWire = "GW 3 7 0.3 0 -0.2 0.3 0 0.2 0.001\n";
// Continues the dipole from its upper end.
const std::string kJoinedWire = "GW 2 10 0 0 0.25 0 0 0.4 0.001\n";

// Joined wires: the difference found against the full run is below 1e-5 (7e-6 for
// the 10-segment extension), since the connection unknowns stand for the changed basis
// functions of the joined old segments exactly; 1e-4 leaves room for other decks.
const added_case kAdded[] = {
    {"free_icasx1", kDipole, "", "", kFreeWire, "1 11", 1, 1, 1e-5},
    {"free_icasx2", kDipole, "MX 15\n", "MX 23\n", kFreeWire, "1 11", 3, 2, 1e-5},
    {"free_icasx3", kDipole, "", "MX 24\n", kFreeWire, "1 11", 1, 3, 1e-5},
    {"free_icasx3_case3", kDipole, "MX 15\n", "MX 16\n", kFreeWire, "1 11", 3, 3, 1e-5},
    {"free_icasx4", kDipole, "", "MX 23\n", kFreeWire, "1 11", 1, 4, 1e-5},
    {"free_case2", kDipolePair, "", "", kPairWire, "1 6", 2, 1, 1e-5},
    {"free_case4", kDipolePair, "MX 12\n", "", kPairWire, "1 6", 4, 1, 1e-5},
    {"free_case5", kDipolePair, "MX 10\n", "", kPairWire, "1 6", 5, 1, 1e-5},
    {"joined_icasx1", kDipole, "", "", kJoinedWire, "1 11", 1, 1, 1e-4},
    {"joined_icasx2", kDipole, "MX 15\n", "MX 25\n", kJoinedWire, "1 11", 3, 2, 1e-4},
    {"joined_icasx3", kDipole, "MX 15\n", "MX 16\n", kJoinedWire, "1 11", 3, 3, 1e-4},
    {"joined_icasx4", kDipole, "", "MX 23\n", kJoinedWire, "1 11", 1, 4, 1e-4},
};

TEST(NgfRoundTrip, NewWiresSolveAsOneFullRunOfTheCombinedStructure) {
    for (const added_case& c : kAdded) {
        SCOPED_TRACE(c.name);
        executable_dir dir;
        run_listing(dir, "wg", wg_deck(c.geometry, c.wg_mx, c.feed));
        // The MX card stands directly after GF and before the new wire, within the geometry part
        // of the deck.
        const std::string gf = run_listing(dir, "gf", gf_deck(c.gf_mx + c.wire, c.feed));
        EXPECT_NE(gf.find(case_line(c.icase)), std::string::npos) << gf;
        // The ICASX line is printed only when new sections go to file, so for case 1 its absence
        // is the proof that they stayed in memory.
        if (c.icasx > 1)
            EXPECT_NE(gf.find("FILE STORAGE FOR NEW MATRIX SECTIONS -  ICASX = " + std::to_string(c.icasx)),
                      std::string::npos)
                << gf;
        else
            EXPECT_EQ(gf.find("FILE STORAGE FOR NEW MATRIX SECTIONS"), std::string::npos) << gf;
        // The reference run gets the same geometry with neither MX card, so it checks the
        // out-of-core paths against an ordinary solution.
        const std::string full = run_listing(dir, "full", full_deck(c.geometry + c.wire, c.feed));
        const int seg = std::stoi(c.feed.substr(c.feed.find(' ') + 1));
        const impedance z_gf = input_impedance(input_row(gf, seg)),
                        z_full = input_impedance(input_row(full, seg));
        EXPECT_LT(relative_difference(z_gf, z_full), c.tolerance)
            << z_gf.r << " " << z_gf.x << " against " << z_full.r << " " << z_full.x;
        // The new wire is in the structure: its currents are printed with the old ones.
        EXPECT_NE(gf.find("- - - CURRENTS AND LOCATION - - -"), std::string::npos);
    }
}

TEST(NgfRoundTrip, NetworksAndCouplingSolveThroughThePartition) {
    // A line from the stored dipole's feed to the new wire, and the coupling between the
    // two: every right-hand side they need goes through the partitioned solution.
    executable_dir dir;
    run_listing(dir, "wg", wg_deck(kDipole, "", "1 11"));
    // The source sits on segment 5 of the new wire, which is absolute segment 21 + 5 = 26, while
    // the line ends on the stored feed. The excitation therefore enters on the new side and
    // reaches the old side through both the line and the field coupling.
    const std::string line = "EX 0 2 5 0 1.0 0.0\nTL 1 11 2 5 50 0.1\n";
    // Without an FR card the GF deck runs at the stored 299.8; the full deck has to state that
    // frequency itself.
    const std::string with_line = "CE\nGF\n" + kFreeWire + "GE\n" + line + "XQ 0\nEN\n";
    const std::string full_line =
        "CE\n" + kDipole + kFreeWire + "GE\n" + line + "FR 0 1 0 0 299.8 0\nXQ 0\nEN\n";
    const std::string a = run_listing(dir, "a", with_line), b = run_listing(dir, "b", full_line);
    ASSERT_FALSE(input_row(b, 26).empty()) << b;
    EXPECT_LT(relative_difference(input_impedance(input_row(a, 26)), input_impedance(input_row(b, 26))),
              1e-5);
    // Finds the coupling line by tag, segment and absolute segment of both ports: 1, 11, 11 and 2,
    // 5, 26. A missing line gives an empty string.
    auto coupling_row = [](const std::string& listing) {
        const std::size_t at = listing.find("\n    1   11    11      2    5    26 ");
        return at == std::string::npos ? std::string()
                                       : listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
    };
    const std::string cp = "EX 0 2 5 0 1.0 0.0\nXQ 0\nCP 1 11 2 5\nEN\n";
    const std::string c = run_listing(dir, "c", "CE\nGF\n" + kFreeWire + "GE\n" + cp);
    const std::string d =
        run_listing(dir, "d", "CE\n" + kDipole + kFreeWire + "GE\nFR 0 1 0 0 299.8 0\n" + cp);
    // Without this check two listings that both lack the coupling line would compare equal below.
    ASSERT_FALSE(coupling_row(d).empty()) << d;
    EXPECT_EQ(coupling_row(c), coupling_row(d));
}

TEST(NgfRoundTrip, SheathsAndPatchesOfTheStoredStructureTravelInTheFile) {
    struct stored_with {
        const char* name;
        std::string geometry, tail, added;
    };
    // A 4 by 4 plate in the plane x = 0.2, with y and z from -0.2 to 0.2. Its patches are 0.1
    // wide, so their centres lie at 0.05 and 0.15 on either side of zero, and the joined wire
    // below starts on the centre at y = z = 0.05.
    const std::string plate = "SM 4 4 0.2 -0.2 -0.2 0.2 0.2 -0.2\nSC 0 0 0.2 0.2 0.2\n";
    const stored_with cases[] = {
        {"sheathed_wire_and_a_bare_one", kDipole, "IS 0 1 1 21 3 0 0.002\n",
         "GW 2 9 0.2 0 -0.2 0.2 0 0.2 0.001\n"},
        {"plate_and_a_new_wire", kDipole + plate, "", "GW 2 9 -0.2 0 -0.2 -0.2 0 0.2 0.001\n"},
        {"wire_joined_to_a_stored_patch", kDipole + plate, "", "GW 2 5 0.2 0.05 0.05 0.4 0.05 0.05 0.001\n"},
        {"plate_and_a_new_plate", kDipole + plate, "",
         "SM 2 2 -0.3 -0.1 -0.1 -0.3 0.1 -0.1\nSC 0 0 -0.3 0.1 0.1\n"},
    };
    for (const stored_with& c : cases) {
        SCOPED_TRACE(c.name);
        executable_dir dir;
        const std::string wg = run_listing(dir, "wg", wg_deck(c.geometry, "", "1 11", c.tail));
        // Reads the structure back with nothing added first. If this fails, the sheath or patch
        // data did not survive the file; if only the later comparison fails, the coupling to the
        // new part is at fault.
        const std::string same = run_listing(dir, "same", gf_deck("", "1 11"));
        EXPECT_EQ(input_row(same, 11), input_row(wg, 11)) << same;
        const std::string gf = run_listing(dir, "gf", gf_deck(c.added, "1 11"));
        // The tail, which holds the sheath card, is repeated here because the full run reads no
        // stored structure. The GF deck leaves it out and must get the sheath from the file.
        const std::string full = run_listing(dir, "full", full_deck(c.geometry + c.added, "1 11", c.tail));
        EXPECT_LT(
            relative_difference(input_impedance(input_row(gf, 11)), input_impedance(input_row(full, 11))),
            1e-5)
            << input_row(gf, 11) << "\n"
            << input_row(full, 11);
    }
}

TEST(NgfRoundTrip, TheStoredStructureKeepsItsGroundFrequencyAndLoads) {
    // A GN 2 ground (its grids and fits travel in the file), a load on the stored wire
    // and the stored frequency; the GF deck gives none of them.
    executable_dir dir;
    const std::string geometry = "GW 1 11 0 0 1.0 0 0 1.5 0.001\n";
    const std::string wire = "GW 2 5 0.3 0 1.0 0.3 0 1.3 0.001\n";
    // Finite ground with dielectric constant 10 and conductivity 0.01, and a 20 ohm resistance in
    // segment 3 of the stored wire. The box lines checked below show the first two in the
    // listing's own format.
    const std::string ground = "GN 2 0 0 0 10 0.01\nLD 0 1 3 3 20 0 0\n";
    run_listing(dir, "wg", wg_deck(geometry, "", "1 6", ground));
    ASSERT_TRUE(dir.exists("NGFD.QIR"));
    std::filesystem::remove(dir.path("SOMD.QIR"));  // the ground must come from the NGF file
    const std::string gf = run_listing(dir, "gf", gf_deck(wire, "1 6"));
    EXPECT_NE(gf.find("** FINITE GROUND.  SOMMERFELD SOLUTION GN2                                        **"),
              std::string::npos)
        << gf;
    EXPECT_NE(gf.find("** GROUND PARAMETERS - DIELECTRIC CONSTANT = 1.00000E+01                          **"),
              std::string::npos);
    EXPECT_NE(gf.find("**                     CONDUCTIVITY = 1.00000E-02 MHOS/M.                         **"),
              std::string::npos);
    EXPECT_NE(gf.find("LOADING ONLY IN N.G.F. SECTION"), std::string::npos);
    // Has to come before the full run, whose deck carries the GN 2 card and works in the same
    // directory.
    EXPECT_FALSE(dir.exists("SOMD.QIR"));
    const std::string full = run_listing(dir, "full", full_deck(geometry + wire, "1 6", ground));
    EXPECT_LT(relative_difference(input_impedance(input_row(gf, 6)), input_impedance(input_row(full, 6))),
              1e-5)
        << input_row(gf, 6) << "\n"
        << input_row(full, 6);
}

TEST(NgfRoundTrip, AGroundStructureStoredOutOfCoreReadsBackAndSolves) {
    executable_dir dir;
    const std::string geometry = "GW 1 11 0 0 1.0 0 0 1.5 0.001\n";
    const std::string wire = "GW 2 5 0.3 0 1.0 0.3 0 1.3 0.001\n";
    const std::string ground = "GN 2 0 0 0 10 0.01\n";
    // MX 8 is below the 11 unknowns of the wire, so the matrix goes out of core and the file holds
    // the ground section together with a matrix in case 3.
    run_listing(dir, "wg", wg_deck(geometry, "MX 8\n", "1 6", ground));
    const std::string gf = run_listing(dir, "gf", gf_deck("MX 14\n" + wire, "1 6"));
    EXPECT_NE(gf.find(case_line(3)), std::string::npos) << gf;
    const std::string full = run_listing(dir, "full", full_deck(geometry + wire, "1 6", ground));
    EXPECT_LT(relative_difference(input_impedance(input_row(gf, 6)), input_impedance(input_row(full, 6))),
              1e-5)
        << input_row(gf, 6) << "\n"
        << input_row(full, 6);
}

TEST(NgfRoundTrip, AStructureOverAGn3GroundCarriesItsTablesInTheFile) {
    const std::string geometry = "GW 1 11 -0.24 0 0.10 0.24 0 0.10 0.001\n";
    const std::string wire = "GW 2 11 -0.24 0.3 0.10 0.24 0.3 0.10 0.001\n";
    const std::string ground = "GN 3 0 0 0 13.0 0.005\n";
    struct storage {
        const char* name;
        std::string wg_mx, gf_mx;
        int icase;
    };
    const storage cases[] = {{"in_core", "", "", 1}, {"out_of_core", "MX 8\n", "MX 30\n", 3}};
    executable_dir dir;
    // One reference serves both storage cases, since MX changes where the matrix is kept and not
    // the solution. It runs before the loop, so the ground table file it may leave is gone by the
    // time of each GF run.
    const std::string full = run_listing(dir, "full", full_deck(geometry + wire, "1 6", ground));
    for (const storage& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass overwrites NGFD.QIR, so the GF run below reads the file of its own storage
        // case.
        run_listing(dir, "wg", wg_deck(geometry, c.wg_mx, "1 6", ground));
        std::filesystem::remove(dir.path("SOMGN3D.QIR"));
        const std::string gf = run_listing(dir, "gf", gf_deck(c.gf_mx + wire, "1 6"));
        EXPECT_NE(gf.find(case_line(c.icase)), std::string::npos) << gf;
        EXPECT_NE(
            gf.find("** FINITE GROUND.  SOMMERFELD SOLUTION GN3                                        **"),
            std::string::npos);
        // The tables come from the NGF file: none is computed or written by the GF run.
        EXPECT_FALSE(dir.exists("SOMGN3D.QIR"));
        EXPECT_EQ(gf.find("GN3 tables written"), std::string::npos);
        EXPECT_LT(relative_difference(input_impedance(input_row(gf, 6)), input_impedance(input_row(full, 6))),
                  1e-5)
            << input_row(gf, 6) << "\n"
            << input_row(full, 6);
    }
}

}  // namespace
}  // namespace qir42::testing

namespace qir42::testing {
namespace {

TEST(NgfRoundTrip, OneDeckStoresUsesAndLeavesAStructureAgain) {
    // WG, then a GF structure, then a plain structure: the last one solves as if no file
    // had been read in the run.
    executable_dir dir;
    const std::string feed = "EX 0 1 11 0 1.0 0.0\n";
    // NX starts the next structure within the same run. The middle one has no FR card and depends
    // on the stored frequency; the last one states its own again.
    const std::string deck = "CE\n" + kDipole + "GE\n" + feed + "FR 0 1 0 0 299.8 0\nXQ 0\nWG\nNX\n" +
                             "CE\nGF\n" + kFreeWire + "GE\n" + feed + "XQ 0\nNX\n" + "CE\n" + kDipole +
                             "GE\n" + feed + "FR 0 1 0 0 299.8 0\nXQ 0\nEN\n";
    const std::string listing = run_listing(dir, "three", deck);
    std::vector<std::string> rows;
    // Collects the lines that start with tag 1, segment 11, without their leading newline. Each of
    // the three structures is fed there, so three matches are expected, in the order of the deck.
    for (std::size_t at = listing.find("\n     1    11 "); at != std::string::npos;
         at = listing.find("\n     1    11 ", at + 1))
        rows.push_back(listing.substr(at + 1, listing.find('\n', at + 1) - at - 1));
    ASSERT_EQ(rows.size(), 3u) << listing;
    // Ground, frequency, matrix storage or segments left over from the GF structure would show up
    // as a difference between the first and the last solution.
    EXPECT_EQ(rows[2], rows[0]);
    const std::string full = run_listing(dir, "full", full_deck(kDipole + kFreeWire, "1 11"));
    EXPECT_EQ(rows[1], input_row(full, 11));
}

}  // namespace
}  // namespace qir42::testing

namespace qir42::testing {
namespace {

TEST(NgfRoundTrip, APlateWithoutWiresStoresNoSegmentRecordsAndReadsBack) {
    executable_dir dir;
    // There is no wire to hold a voltage source, so a plane wave excites the plate and the patch
    // currents take the place of the input impedance. The deck helpers write an EX 0 card, which
    // is why these decks are spelled out.
    const std::string excite = "EX 1 1 1 0 90 0 0\n";
    const std::string plate = "SM 4 4 0.2 -0.2 -0.2 0.2 0.2 -0.2\nSC 0 0 0.2 0.2 0.2\n";
    const std::string wg =
        run_listing(dir, "wg", "CE\n" + plate + "GE\n" + excite + "FR 0 1 0 0 299.8 0\nXQ 0\nWG\nEN\n");
    const std::string gf = run_listing(dir, "gf", "CE\nGF\nGE\n" + excite + "XQ 0\nEN\n");
    EXPECT_NE(gf.find("** NO. SEGMENTS =   0          NO. PATCHES =  16"), std::string::npos) << gf;
    // Cuts from the heading to the echo of the next input card. The cut is needed because the WG
    // deck and the GF deck go on with different cards after XQ.
    auto currents = [](const std::string& listing) {
        const std::size_t a = listing.find("- - - - SURFACE PATCH CURRENTS - - - -");
        return a == std::string::npos ? std::string()
                                      : listing.substr(a, listing.find("***** INPUT LINE", a) - a);
    };
    // An empty result from both listings would otherwise pass as equal.
    ASSERT_FALSE(currents(wg).empty()) << wg;
    EXPECT_EQ(currents(gf), currents(wg));
}

}  // namespace
}  // namespace qir42::testing
