// The error lines Kalvor lifts out of a finished run's listing for the error log, and
// whether a qir42 run that exited 0 holds a result.
#include "shell/listing_errors.hpp"

#include <gtest/gtest.h>

#include "shell_fixture.hpp"

namespace kalvor {
namespace {

using shelltest::TempDir;

// Tests which lines of a listing count as errors, and what they mean for a run that returned
// status 0. Listings are written to a scratch directory and read by readListingErrors, which
// yields the error lines, whether the run reached its end and whether lines were left out.
// listingErrorText turns that into text for the log, and reportCleanRun weighs it against the
// engine that wrote the listing. This type pairs a listing with the lines and the end mark
// expected from it.
struct Case {
    const char* name;
    const char* listing;
    std::vector<std::string> lines;
    bool reachedEnd;
};

TEST(ListingErrors, LinesOfTheSolversOwnMessages) {
    // A line of detail is taken along with its error, even across a blank line. The mark has to be
    // a word of its own in capitals: TERRORS, ERRORLESS and "error" do not count. Lines lose their
    // outer blanks but keep the inner ones, as the coupling row of a table shows. RUN TIME is what
    // tells that the end was reached, with or without errors before it.
    const Case cases[] = {
        {"in-process ground error with its second line",
         "\n  STRUCTURE SPECIFICATION\n\n  GROUND ERROR -- SEGMENT 1 LIES BELOW THE GROUND SURFACE;\n"
         "  WIRES IN THE GROUND CANNOT BE MODELLED BY THIS SOLVER\n",
         {"GROUND ERROR -- SEGMENT 1 LIES BELOW THE GROUND SURFACE;",
          "WIRES IN THE GROUND CANNOT BE MODELLED BY THIS SOLVER"},
         false},
        {"card error whose detail follows a blank line",
         "\n  COMMAND DATA CARD ERROR:\n\n  CARD'S MNEMONIC CODE TOO SHORT OR MISSING.\n",
         {"COMMAND DATA CARD ERROR:", "CARD'S MNEMONIC CODE TOO SHORT OR MISSING."},
         false},
        {"qir42 field error, no normal end", "  FREQUENCY= 1.4200E+01 MHZ\n EFLD: ERROR - MUST USE SOMMERFELD FOR INTERACTION\n",
         {"EFLD: ERROR - MUST USE SOMMERFELD FOR INTERACTION"}, false},
        {"qir42 faulty command after a whole run",
         "\n          MAIN: FAULTY INPUT COMMAND LABEL AFTER GEOMETRY SECTION\n\n RUN TIME =     0.010\n",
         {"MAIN: FAULTY INPUT COMMAND LABEL AFTER GEOMETRY SECTION"}, true},
        {"invalid number", "\n\n PARSIT: INPUT ERROR - INVALID NUMBER AT REAL POSITION 3\n",
         {"PARSIT: INPUT ERROR - INVALID NUMBER AT REAL POSITION 3"}, false},
        {"words that only contain the marks, lower case, comments",
         " CM TERRORS OF THE DEEP\n  relative error 1e-3\n  ERRORLESS\n RUN TIME =     1.000\n", {}, true},
        {"coupling error inside a table line",
         "    1    2    3      4    5    6  **ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (=  1.20000E+00)\n",
         {"1    2    3      4    5    6  **ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (=  1.20000E+00)"}, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / "listing.txt").string();
        shelltest::writeFile(path, c.listing);
        const ListingErrors errors = readListingErrors(path);
        EXPECT_EQ(errors.lines, c.lines);
        EXPECT_EQ(errors.reachedEnd, c.reachedEnd);
        // None of these listings has enough errors to be cut.
        EXPECT_FALSE(errors.more);
    }
}

TEST(ListingErrors, AFloodIsCutAndAMissingListingHasNothing) {
    TempDir dir;
    std::string listing;
    // The lines are numbered from 1, so the first one kept shows that the cut drops the end of the
    // flood and not its beginning.
    for (int i = 1; i <= 40; ++i) listing += " LOAD: ERROR IN SPECIFYING LOADED SEGMENTS " + std::to_string(i) + "\n";
    const std::string path = (dir.path() / "flood.txt").string();
    shelltest::writeFile(path, listing);
    const ListingErrors errors = readListingErrors(path);
    ASSERT_EQ(errors.lines.size(), kListingErrorLines);
    EXPECT_EQ(errors.lines.front(), "LOAD: ERROR IN SPECIFYING LOADED SEGMENTS 1");
    EXPECT_TRUE(errors.more);
    // The text has to show the cut as well, with a line of dots, or the reader would take the list
    // for complete.
    EXPECT_NE(listingErrorText(errors).find("\n    ..."), std::string::npos);

    // A listing that cannot be found gives an empty result and an empty text, not a failure.
    const ListingErrors none = readListingErrors((dir.path() / "gone.txt").string());
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(listingErrorText(none), "");
}

TEST(ListingErrors, ACleanStatusWithErrorLines) {
    TempDir dir;
    const std::string unfinished = (dir.path() / "a.txt").string();
    shelltest::writeFile(unfinished, " EFLD: ERROR - SOMMERFELD GROUND FIELDS ARE NOT AVAILABLE\n");
    const std::string finished = (dir.path() / "b.txt").string();
    shelltest::writeFile(finished, " COUPLE: ERROR - COUPLING= 1.2; MUST BE BETWEEN 0 AND 1.\n\n RUN TIME =  0.5\n");
    const std::string clean = (dir.path() / "c.txt").string();
    shelltest::writeFile(clean, " ANTENNA INPUT PARAMETERS\n RUN TIME =  0.5\n");
    // external says whether qir42 wrote the listing, and message only whether there is any text to
    // log. From qir42, errors without RUN TIME mean that there is no result despite status 0,
    // while errors followed by RUN TIME keep the result and are still reported. The same
    // unfinished listing from the in-process solver keeps its result, but its errors are reported
    // too.
    struct {
        const char* name;
        std::string path;
        bool external, hasResult, message;
    } cases[] = {
        {"qir42 stopped on an error", unfinished, true, false, true},
        {"qir42 went on to its end", finished, true, true, true},
        {"in-process listing: the status decides", unfinished, false, true, true},
        {"nothing to say", clean, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CleanRunReport report = reportCleanRun(c.path, c.external);
        EXPECT_EQ(report.hasResult, c.hasResult);
        EXPECT_EQ(!report.message.empty(), c.message);
    }
    // The message must quote the engine's own words, not just say that something went wrong.
    EXPECT_NE(reportCleanRun(unfinished, true).message.find("SOMMERFELD GROUND FIELDS ARE NOT AVAILABLE"),
              std::string::npos);
}

}  // namespace
}  // namespace kalvor
