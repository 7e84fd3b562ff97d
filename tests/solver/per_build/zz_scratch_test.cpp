/*
 * Runs the deck that SCRATCH_DECK names, if set, and saves its listing and status.
 */
#include <gtest/gtest.h>
#include <fstream>
#include "solution_deck_runner.hpp"
namespace solver_test {
TEST(Scratch, Dump) {
    const char* deck = std::getenv("SCRATCH_DECK");
    if (!deck) return;
    const long jobs = std::atol(std::getenv("SCRATCH_JOBS"));
    const SweepRun r = run_reference_deck(read_file(deck), jobs);
    // Deck a.deck with 4 jobs goes to a.deck.out.4.
    std::ofstream(std::string(deck) + ".out." + std::to_string(jobs)) << without_timings(r.listing) << "\nSTATUS " << r.status << "\n";
}
}
