// The solver entries of both builds as a host application uses them: statuses for
// files and fatal conditions (returned, never ending the process), the plot file, the
// termination request, runs side by side on several threads, and the process locale.
#include "solver/solver_entry.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../support/comma_locale.hpp"
#include "../support/on_cores.hpp"
#include "listing_figures.hpp"
#include "platform/available_cores.hpp"
#include "scratch_files.hpp"

namespace {

struct Build {
    const char* name;
    int (*run)(const char*, const char*, long);
    void (*request_termination)();
};

const Build kBuilds[] = {{"double", qir2c::dbl::solver_run, qir2c::dbl::request_termination},
                         {"extended", qir2c::ext::solver_run, qir2c::ext::request_termination}};

using solver_test::read_file;
using solver_test::ScratchDir;
using solver_test::write_file;

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The listing without its run-time figure, which is the only part that may differ.
std::string without_run_time(const std::string& listing) {
    return solver_test::replace_figures(listing, "TOTAL RUN TIME: ", " msec", "TOTAL RUN TIME");
}

// The listing without its lines of timings (a long listing: no regular expression).
[[maybe_unused]] std::string without_timings(const std::string& listing) {
    std::string kept;
    std::size_t at = 0;
    while (at < listing.size()) {
        std::size_t end = listing.find('\n', at);
        end = end == std::string::npos ? listing.size() : end + 1;
        const std::string_view line(listing.data() + at, end - at);
        if (line.find("msec") == std::string_view::npos) kept.append(line);
        at = end;
    }
    return kept;
}

constexpr const char* kDeck =
    "CM dipole\nCE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nFR 0 1 0 0 299.8\nEN\n";

TEST(SolverEntry, FilesThatCannotBeOpenedGiveMinusOneAndWriteNothing) {
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        write_file(dir.file("d.deck"), kDeck);
        EXPECT_EQ(b.run(dir.file("missing.deck").c_str(), dir.file("l.txt").c_str(), 4), -1) << b.name;
        EXPECT_FALSE(exists(dir.file("l.txt")));
        EXPECT_EQ(b.run(dir.file("d.deck").c_str(), dir.file("no/such/dir/l.txt").c_str(), 4), -1) << b.name;
    }
}

struct FileCase {
    const char* what;
    const char* deck;     // in the scratch directory unless absolute
    const char* listing;  // likewise
    bool listing_named;   // the message names the listing (else the deck)
    const char* message;  // on standard error after "qir2c: <path>: "
};

// A file the run cannot read or write is a failure the caller can see and explain: status
// -1 and one line naming the file on standard error, never a success or a read error, and
// no listing when the deck cannot be read.
TEST(SolverEntry, FilesThatCannotBeReadOrWrittenGiveMinusOneWithTheirMessage) {
    const FileCase cases[] = {
        {"missing_deck", "missing.deck", "l.txt", false, "No such file or directory"},
        {"deck_is_a_directory", "sub", "l.txt", false, "Is a directory"},
        {"listing_in_missing_directory", "d.deck", "no/such/l.txt", true, "No such file or directory"},
        {"listing_on_a_full_device", "d.deck", "/dev/full", true, "No space left on device"},
    };
    for (const Build& b : kBuilds) {
        for (const FileCase& c : cases) {
            ScratchDir dir;
            write_file(dir.file("d.deck"), kDeck);
            mkdir(dir.file("sub").c_str(), 0700);
            auto place = [&](const char* name) {
                return name[0] == '/' ? std::string(name) : dir.file(name);
            };
            const std::string deck = place(c.deck), listing = place(c.listing);
            testing::internal::CaptureStderr();
            EXPECT_EQ(b.run(deck.c_str(), listing.c_str(), 1), -1) << b.name << c.what;
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "qir2c: " + (c.listing_named ? listing : deck) + ": " + c.message + "\n")
                << b.name << c.what;
            EXPECT_FALSE(exists(dir.file("l.txt"))) << b.name << c.what;
        }
    }
}

// The driver reads only a regular deck: a device that never ends a card is refused with
// its reason, not read for ever.
TEST(SolverEntry, DriverRefusesADeckThatIsNotARegularFile) {
    ScratchDir dir;
    const std::string run = std::string(KALVOR_BIN) + "/qir2c /dev/zero " + dir.file("l.txt") + " 2>" +
                            dir.file("err.txt");
    const int status = std::system(run.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(read_file(dir.file("err.txt")), "qir2c: /dev/zero: not a regular file\n");
    EXPECT_FALSE(exists(dir.file("l.txt")));
}

// The executable sizes its threads to the cores it may run on: on 1, 3 and all of them a
// structure whose LU takes several panels and is shared out gives the in-process listing.
TEST(SolverEntry, DriverPrintsTheSameListingOnOneThreeAndAllCores) {
    ScratchDir dir;
    write_file(dir.file("d.deck"),
               "GW 1 201 0 0 -1.5 0 0 1.5 0.001\nGW 2 56 0.3 0 -0.4 0.3 0 0.4 0.001\nGE 0\n"
               "FR 0 2 0 0 100 5\nEX 0 1 101 0 1\nRP 0 19 37 1000 0 0 10 10\nEN\n");
    ASSERT_EQ(kBuilds[0].run(dir.file("d.deck").c_str(), dir.file("in_process.txt").c_str(), 1), 0);
    const std::string expected = without_timings(read_file(dir.file("in_process.txt")));
    ASSERT_NE(expected.find("RADIATION PATTERNS"), std::string::npos);
    for (const std::size_t cores : {std::size_t{1}, std::size_t{3}, platform::available_cores()}) {
        const kalvor_test::OnCores on(cores);
        const std::string run =
            std::string(KALVOR_BIN) + "/qir2c " + dir.file("d.deck") + " " + dir.file("l.txt");
        ASSERT_EQ(std::system(run.c_str()), 0) << cores << " cores";
        EXPECT_TRUE(without_timings(read_file(dir.file("l.txt"))) == expected) << cores << " cores";
    }
}

// A sweep split into more jobs than the system gives threads or memory for still runs, in
// fewer threads or alone, to the listing of the one-job run.
TEST(SolverEntry, SweepWithMoreJobsThanThreadsRunsToTheOneJobListing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
    ScratchDir dir;
    write_file(dir.file("d.deck"),
               "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1\nFR 0 300 0 0 100 1\nXQ\nEN\n");
    const std::string qir2c = std::string(KALVOR_BIN) + "/qir2c";
    const std::string run_one = qir2c + " " + dir.file("d.deck") + " " + dir.file("one.txt");
    const std::string run_many = "ulimit -v 4194304; " + qir2c + " --jobs 1000000 " + dir.file("d.deck") +
                                 " " + dir.file("many.txt") + " 2>" + dir.file("err.txt");
    ASSERT_EQ(std::system(run_one.c_str()), 0);
    EXPECT_EQ(std::system(("/bin/sh -c '" + run_many + "'").c_str()), 0) << read_file(dir.file("err.txt"));
    EXPECT_EQ(read_file(dir.file("err.txt")), "");
    EXPECT_EQ(without_timings(read_file(dir.file("many.txt"))),
              without_timings(read_file(dir.file("one.txt"))));
#endif
}

TEST(SolverEntry, DeckPathOverEightyCharactersIsRefusedNotTruncated) {
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        const std::string long_name = dir.file(std::string(90, 'd') + ".deck");
        write_file(long_name, kDeck);
        testing::internal::CaptureStderr();
        EXPECT_EQ(b.run(long_name.c_str(), dir.file("l.txt").c_str(), 4), -1) << b.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "qir2c: input file name too long - aborting\n");
        EXPECT_FALSE(exists(dir.file("l.txt")));
    }
}

struct FatalCase {
    const char* what;
    const char* deck;
    int status;
    const char* message;
};

// Conditions that once ended the whole process now return their status to the caller.
TEST(SolverEntry, FatalConditionsReturnTheirStatusWithTheirMessage) {
    const FatalCase cases[] = {
        {"empty_deck", "", -3, "qir2c: error reading input file - aborting\n"},
        {"comments_end_the_deck", "CM only\n", -3, "qir2c: error reading input file - aborting\n"},
        {"comment_not_closed", "CM one\nGW 1 1 0 0 0 0 0 1 0.001\n", -4,
         "qir2c: incorrect label for a comment card - aborting\n"},
        {"gf_card", "GF\n", -5, "qir2c: NGF solution option not supported - aborting\n"},
        {"wg_card", "GW 1 1 0 0 0 0 0 1 0.001\nGE 0\nWG\n", -5,
         "qir2c: NGF solution option not supported - aborting\n"},
        {"xt_card", "XT\n", 0, "\nqir2c: Exiting after an \"XT\" command in main()\n"},
        {"structure_too_large", "GW 1 10 0 0 0 0 0 1 0.001\nGM 1 2147483647 0 0 0 1 0 0 0\n", -4,
         "qir2c: A memory allocation request has failed - aborting\n"},
    };
    for (const Build& b : kBuilds) {
        for (const FatalCase& c : cases) {
            ScratchDir dir;
            write_file(dir.file("d.deck"), c.deck);
            testing::internal::CaptureStderr();
            EXPECT_EQ(b.run(dir.file("d.deck").c_str(), dir.file("l.txt").c_str(), 4), c.status)
                << b.name << c.what;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << b.name << c.what;
        }
    }
}

TEST(SolverEntry, PlotFileIsTheDeckPathWithPltAndEachRunOpensItsOwn) {
    const std::string deck =
        "GW 1 2 0 0 0 0 0 1 0.001\nGE 0\nPL 1 0 0 0\nNX\nGW 1 1 0 0 0 0 0 1 0.001\nGE 0 1\nEN\n";
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        write_file(dir.file("a.deck"), deck);
        write_file(dir.file("b.deck"), deck);
        EXPECT_EQ(b.run(dir.file("a.deck").c_str(), dir.file("a.txt").c_str(), 1), 0);
        EXPECT_EQ(b.run(dir.file("b.deck").c_str(), dir.file("b.txt").c_str(), 1), 0);
        const std::string line =
            "  0.0000E+00   0.0000E+00   5.0000E-01   1.0000E+00   9.0000E+01   0.0000E+00   1.0000E-03     0"
            "     1     0\n";
        EXPECT_EQ(read_file(dir.file("a.deck.plt")), line) << b.name;
        EXPECT_EQ(read_file(dir.file("b.deck.plt")), line) << b.name;
    }
}

TEST(SolverEntry, PlotFileThatCannotBeCreatedReturnsMinusOne) {
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        write_file(dir.file("a.deck"), "GW 1 2 0 0 0 0 0 1 0.001\nGE 0\nPL 1\nEN\n");
        mkdir(dir.file("a.deck.plt").c_str(), 0700);  // a directory in the plot file's place
        testing::internal::CaptureStderr();
        EXPECT_EQ(b.run(dir.file("a.deck").c_str(), dir.file("a.txt").c_str(), 1), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "qir2c: " + dir.file("a.deck.plt") + ": Is a directory\n");
    }
}

TEST(SolverEntry, TerminationRequestStopsARunningRunWithFifteen) {
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        const std::string fifo = dir.file("deck.fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        b.request_termination();  // a request before the run does not reach it
        int status = 0;
        std::thread run([&] { status = b.run(fifo.c_str(), dir.file("l.txt").c_str(), 1); });
        testing::internal::CaptureStderr();
        {
            // Opening the writer end waits for the run to open the deck, so the run exists.
            std::ofstream deck(fifo);
            b.request_termination();
            deck << kDeck;
        }
        run.join();
        EXPECT_EQ(status, 15) << b.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nqir2c: termination request received\n");
        write_file(dir.file("d.deck"), kDeck);
        EXPECT_EQ(b.run(dir.file("d.deck").c_str(), dir.file("l2.txt").c_str(), 1), 0);
    }
}

// Each run keeps its state to itself: listings of runs on many threads at once, both
// builds mixed and a failing deck among them, equal the listings of lone runs.
TEST(SolverEntry, RunsSideBySideDoNotDisturbEachOther) {
    const std::string decks[] = {
        kDeck,
        "GW 1 3 0 0 0 0 0 1 0.001\nGW 2 3 0 0 1 1 0 1 0.001\nGX 10 110\nGE 0\nLD 0 1 1 1 50\nEN\n",
        "SP 0 1 0 0 0 1 0 0\nSC 0 0 1 1 0\nGW 1 2 0.5 0.5 0 0.5 0.5 1 0.001\nGE 1\nFR 0 2 0 0 10 1\nEN\n",
        "GW 1 3 0 0 0 0 0 1 0.001\nGM 0 1 0 0 0 0 0 0 7\n",
    };
    ScratchDir dir;
    std::vector<std::string> expected;
    for (std::size_t d = 0; d < std::size(decks); ++d) {
        const std::string deck = dir.file("deck" + std::to_string(d));
        write_file(deck, decks[d]);
        kBuilds[d % 2].run(deck.c_str(), dir.file("lone" + std::to_string(d)).c_str(), 1);
        expected.push_back(without_run_time(read_file(dir.file("lone" + std::to_string(d)))));
    }
    constexpr int kThreads = 8, kRounds = 20;
    std::vector<std::thread> threads;
    std::vector<int> mismatches(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                const std::size_t d = static_cast<std::size_t>(t + r) % std::size(decks);
                const std::string listing = dir.file("t" + std::to_string(t));
                kBuilds[d % 2].run(dir.file("deck" + std::to_string(d)).c_str(), listing.c_str(), 1);
                if (without_run_time(read_file(listing)) != expected[d])
                    ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

TEST(SolverEntry, NextStructureAfterNxStartsAtItsFirstCard) {
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        // Without comment cards the second structure begins with a geometry card; it must
        // be read as such, not send the reader back to the top of the deck.
        write_file(dir.file("d.deck"),
                   "GW 1 1 0 0 0 0 0 1 0.001\nGE 0\nNX\nGW 1 3 0 0 0 0 0 1 0.001\nGE 0\nEN\n");
        EXPECT_EQ(b.run(dir.file("d.deck").c_str(), dir.file("l.txt").c_str(), 1), 0) << b.name;
        const std::string listing = read_file(dir.file("l.txt"));
        EXPECT_NE(listing.find("TOTAL SEGMENTS USED: 1 "), std::string::npos);
        EXPECT_NE(listing.find("TOTAL SEGMENTS USED: 3 "), std::string::npos);
    }
}

TEST(SolverEntry, TailOfAnOverLongCardIsNotReadAsACard) {
    const std::string gw = "GW 1 4 0 0 0 0 0 1 0.001";
    const std::string deck = gw + std::string(132 - gw.size(), ' ') + "XT\nGE 0\nEN\n";
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        write_file(dir.file("d.deck"), deck);
        EXPECT_EQ(b.run(dir.file("d.deck").c_str(), dir.file("l.txt").c_str(), 1), 0) << b.name;
        EXPECT_NE(read_file(dir.file("l.txt")).find("TOTAL RUN TIME"), std::string::npos) << b.name;
    }
}

// Puts a comma-decimal locale in force for every category; its name, or nullptr.
const char* comma_locale() {
    const char* name = kalvor_test::comma_decimal_locale();
    return name != nullptr && std::setlocale(LC_ALL, name) != nullptr ? name : nullptr;
}

TEST(SolverEntry, ProcessLocaleChangesNoFieldAndNoListingLine) {
    ScratchDir dir;
    const std::string deck = std::string(KALVOR_FIXTURES) + "/solver/wires.deck";
    const std::string expected =
        without_run_time(read_file(std::string(KALVOR_FIXTURES) + "/solver/wires.listing"));
    const char* name = comma_locale();
    ASSERT_NE(name, nullptr);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale is really in force
    for (const Build& b : kBuilds) {
        EXPECT_EQ(b.run(deck.c_str(), dir.file("l.txt").c_str(), 1), 0) << b.name;
        EXPECT_EQ(without_run_time(read_file(dir.file("l.txt"))), expected) << b.name;
    }
    std::setlocale(LC_ALL, "C");
}

}  // namespace
