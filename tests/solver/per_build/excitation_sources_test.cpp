// Excitations other than a single voltage source: the elementary current source (its input
// power and a cleared right-hand side), plane-wave receiving sweeps, and segment numbers
// from cards that no longer name a segment of the structure.
#include <gtest/gtest.h>

#include "solution_deck_runner.hpp"

namespace solver_test {
namespace {

std::string dipole(double scale) {
    char text[160];
    std::snprintf(text, sizeof text, "GW 1 9 0. 0. %.6f 0. 0. %.6f %.6f\nGE 0\n", -0.25 * scale, 0.25 * scale,
                  0.001 * scale);
    return text;
}

TEST(CurrentSource, GainsDoNotChangeWhenModelAndFrequencyScaleTogether) {
    // A current element beside a half-wave dipole; the scaled deck is twice the size at half
    // the frequency with twice the moment (the same current).
    const auto deck = [](double scale) {
        char cards[256];
        std::snprintf(
            cards, sizeof cards,
            "EX 4 0 0 0 %.6f 0. 0. 90. 0. %.6f\nFR 0 1 0 0 %.6f 0.\nRP 0 19 9 1001 0. 0. 10. 45.\nEN\n",
            0.3 * scale, 0.01 * scale, 299.7925 / scale);
        return dipole(scale) + cards;
    };
    const SweepRun base = run_reference_deck(deck(1));
    const SweepRun scaled = run_reference_deck(deck(2));
    ASSERT_EQ(base.status, 0) << base.listing;
    ASSERT_EQ(scaled.status, 0);
    const double g1 = number_after(base.listing, "AVERAGE POWER GAIN:");
    const double g2 = number_after(scaled.listing, "AVERAGE POWER GAIN:");
    EXPECT_NEAR(g2, g1, 1e-3 * g1);
    const auto broadside_gain = [](const std::string& l) {
        return row_after(l, "DEGREES   DEGREES        DB", 9).at(4);
    };
    EXPECT_NEAR(broadside_gain(scaled.listing), broadside_gain(base.listing), 0.011);
    // No power budget for a current source, and the CURRENT SOURCE block is listed.
    EXPECT_EQ(base.listing.find("POWER BUDGET"), std::string::npos);
    EXPECT_NE(base.listing.find("CURRENT SOURCE"), std::string::npos);
}

TEST(CurrentSource, StartsFromAClearedRightHandSide) {
    // The element sits on the centre of segment 5, whose entry the set-up leaves alone: a
    // previous voltage-source solution must not linger there.
    const std::string element = "EX 4 0 0 0 0. 0. 0. 90. 0. 0.01\nXQ\nEN\n";
    const std::string head = dipole(1) + "FR 0 1 0 0 299.7925 0.\n";
    const SweepRun alone = run_reference_deck(head + element);
    const SweepRun after = run_reference_deck(head + "EX 0 1 5 0 1. 0.\nXQ\n" + element);
    ASSERT_EQ(alone.status, 0) << alone.listing;
    ASSERT_EQ(after.status, 0) << after.listing;
    EXPECT_EQ(tail_after(alone.listing, "CURRENT SOURCE"), tail_after(after.listing, "CURRENT SOURCE"));
}

TEST(PlaneWave, ReceivingSweepStoresOneValuePerDirection) {
    const std::string deck =
        dipole(1) + "PT 2 1 5 5\nEX 1 3 2 0 60. 0. 0. 30. 90. 0.\nFR 0 1 0 0 299.7925 0.\nXQ\nEN\n";
    const SweepRun run = run_reference_deck(deck);
    ASSERT_EQ(run.status, 0) << run.listing;
    const std::string table = tail_after(run.listing, "(DEG)    (DEG)       DB     MAGNITUDE");
    std::vector<std::vector<double>> rows;
    for (const std::string& l : split_lines(table)) {
        std::stringstream in(l);
        std::vector<double> v;
        for (double x; in >> x;) v.push_back(x);
        if (v.size() == 4) rows.push_back(v);
    }
    ASSERT_EQ(rows.size(), 6u) << table;
    const double thetas[] = {60, 90, 120, 60, 90, 120};  // theta fastest, restarting per phi
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(rows[k][0], thetas[k]);
        EXPECT_EQ(rows[k][1], k < 3 ? 0 : 90);
    }
    // Broadside incidence on a z-directed dipole receives the most; the sweep is symmetric.
    EXPECT_EQ(rows[1][3], 1.0);
    EXPECT_EQ(rows[0][2], rows[2][2]);
}

TEST(CurrentListing, PrintCardSelectsRowsButLossesCountEverywhere) {
    // Two wires; a resistive load on wire 2. The structure loss is the same whatever rows
    // the PT card asks for.
    const std::string head =
        "GW 1 9 0. 0. -0.25 0. 0. 0.25 0.001\nGW 2 9 0.3 0. -0.25 0.3 0. 0.25 0.001\nGE 0\nFR 0 1 0 0 "
        "299.7925 0.\n"
        "LD 0 2 5 5 30. 0. 0.\nEX 0 1 5 0 1. 0.\n";
    struct Case {
        const char* name;
        const char* card;
        int rows;
        bool heading;
    };
    const Case cases[] = {
        {"every segment", "", 18, true},
        {"none", "PT -1 0 0 0\n", 0, false},
        {"tag 2, positions 2 to 4", "PT 0 2 2 4\n", 3, true},
    };
    double loss = -1;
    for (const Case& c : cases) {
        const SweepRun run = run_reference_deck(head + c.card + "XQ\nEN\n");
        ASSERT_EQ(run.status, 0) << c.name << run.listing;
        EXPECT_EQ(run.listing.find("CURRENTS AND LOCATION") != std::string::npos, c.heading) << c.name;
        std::string table = tail_after(run.listing, "MAGN        PHASE");
        table = table.substr(0, table.find("POWER BUDGET"));
        int rows = 0;
        for (const std::string& l : split_lines(table)) {
            int seg = 0, tag = 0;
            if (c.heading && std::sscanf(l.c_str(), "%d %d", &seg, &tag) == 2) {
                ++rows;
                if (c.card[0] != '\0') {
                    EXPECT_EQ(tag, 2) << c.name;
                }
            }
        }
        EXPECT_EQ(rows, c.rows) << c.name;
        const double this_loss = number_after(run.listing, "STRUCTURE LOSS=");
        EXPECT_GT(this_loss, 0) << c.name;
        if (loss >= 0) {
            EXPECT_EQ(this_loss, loss) << c.name;
        }
        loss = this_loss;
    }
}

TEST(CardSegments, NumbersBeyondTheStructureStopTheRun) {
    // Source tables outlive NX: the second structure has 9 segments.
    const std::string first = "GW 1 20 0. 0. -0.5 0. 0. 0.5 0.001\nGE 0\nFR 0 1 0 0 299.7925 0.\n";
    const std::string second = "NX\n" + dipole(1) + "XQ\nEN\n";
    struct Case {
        const char* name;
        std::string deck;
        const char* message;
    };
    const Case cases[] = {
        {"voltage source", first + "EX 0 1 15 0 1. 0.\nXQ\n" + second,
         "SEGMENT NUMBER 15 IS GREATER THAN THE NUMBER OF SEGMENTS 9"},
        {"slope source", first + "EX 5 1 12 0 1. 0.\nXQ\n" + second,
         "SEGMENT NUMBER 12 IS GREATER THAN THE NUMBER OF SEGMENTS 9"},
        {"coupling port", dipole(1) + "FR 0 1 0 0 299.7925 0.\nCP 1 5 1 15\nEX 0 1 5 0 1. 0.\nXQ\nEN\n",
         "NO SEGMENT HAS AN ITAG OF 1"},
    };
    for (const Case& c : cases) {
        const SweepRun run = run_reference_deck(c.deck);
        EXPECT_EQ(run.status, -1) << c.name;
        EXPECT_NE(run.listing.find(c.message), std::string::npos) << c.name;
    }
}

TEST(SolutionStores, StayInsideTheirTables) {
    // PT 2 keeps received values only for a plane-wave sweep (the buffer is empty for a
    // voltage source), and a CP request already complete collects nothing more.
    const std::string two_dipoles =
        "GW 1 9 0. 0. -0.25 0. 0. 0.25 0.001\nGW 2 9 0.4 0. -0.25 0.4 0. 0.25 0.001\nGE 0\n"
        "FR 0 1 0 0 299.7925 0.\n";
    struct Case {
        const char* name;
        std::string cards;
        int isolation_tables;
    };
    const Case cases[] = {
        {"receiving flag with a voltage source", "PT 2 1 5 5\nEX 0 1 5 0 1. 0.\nXQ\n", 0},
        {"coupling driven three times",
         "CP 1 5 2 5\nEX 0 1 5 0 1. 0.\nXQ\nEX 0 2 5 0 1. 0.\nXQ\nEX 0 1 5 0 1. 0.\nXQ\n", 1},
    };
    for (const Case& c : cases) {
        const SweepRun run = run_reference_deck(two_dipoles + c.cards + "EN\n");
        EXPECT_EQ(run.status, 0) << c.name << run.listing;
        int tables = 0;
        for (std::size_t at = 0; (at = run.listing.find("ISOLATION DATA", at)) != std::string::npos; ++at)
            ++tables;
        EXPECT_EQ(tables, c.isolation_tables) << c.name;
    }
}

TEST(PlotFile, HoldsOneRecordPerPatternPointAndCurrent) {
    // PL 3: a pattern line (theta, E-theta magnitude and phase) and a gain line per point;
    // PL 1: one current record per segment.
    struct Case {
        const char* name;
        const char* cards;
        std::size_t records;
    };
    const Case cases[] = {
        {"pattern", "PL 3 1 1 3\nRP 0 7 2 1000 0. 0. 30. 90.\n", 2 * 14},
        {"currents", "PL 1 1 0 0\nXQ\n", 9},
    };
    for (const Case& c : cases) {
        TempFile deck(".deck");
        TempFile listing(".txt");
        write_file(deck.path(), "CM plot\nCE\n" + dipole(1) + "EX 0 1 5 0 1. 0.\nFR 0 1 0 0 299.7925 0.\n" +
                                    c.cards + "EN\n");
        ASSERT_EQ(solver_run(deck.path().c_str(), listing.path().c_str(), 1), 0) << c.name;
        const std::string plot_path = deck.path() + ".plt";
        const std::vector<std::string> lines = split_lines(read_file(plot_path));
        std::remove(plot_path.c_str());
        EXPECT_EQ(lines.size(), c.records) << c.name;
    }
}

}  // namespace
}  // namespace solver_test
