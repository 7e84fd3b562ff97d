// Whole listings of fixture decks, compared line by line: the geometry and command
// sections of every card, in both builds (the run-time figure is the only line that
// may differ).
#include <regex>

#include "solver_test_support.hpp"

namespace solver_test {
namespace {

struct FixtureCase {
    const char* name;  // deck <name>.deck, expected listing <name>.listing
    int status;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class ListingFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(ListingFixture, MatchesTheExpectedListingLineByLine) {
    const FixtureCase& c = GetParam();
    TempFile listing(".txt");
    const std::string deck = fixture_path(std::string(c.name) + ".deck");
    EXPECT_EQ(solver_run(deck.c_str(), listing.path().c_str(), 1), c.status);
    const auto actual = split_lines(read_file(listing.path()));
    const auto expected = split_lines(read_file(fixture_path(std::string(c.name) + ".listing")));
    ASSERT_FALSE(expected.empty());
    const std::regex run_time("  TOTAL RUN TIME: [0-9]+ msec");
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const std::string a = i < actual.size() ? actual[i] : "<missing>";
        const std::string e = i < expected.size() ? expected[i] : "<missing>";
        if (std::regex_match(e, run_time)) {
            EXPECT_TRUE(std::regex_match(a, run_time)) << "line " << i + 1 << ": " << a;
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
