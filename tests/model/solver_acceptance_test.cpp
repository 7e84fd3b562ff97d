// Every expected deck of the fixtures is a deck the in-process solver runs to its end:
// the cards these decks carry (plane waves with their direction counts, Sommerfeld and
// perfect ground, radial screens, current-source networks) are all read without a data
// error, and the Sommerfeld ground with a radial screen that the generator refuses is
// indeed one the solver stops on.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model_run.hpp"
#include "solver/solver_entry.hpp"

namespace kq {
namespace {

using testing::fixture;
using testing::readText;
using testing::scratchPath;

TEST(SolverAcceptance, GeneratedDecksRunToTheirEnd) {
    for (const char* deck : {"free_space_dipole.deck", "current_source_sweep.deck", "plane_waves.deck",
                             "sommerfeld_inprocess.deck"}) {
        SCOPED_TRACE(deck);
        const std::string listing = scratchPath(std::string(deck) + ".txt");
        EXPECT_EQ(qir2c::dbl::solver_run(fixture(deck).c_str(), listing.c_str(), 1), 0);
        const std::string text = readText(listing);
        EXPECT_EQ(text.find("ERROR"), std::string::npos);
        EXPECT_EQ(text.find("NOT ALLOWED"), std::string::npos);
        if (std::string(deck) == "plane_waves.deck") {
            // Elliptic waves: one direction each, the axial ratio read as the sixth number.
            EXPECT_NE(
                text.find("EX   2     1     1     0  4.50000E+01  9.00000E+01  0.00000E+00  0.00000E+00  "
                          "0.00000E+00  1.00000E+00"),
                std::string::npos);
        }
        std::filesystem::remove(listing);
    }
}

TEST(SolverAcceptance, SommerfeldGroundWithARadialScreenStopsTheSolver) {
    // The card the generator would have written for sommerfeld_with_screen.kq.
    const std::string deck = scratchPath("screen.deck");
    {
        std::ofstream out(deck);
        out << "CE refused ground\n"
               "GW  1   31  0.000000  0.000000  0.500000  0.000000  0.000000  20.50000  0.010000\n"
               "GE -1\n"
               "FR  0    1    0    0  14.08000  0.000000\n"
               "GN  2   32    0    0  13.00000  0.005000  10.00000  0.002000\n"
               "EX  0    1   16    1  1.000000  0.000000\n"
               "XQ\n"
               "EN\n";
    }
    const std::string listing = scratchPath("screen.txt");
    EXPECT_NE(qir2c::dbl::solver_run(deck.c_str(), listing.c_str(), 1), 0);
    EXPECT_NE(readText(listing).find("MAY NOT BE USED WITH SOMMERFELD GROUND"), std::string::npos);
    std::filesystem::remove(deck);
    std::filesystem::remove(listing);
}

}  // namespace
}  // namespace kq
