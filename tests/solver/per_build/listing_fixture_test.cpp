// Whole listings of fixture decks, compared line by line: the geometry and command
// sections of every card, in both builds (the run-time figure is the only line that
// may differ). What an execution writes (frequency blocks) is left out: the solution
// tests check it.

#include "../listing_figures.hpp"
#include "solver_test_support.hpp"

namespace solver_test {
namespace {

struct FixtureCase {
    const char* name;  // deck <name>.deck, expected listing <name>.listing
    int status;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class ListingFixture : public testing::TestWithParam<FixtureCase> {};

// Drops every execution's output (from the blank lines before its FREQUENCY heading, or
// its RADIATION PATTERNS heading for a pattern-only execution, up to the next card echo
// or the run time).
std::vector<std::string> without_executions(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    bool skipping = false;
    for (const std::string& line : lines) {
        const bool block = line.find("--------- FREQUENCY --------") != std::string::npos ||
                           line.find("---------- RADIATION PATTERNS -----------") != std::string::npos;
        if (block) {
            while (!kept.empty() && kept.back().empty()) kept.pop_back();
            skipping = true;
            continue;
        }
        if (skipping && line.rfind("  DATA CARD No:", 0) != 0 && line.rfind("  TOTAL RUN TIME", 0) != 0)
            continue;
        skipping = false;
        kept.push_back(line);
    }
    return kept;
}

TEST_P(ListingFixture, MatchesTheExpectedListingLineByLine) {
    const FixtureCase& c = GetParam();
    TempFile listing(".txt");
    const std::string deck = fixture_path(std::string(c.name) + ".deck");
    EXPECT_EQ(solver_run(deck.c_str(), listing.path().c_str(), 1), c.status);
    const auto actual = without_executions(split_lines(read_file(listing.path())));
    const auto expected = split_lines(read_file(fixture_path(std::string(c.name) + ".listing")));
    ASSERT_FALSE(expected.empty());
    const auto run_time = [](const std::string& line) {
        return solver_test::is_figure_line(line, "  TOTAL RUN TIME: ", " msec");
    };
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const std::string a = i < actual.size() ? actual[i] : "<missing>";
        const std::string e = i < expected.size() ? expected[i] : "<missing>";
        if (run_time(e)) {
            EXPECT_TRUE(run_time(a)) << "line " << i + 1 << ": " << a;
        } else {
            EXPECT_EQ(a, e) << "line " << i + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Decks, ListingFixture,
                         testing::Values(FixtureCase{"wires", 0}, FixtureCase{"symmetry", 0},
                                         FixtureCase{"patches", 0}, FixtureCase{"commands", 0}),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace solver_test
