// Through the solver entry: the listing of a structure whose LU takes several panels is the
// same at 1, 3 and all threads (the factor itself is compared bit for bit in lu_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch.hpp"
#include "solution_deck_runner.hpp"

namespace solver_test {
namespace {

// The listing without its timings (the matrix timing line and the total run time).
std::string untimed(const std::string& listing) {
    std::string out = without_timings(listing);
    const auto at = out.rfind("TOTAL RUN TIME:");
    if (at != std::string::npos) out.erase(at, out.find('\n', at) - at);
    return out;
}

TEST(LuThreads, ListingOfASeveralPanelStructureDoesNotDependOnTheThreadCount) {
    // 257 unknowns: three panels, the look-ahead beside the second, edge tiles in rows
    // and columns; two frequencies, so the second factorisation reuses the scratch of the
    // first.
    const std::string deck =
        "GW 1 201 0 0 -1.5 0 0 1.5 0.001\nGW 2 56 0.3 0 -0.4 0.3 0 0.4 0.001\nGE 0\n"
        "FR 0 2 0 0 100 5\nEX 0 1 101 0 1\nXQ\nEN\n";
    const std::size_t saved = platform::thread_count();
    std::vector<std::string> listings;
    for (const std::size_t threads : {std::size_t{1}, std::size_t{3}, saved}) {
        platform::set_thread_count(threads);
        const RunResult run = run_deck(deck);
        ASSERT_EQ(run.status, 0) << run.listing;
        listings.push_back(untimed(run.listing));
    }
    platform::set_thread_count(saved);
    EXPECT_NE(listings[0].find("CURRENTS AND LOCATION"), std::string::npos);
    EXPECT_EQ(listings[1], listings[0]);
    EXPECT_EQ(listings[2], listings[0]);
}

}  // namespace
}  // namespace solver_test
