// The NGF file as a user meets it: the file box and the writer's lines, the cards that
// are refused while a stored structure is in use, and files that are damaged, foreign,
// truncated or in the older layout with a 4-byte IMAT.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "ngf_decks.hpp"

#if KALVOR_HAVE_RESULTS
#include "results/qir4_context.hpp"
#endif

namespace qir42::testing {
namespace {

// The records of a sequential file (4-byte little-endian lengths before and after).
std::vector<std::string> records_of(const std::string& bytes) {
    // A sequential record is its length, its bytes and its length again, so a record of n bytes
    // moves the position on by 8 + n. The closing length is skipped without being compared with
    // the opening one. If the bytes end inside a record, substr returns what is left and the loop
    // ends, so a shortened last record shows up as a short string.
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        std::uint32_t n = 0;
        std::memcpy(&n, bytes.data() + at, 4);
        out.push_back(bytes.substr(at + 4, n));
        at += 8 + n;
    }
    return out;
}

// Inverse of records_of for a whole file. Both lengths are computed from the record as it now is,
// so a record that a test has resized still sits in correct framing, and the reader can object to
// it only by its contents or its size.
std::string file_of(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records) {
        const auto n = static_cast<std::uint32_t>(r.size());
        out.append(reinterpret_cast<const char*>(&n), 4)
            .append(r)
            .append(reinterpret_cast<const char*>(&n), 4);
    }
    return out;
}

// Matches a complete line: the newline on both sides makes leading and trailing blanks count, so a
// shifted column or missing padding fails.
bool has_line(const std::string& listing, const std::string& line) {
    return listing.find("\n" + line + "\n") != std::string::npos;
}

// Stores the 21-segment dipole, then reads it back under another file name and compares the
// printed box character by character.
TEST(NgfFile, TheBoxAndTheWritersLinesFollowTheirLayoutFieldByField) {
    executable_dir dir;
    // The storage figure is the full matrix of the dipole, 21 x 21 = 441.
    const std::string wg = run_listing(dir, "wg", wg_deck(kDipole, "", "1 11"));
    EXPECT_TRUE(has_line(wg, "     MATRIX STORAGE -         441 COMPLEX NUMBERS")) << wg;
    EXPECT_NE(wg.find("\n\n\n\n ****NUMERICAL GREEN'S FUNCTION WRITTEN ON FILE NGFD.QIR" +
                      std::string(62, ' ') + "\n"),
              std::string::npos);
    // After the rename the name on the GF card is the one that leads to the stored structure, and
    // the box has to show that name. The 1 before it is the print flag that asks for the table of
    // segment ends checked further down.
    std::filesystem::rename(dir.path("NGFD.QIR"), dir.path("DIPOLE.QIR"));
    const std::string gf = run_listing(dir, "gf", gf_deck("", "1 11", "GF 1 DIPOLE.QIR\n"));
    // Each box line is 5 blanks and 84 characters wide, 89 in all. An empty line is 5 + 2 + 80 +
    // 2; the file name line is 50 characters up to the end of DIPOLE.QIR, then 37 blanks and 2
    // stars. A change to a text has to change its padding by the same amount.
    const std::string stars = "     " + std::string(84, '*');
    const std::string empty = "     **" + std::string(80, ' ') + "**";
    const std::string expected =
        "\n\n\n\n\n" + stars + "\n" + stars + "\n" + empty + "\n" +
        "     ** NUMERICAL GREEN'S FUNCTION FILE DIPOLE.QIR" + std::string(37, ' ') + "**\n" +
        "     ** NO. SEGMENTS =  21          NO. PATCHES =   0" + std::string(34, ' ') + "**\n" +
        "     ** N.G.F. MATRIX -  CORE STORAGE =         441 COMPLEX NUMBERS,  CASE 1" +
        std::string(11, ' ') + "**\n" + "     ** FREQUENCY = 2.99800E+02 MHZ." + std::string(51, ' ') +
        "**\n" + empty + "\n" + "     **  stored structure" + std::string(61, ' ') + " **\n" + empty + "\n" +
        empty + "\n" + stars + "\n" + stars + "\n";
    EXPECT_NE(gf.find(expected), std::string::npos) << gf;
    // The segment-end table of the print flag.
    EXPECT_TRUE(has_line(gf, std::string(39, ' ') + "NUMERICAL GREEN'S FUNCTION DATA"));
    EXPECT_TRUE(
        has_line(gf, "     SEG.           - - - END ONE - - -                          - - - END TWO - - -"));
    // The wire runs from -0.25 to 0.25 in 21 segments of 0.5 / 21 = 0.0238095, so segment 1 ends
    // at -0.2261905 and segment 21 starts at 0.2261905. Checking the first and last rows covers
    // both ends of the table.
    EXPECT_TRUE(
        has_line(gf,
                 "       1   0.000000E+00   0.000000E+00  -2.500000E-01   0.000000E+00   0.000000E+00  "
                 "-2.261905E-01"))
        << gf;
    EXPECT_TRUE(
        has_line(gf,
                 "      21   0.000000E+00   0.000000E+00   2.261905E-01   0.000000E+00   0.000000E+00   "
                 "2.500000E-01"));
}

TEST(NgfFile, SectionsAndFileStorageAddTheirBoxLines) {
    executable_dir dir;
    // The mirrored pair has 22 segments in two sections of 11, and MX 10 lies below the size of
    // one section, which puts the stored matrix on file.
    run_listing(dir, "wg", wg_deck(kDipolePair, "MX 10\n", "1 6"));
    const std::string sections = run_listing(dir, "gf", gf_deck("", "1 6"));
    EXPECT_TRUE(has_line(sections, "     ** NO. SYMMETRIC SECTIONS =   2" + std::string(51, ' ') + "**"))
        << sections;
    // Symmetry leaves two blocks of 11 x 11, so the size is 2 x 121 = 242 and not 22 x 22 = 484.
    EXPECT_TRUE(has_line(sections, "     **" + std::string(19, ' ') +
                                       "MATRIX SIZE =         242 COMPLEX NUMBERS" + std::string(20, ' ') +
                                       "**"));
    EXPECT_EQ(sections.find("NUMERICAL GREEN'S FUNCTION DATA"), std::string::npos);  // no print flag
}

TEST(NgfFile, CardsThatWouldChangeTheStoredStructureAreRefused) {
    struct refusal {
        const char* card;
        const char* line;
    };
    // The LD and IS rows name segment 3, which belongs to the stored dipole, and carry their own
    // XQ. The card follows GE in a deck that also adds a wire, so the refusals are seen with new
    // segments present.
    const refusal cases[] = {
        {"FR 0 1 0 0 100 0\n", " RSETFR: ERROR - FR COMMAND IS NOT ALLOWED WITH N.G.F."},
        {"GN 1\n", " RSETGN: ERROR - GN COMMAND IS NOT ALLOWED WITH N.G.F."},
        {"UM 0 0 0 0 2 0\n", " RSETUM: ERROR - UM COMMAND IS NOT ALLOWED WITH N.G.F."},
        {"WG\n", " MAIN: ERROR - N.G.F. IN USE.  CANNOT WRITE NEW N.G.F."},
        {"LD 0 0 3 3 50 0 0\nXQ 0\n",
         " LOAD: ERROR - LOADING MAY NOT BE ADDED TO SEGMENTS IN N.G.F. SECTION"},
        {"IS 0 0 3 3 3 0 0.002\nXQ 0\n", " INSET: ERROR - SHEATH MAY NOT BE ADDED TO WIRE IN NGF SECTION"},
    };
    executable_dir dir;
    // One stored file serves the whole list. The WG row comes before the LD and IS rows, which
    // still have to read that file afterwards.
    run_listing(dir, "wg", wg_deck(kDipole, "", "1 11"));
    for (const refusal& r : cases) {
        SCOPED_TRACE(r.card);
        dir.put("gf.deck", "CE\nGF\nGW 2 5 0.2 0 -0.1 0.2 0 0.1 0.001\nGE\n" + std::string(r.card) +
                               "EX 0 1 11 0 1.0 0.0\nXQ 0\nEN\n");
        const process_result p = dir.run("gf.deck\ngf.lst\n");
        const std::string gf = dir.get("gf.lst");
        // A refused card does not show in the exit status, which stays 0. The refusal is
        // recognised by its line in the listing together with the absence of any antenna input
        // table.
        EXPECT_EQ(p.status, 0);
        EXPECT_NE(gf.find(r.line), std::string::npos) << gf;
        EXPECT_EQ(gf.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
    }
}

// Takes one good file, changes a single thing per case and expects the same outcome for each: the
// read error, no box and exit status 0.
TEST(NgfFile, DamagedAndForeignFilesEndWithTheReadErrorAndExitZero) {
    executable_dir dir;
    run_listing(dir, "wg", wg_deck(kDipole, "", "1 11"));
    const std::string good = dir.get("NGFD.QIR");
    std::vector<std::string> records = records_of(good);
    ASSERT_EQ(records.size(), 9u);  // header, 5 segment records, plan, pivots, matrix
    // Works on a copy of the records, so a change made for one case does not carry over into the
    // next.
    auto with_header = [&](auto change) {
        std::vector<std::string> r = records;
        change(r[0]);
        return file_of(r);
    };
    // Offsets in these helpers are bytes within a record, not element numbers; the value is copied
    // in the byte order of the machine.
    auto set_int = [](std::string& record, int at, std::int32_t v) { std::memcpy(&record[at], &v, 4); };
    auto with_real = [&](std::size_t record, std::size_t at, double v) {
        std::vector<std::string> r = records;
        std::memcpy(&r[record][at], &v, 8);
        return file_of(r);
    };
    const double inf = std::numeric_limits<double>::infinity();
    struct damaged {
        const char* name;
        std::string bytes;
    };
    std::string mangled_plan = file_of(records);
    // Cutting 100 bytes removes the closing length and the last 96 bytes of the matrix, which is
    // six complex numbers; cutting one byte damages nothing but the closing length. For the header
    // value at byte 4, 22 is one more than the 21 segments, while 8 is in range but does not
    // divide 21.
    const damaged cases[] = {
        {"empty", ""},
        {"header_only", file_of({records[0]})},
        {"cut_in_the_matrix", good.substr(0, good.size() - 100)},
        {"last_byte_missing", good.substr(0, good.size() - 1)},
        {"garbage", std::string(5000, '\x5a')},
        {"text", "this is not a Green's function file\n"},
        {"patches_beyond_segments", with_header([&](std::string& h) { set_int(h, 4, 22); })},
        {"sections_not_whole", with_header([&](std::string& h) { set_int(h, 4, 8); })},
        {"huge_counts", with_header([&](std::string& h) {
             // A square matrix for this count would need 1.6e17 numbers, so the counts must be
             // refused before they are used to size any storage.
             set_int(h, 0, 400000000);
             set_int(h, 4, 400000000);
         })},
        {"negative_counts", with_header([&](std::string& h) { set_int(h, 8, -3); })},
        {"plan_against_counts",
         [&] {
             // IMAT is the last 8 bytes of the 36-byte plan, from byte 28. The value 440 looks
             // plausible by itself and is wrong only against the 21 segments, which need 441.
             std::vector<std::string> r = records;
             std::int64_t imat = 440;
             std::memcpy(&r[6][28], &imat, 8);
             return file_of(r);
         }()},
        {"inf_in_a_segment_centre", with_real(1, 8, inf)},
        {"nan_in_a_segment_length", with_real(2, 0, std::numeric_limits<double>::quiet_NaN())},
        {"inf_in_the_matrix", with_real(8, 16 * 7, -inf)},
        {"pivots_short",
         [&] {
             // Drops one 4-byte pivot. The framing is rebuilt to match, so the fault can be found
             // only by comparing the record's size with the number of unknowns.
             std::vector<std::string> r = records;
             r[7].resize(r[7].size() - 4);
             return file_of(r);
         }()},
        // Pivot rows outside the matrix would send the solve outside its vectors.
        {"pivot_row_zero",
         [&] {
             std::vector<std::string> r = records;
             set_int(r[7], 0, 0);
             return file_of(r);
         }()},
        {"pivot_row_beyond_the_matrix",
         [&] {
             std::vector<std::string> r = records;
             // Byte 20 is the sixth pivot, and 22 is one past the last of the 21 rows; rows count
             // from 1, which is why 0 is the bad value at the other end.
             set_int(r[7], 4 * 5, 22);
             return file_of(r);
         }()},
        {"pivot_row_above_its_step",
         [&] {
             std::vector<std::string> r = records;
             // The sixth step may exchange row 6 with itself or with a later row. Row 3 lies
             // within 1 to 21, so a plain range check would let it through.
             set_int(r[7], 4 * 5, 3);
             return file_of(r);
         }()},
    };
    for (const damaged& c : cases) {
        SCOPED_TRACE(c.name);
        dir.put("NGFD.QIR", c.bytes);
        dir.put("gf.deck", gf_deck("GW 2 5 0.2 0 -0.1 0.2 0 0.1 0.001\n", "1 11"));
        const process_result p = dir.run("gf.deck\ngf.lst\n");
        EXPECT_EQ(p.status, 0);
        const std::string gf = dir.get("gf.lst");
        EXPECT_NE(gf.find("\n Error reading NGF file\n"), std::string::npos) << gf;
        EXPECT_NE(p.out.find(" Error reading NGF file"), std::string::npos) << p.out;
        // The huge counts must not get as far as a failed allocation, and no box may be printed
        // from a file that is then rejected.
        EXPECT_EQ(gf.find("Error allocating"), std::string::npos);
        EXPECT_EQ(gf.find("NUMERICAL GREEN'S FUNCTION FILE"), std::string::npos);
    }
    // Out of core the file holds the final permutation: a row twice is no permutation.
    run_listing(dir, "wg", wg_deck(kDipole, "MX 15\n", "1 11"));
    std::vector<std::string> on_file = records_of(dir.get("NGFD.QIR"));
    ASSERT_EQ(on_file.size(), 13u);  // the matrix in five blocks
    std::int32_t first = 0;
    // Copying the first entry over the second keeps both within range, so the fault shows only
    // when the entries are checked for repeats.
    std::memcpy(&first, on_file[7].data(), 4);
    set_int(on_file[7], 4, first);
    dir.put("NGFD.QIR", file_of(on_file));
    dir.put("gf.deck", gf_deck("GW 2 5 0.2 0 -0.1 0.2 0 0.1 0.001\n", "1 11"));
    EXPECT_NE(dir.run("gf.deck\ngf.lst\n").out.find(" Error reading NGF file"), std::string::npos);

    dir.put("gf.deck", gf_deck("", "1 11", "GF 0 MISSING.QIR\n"));
    EXPECT_NE(dir.run("gf.deck\ngf.lst\n").out.find(" Error reading NGF file"), std::string::npos);
}

TEST(NgfFile, AFileWithAFourByteImatReadsWithoutAMessage) {
    executable_dir dir;
    const std::string wg = run_listing(dir, "wg", wg_deck(kDipole, "", "1 11"));
    std::vector<std::string> records = records_of(dir.get("NGFD.QIR"));
    // The plan is 28 bytes followed by an 8-byte IMAT; removing the last four bytes leaves the
    // older 4-byte form.
    ASSERT_EQ(records[6].size(), 36u);
    records[6].resize(32);  // IMAT = 441 fits in its low four bytes
    dir.put("NGFD.QIR", file_of(records));
    const std::string gf = run_listing(dir, "gf", gf_deck("", "1 11"));
    EXPECT_EQ(gf.find("Error"), std::string::npos) << gf;
    EXPECT_NE(gf.find("CORE STORAGE =         441 COMPLEX NUMBERS,  CASE 1"), std::string::npos);
    // The rows are compared as printed text, so the shorter plan may not alter one printed digit
    // of the solution.
    EXPECT_EQ(input_row(gf, 11), input_row(wg, 11));
}

TEST(NgfFile, AMalformedGroundSectionStopsWithTheGroundReadersLine) {
    executable_dir dir;
    const std::string geometry = "GW 1 11 0 0 1.0 0 0 1.5 0.001\n";
    run_listing(dir, "wg", wg_deck(geometry, "", "1 6", "GN 2 0 0 0 10 0.01\n"));
    std::vector<std::string> records = records_of(dir.get("NGFD.QIR"));
    ASSERT_EQ(records[7].size(), 20u);  // the first record of the ground section
    // The WG run may leave a ground-table file here. It has to go before the GF runs, or the check
    // at the end of the loop could not tell an old file from a new one.
    std::filesystem::remove(dir.path("SOMD.QIR"));
    struct fault {
        const char* name;
        std::string first;
        const char* line;
    };
    std::string other_ground = records[7];
    const double eps = 4.0;
    // The dielectric constant starts at byte 4 of this record. Putting 4 in place of the 10 on the
    // GN card gives a well-formed record that belongs to a different ground.
    std::memcpy(&other_ground[4], &eps, 8);
    const fault faults[] = {
        {"short", records[7].substr(0, 12), " GNDINO: ERROR READING SOMNTX FILE"},
        {"other_ground", other_ground, " GNDINO: EPSC FROM FILE ="},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> r = records;
        r[7] = f.first;
        dir.put("NGFD.QIR", file_of(r));
        const std::string gf = run_listing(dir, "gf", gf_deck("", "1 6"));
        EXPECT_NE(gf.find(f.line), std::string::npos) << gf;
        // Both faults end with this line; the mismatched ground prints the EPSC line as well.
        EXPECT_NE(gf.find(" GNDINO: ERROR READING SOMNTX FILE"), std::string::npos);
        EXPECT_EQ(gf.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
        // No ground-table file is computed or written in place of the stored section.
        EXPECT_FALSE(dir.exists("SOMD.QIR"));
    }
}

#if KALVOR_HAVE_RESULTS
TEST(NgfFile, TheExternalListingParserReadsAGreensFunctionRun) {
    executable_dir dir;
    run_listing(dir, "wg", wg_deck(kDipole, "", "1 11"));
    run_listing(dir, "gf", gf_deck("GW 2 9 0.2 0 -0.2 0.2 0 0.2 0.001\n", "1 11"));
    const std::string path = dir.path("gf.lst");
    const auto context = kalvor::QIR4Context::create(path, "", path, path, {}, kalvor::GeometryOptions(),
                                                     kalvor::OutputContext::kExternalEngine);
    ASSERT_TRUE(context);
    ASSERT_EQ(context->frequencies().size(), 1u);
    // The GF deck has no FR card, so the one frequency the parser finds was carried over from the
    // stored run.
    EXPECT_NEAR(context->frequencies()[0], 299.8, 1e-3);
    ASSERT_EQ(context->arrayOfFeedpoints().size(), 1u);
    ASSERT_EQ(context->arrayOfFeedpoints()[0]->size(), 1u);
    const kalvor::FeedpointInfo* feed = (*context->arrayOfFeedpoints()[0])[0].info();
    EXPECT_EQ(feed->segment, 11);
    EXPECT_NEAR(feed->zr, 69.9012, 1e-3);
    EXPECT_NEAR(feed->zi, 42.2232, 1e-3);
    std::size_t rows = 0;
    for (const auto& group : context->currentGroups()) rows += group.size();
    EXPECT_EQ(rows, 30u);  // the stored 21 segments and the 9 new ones
}
#endif

}  // namespace
}  // namespace qir42::testing
