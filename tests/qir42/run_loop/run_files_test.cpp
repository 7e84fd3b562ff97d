// The files of a build/bin/qir42 run against names and files that are not what they
// seem: a listing named after one of the run's own files (or the deck, or something
// that cannot be a listing) is a refused attempt whose reason goes to standard error;
// links planted under the scratch, plot and table names, and files the user may not
// write, are never written through or replaced (the victim stays as it was); and a table
// or Green's function file holding one value that is not finite is damaged, never taken
// as sound.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "../ngf/ngf_decks.hpp"
#include "background_run.hpp"

namespace qir42::testing {
namespace {

namespace fs = std::filesystem;

const std::string kDeck = "CM dipole\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE\nEX 0 1 11 0 1.0 0.0\n"
                          "FR 0 1 0 0 299.8 0\nXQ 0\nEN\n";

// A horizontal dipole 0.3 m over a ground of type gn (13, 5 mS/m), `ground_text` on the GN
// card (a table-file name), and extra command cards before XQ.
std::string ground_deck(int gn, const std::string& ground_text = "", const std::string& sigma = "0.005") {
    return "CM dipole over a ground\nCE\nGW 1 21 -0.24 0 0.3 0.24 0 0.3 0.001\nGE 1\nGN " + std::to_string(gn) +
           " 0 0 0 13 " + sigma + (ground_text.empty() ? "" : " " + ground_text) +
           "\nFR 0 1 0 0 299.8 0\nEX 0 1 11 0 1 0\nXQ\nEN\n";
}


bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RunFiles, RefusedNamesSayWhyAndTheNextNameIsTaken) {
    struct Case {
        const char* name;
        bool listing;  // the name is given for the listing (else for the deck)
        const char* reason;
    };
    const Case cases[] = {
        {"d.deck", true, "it is the deck itself, which the listing would overwrite"},
        {"./d.deck", true, "it is the deck itself, which the listing would overwrite"},
        {"TAPE11.QIR", true, "it is a scratch file of the matrix, which the run itself writes"},
        {"TAPEBB.QIR", true, "it is a scratch file of the matrix, which the run itself writes"},
        {"PLFIL.QIR", true, "it is the plot file, which the run itself writes"},
        {"SOMD.QIR", true, "it is the GN 2 ground-table file, which the run itself writes"},
        {"./SOMD12.QIR", true, "it is the GN 2 ground-table file, which the run itself writes"},
        {"SOMGN3D.QIR", true, "it is the GN 3 ground-table file, which the run itself writes"},
        {"NGFD.QIR", true, "it is the numerical Green's function file, which the run itself writes"},
        {"sub", true, "it is a directory"},
        {"sub/none/out.lst", true, "it cannot be written: No such file or directory"},
        {"missing.deck", false, "it cannot be read: No such file or directory"},
        {"sub", false, "it is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        executable_dir dir;
        dir.put("d.deck", kDeck);
        fs::create_directory(dir.path("sub"));
        const std::string input = c.listing ? "d.deck\n" + std::string(c.name) + "\nout.lst\n"
                                            : std::string(c.name) + "\nd.deck\nout.lst\n";
        const process_result r = dir.run(input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has(r.err, std::string("qir42: ") + (c.listing ? "listing" : "deck") +
                                   " name refused (attempt 1 of 21): " + c.name + ": " + c.reason))
            << r.err;
        EXPECT_FALSE(first_input_row(dir.get("out.lst")).empty());
        EXPECT_EQ(dir.get("d.deck"), kDeck);
        if (c.listing && std::string(c.name).find(".QIR") != std::string::npos) {
            EXPECT_FALSE(dir.exists(c.name));
        }
    }
}

// A name of the run's own in another directory is an ordinary listing.
TEST(RunFiles, OwnNamesElsewhereAreOrdinaryListings) {
    executable_dir dir;
    dir.put("d.deck", kDeck);
    fs::create_directory(dir.path("sub"));
    const process_result r = dir.run("d.deck\nsub/TAPE11.QIR\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(first_input_row(dir.get("sub/TAPE11.QIR")).empty());
}

// Files planted in the run's directory: links under the names the run writes, and files
// the user may not write. The victim, in a directory of its own, is never changed.
TEST(RunFiles, PlantedLinksAndProtectedFilesAreNeverWrittenThrough) {
    struct Case {
        const char* what;
        const char* planted;  // the name in the run's directory
        bool link;            // a link to the victim (else the victim itself, read-only, under the name)
        std::string deck;
        int status;
        const char* message;  // on standard error or in the listing
    };
    const Case cases[] = {
        {"scratch file", "TAPE11.QIR", true,
         "CE\nGW 1 40 0 0 -1 0 0 1 0.001\nMX 10\nGE\nEX 0 1 20 0 1 0\nFR 0 1 0 0 299.8 0\nXQ\nEN\n", 1,
         "the scratch file TAPE11.QIR is a symbolic link"},
        {"plot file", "PLFIL.QIR", true,
         "CE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE\nPL\nEX 0 1 11 0 1 0\nXQ\nEN\n", 1,
         "cannot open the plot file PLFIL.QIR: it is a symbolic link"},
        {"plot file named as a table file", "SOMD.QIR", false,
         "CE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE\nPL 0 SOMD.QIR\nEX 0 1 11 0 1 0\nXQ\nEN\n", 1,
         "the plot file may not be called SOMD.QIR: that is the GN 2 ground-table file of the run"},
        {"table file through a link", "SOMD.QIR", true, ground_deck(2), 0,
         "SOMD.QIR is not replaced: it exists and this user may not write it"},
        {"read-only file named on the GN card", "NOTES.TXT", false, ground_deck(2, "NOTES.TXT"), 0,
         " GNDNEW: ERROR OPENING FILE FOR OUTPUT: NOTES.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        executable_dir dir, elsewhere;
        fs::permissions(dir.path(""), fs::perms::all);  // the other user writes here
        const std::string victim = c.link ? elsewhere.path("victim.txt") : dir.path(c.planted);
        const std::string original = "the victim's own words\n";
        dir.put("run.deck", c.deck);
        if (c.link) {
            elsewhere.put("victim.txt", original);
            fs::create_symlink(victim, dir.path(c.planted));
        } else {
            dir.put(c.planted, original);
        }
        fs::permissions(victim, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        background_run run(dir, "run.deck\nrun.lst\n", "run", true);
        EXPECT_EQ(run.wait(), c.status) << run.err();
        const std::string said = run.err() + dir.get("run.lst");
        EXPECT_TRUE(has(said, c.message)) << said;
        EXPECT_EQ(dir.get(c.planted), original);  // read through the link, if any
        EXPECT_EQ(read_file(victim), original);
        EXPECT_EQ(fs::status(victim).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(fs::is_symlink(dir.path(c.planted)), c.link);
        for (const auto& e : fs::directory_iterator(dir.path("")))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

// A card may name any file (card texts are read in capitals): one that names the deck
// or the listing never replaces it.
TEST(RunFiles, CardsThatNameTheDeckOrTheListingNeverReplaceThem) {
    struct Case {
        const char* what;
        std::string cards;  // after GE
        int status;
        const char* message;  // on standard error or in the listing
    };
    const Case cases[] = {
        {"GN 2 table named as the listing", "GN 2 0 0 0 13 0.005 RUN.LST\nEX 0 1 11 0 1 0\nXQ\nEN\n", 0,
         "RUN.LST is not replaced: it is this run's deck or listing"},
        {"Green's function file named as the deck", "EX 0 1 11 0 1 0\nXQ\nWG RUN.DECK\nEN\n", 0,
         " GFOUT: ERROR WRITING N.G.F. FILE RUN.DECK"},
        {"plot file named as the listing", "PL 0 RUN.LST\nEX 0 1 11 0 1 0\nXQ\nEN\n", 1,
         "the plot file may not be called RUN.LST: that is the run's deck or listing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        executable_dir dir;
        const std::string deck = "CE\nGW 1 21 -0.24 0 0.3 0.24 0 0.3 0.001\nGE 1\n" + c.cards;
        dir.put("RUN.DECK", deck);
        const process_result r = dir.run("RUN.DECK\nRUN.LST\n");
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string listing = dir.get("RUN.LST");
        EXPECT_TRUE(has(r.err + listing, c.message)) << r.err << listing;
        EXPECT_EQ(dir.get("RUN.DECK"), deck);
        EXPECT_TRUE(has(listing, "STRUCTURE SPECIFICATION")) << listing;
    }
}

// The records of a sequential record file, each without its two length words.
std::vector<std::string> records_of(const std::string& bytes) {
    std::vector<std::string> records;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        std::uint32_t n = 0;
        std::memcpy(&n, bytes.data() + at, 4);
        records.push_back(bytes.substr(at + 4, n));
        at += 8 + n;
    }
    return records;
}

std::string with_real(const std::string& bytes, std::size_t record, std::size_t offset, double value) {
    std::string out = bytes;
    std::size_t at = 0;
    for (std::size_t r = 0; r < record; ++r) {
        std::uint32_t n = 0;
        std::memcpy(&n, out.data() + at, 4);
        at += 8 + n;
    }
    std::memcpy(&out[at + 4 + offset], &value, 8);
    return out;
}

// One Inf in each of the three file kinds: a table file is damaged (its message, the
// tables computed again with the same result, a sound file written in its place); a
// Green's function file ends the run with its read error.
TEST(RunFiles, OneValueThatIsNotFiniteDamagesTheFile) {
    struct Case {
        const char* what;
        std::string first_deck;  // writes the file
        const char* file;
        std::size_t record, offset;
        std::string second_deck;  // reads it
        const char* message;
        bool recomputed;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // Record 7: the first fit coefficient of region 1 (after record 1 and 2a .. 2e).
        {"GN 2 table", ground_deck(2), "SOMD.QIR", 6, 0, ground_deck(2),
         " GNDINO: File has the wrong format: SOMD.QIR", true},
        // Record 16: the values of table 11 (after the header and T1 .. T12).
        {"GN 3 table", ground_deck(3), "SOMGN3D.QIR", 15, 16 * 5, ground_deck(3),
         " GNDINO3: Error reading file", true},
        // Record 9: the factored matrix.
        {"Green's function file", wg_deck(kDipole, "", "1 11"), "NGFD.QIR", 8, 16 * 3,
         gf_deck("GW 2 5 0.2 0 -0.1 0.2 0 0.1 0.001\n", "1 11"), " Error reading NGF file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        executable_dir dir;
        const std::string first = run_listing(dir, "first", c.first_deck);
        ASSERT_TRUE(dir.exists(c.file)) << first;
        const std::string sound = dir.get(c.file);
        ASSERT_GT(records_of(sound).size(), c.record);
        dir.put(c.file, with_real(sound, c.record, c.offset, inf));
        const std::string second = run_listing(dir, "second", c.second_deck);
        EXPECT_TRUE(has(second, c.message)) << second;
        EXPECT_EQ(second.find("NaN"), std::string::npos);
        if (c.recomputed) {
            EXPECT_EQ(first_input_row(second), first_input_row(first));
            EXPECT_FALSE(first_input_row(second).empty());
            // Rewritten whole: a third run reads it without a word.
            const std::string third = run_listing(dir, "third", c.second_deck);
            EXPECT_FALSE(has(third, "GNDINO")) << third;
            EXPECT_EQ(first_input_row(third), first_input_row(first));
        } else {
            EXPECT_EQ(first_input_row(second), "");
        }
    }
}

}  // namespace
}  // namespace qir42::testing
