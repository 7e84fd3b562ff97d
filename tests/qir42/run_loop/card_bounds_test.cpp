// Cards that ask for work without end: a sweep beyond 100,000 frequencies and a pattern
// or near-field request beyond 10^7 points end the run with their card error before any
// computation; at the bounds (and with counts that ask for no points) they are taken.
#include <gtest/gtest.h>

#include <string>

#include "deck_harness.hpp"
#include "qir42/data/common_blocks.hpp"
#include "recording_neighbours.hpp"

namespace qir42::testing {
namespace {

const std::string kWire = "GW 1 5 0 0 -0.25 0 0 0.25 0.001\nGE\n";

TEST(CardBounds, CountsBeyondTheBoundsEndTheRunWithTheCardError) {
    struct Case {
        const char* card;
        const char* refusal;  // null: taken
    } cases[] = {
        {"FR 0 100001 0 0 10 1", " RSETFR: ERROR IN FR COMMAND - FREQUENCY COUNT 100001 IS BEYOND THE LIMIT 100000"},
        {"FR 0 100000 0 0 10 1", nullptr},
        {"RP 0 10000 1001 0 0 0 1 1", " RSETRP: ERROR IN RP COMMAND - POINT COUNT 10010000 IS BEYOND THE LIMIT 10000000"},
        {"RP 0 10000 1000 0 0 0 1 1", nullptr},
        {"RP 0 2147483647 2147483647 0 0 0 1 1",
         " RSETRP: ERROR IN RP COMMAND - POINT COUNT 4611686014132420609 IS BEYOND THE LIMIT 10000000"},
        {"NE 0 1000 1000 11 0 0 0 1 1 1", " RSETNF: ERROR IN NE COMMAND - POINT COUNT 11000000 IS BEYOND THE LIMIT 10000000"},
        {"NH 0 1000 1000 10 0 0 0 1 1 1", nullptr},
        {"NE 0 -5 1000000 1000000 0 0 0 1 1 1", nullptr},  // a count below 1 asks for no points
        {"LE 0 10000001 0 0 0 0 0 1 1 1", " RSETNL: ERROR IN LE COMMAND - POINT COUNT 10000001 IS BEYOND THE LIMIT 10000000"},
        {"LH 0 10000000 0 0 0 0 0 1 1 1", nullptr},
    };
    for (const Case& c : cases) {
        recording_neighbours stub;
        // The card is the last one read: EN follows at once, so nothing is computed.
        const deck_result r = run_deck_text(kWire + c.card + "\nEN\n", stub);
        EXPECT_EQ(r.status, 0) << c.card;
        if (c.refusal != nullptr) {
            EXPECT_NE(r.listing.find(std::string(c.refusal) + "\n"), std::string::npos) << c.card << "\n" << r.listing;
            EXPECT_EQ(r.listing.find("RUN TIME"), std::string::npos) << c.card;  // the run ended at the card
        } else {
            EXPECT_EQ(r.listing.find("IS BEYOND THE LIMIT"), std::string::npos) << c.card;
        }
    }
}

}  // namespace
}  // namespace qir42::testing
