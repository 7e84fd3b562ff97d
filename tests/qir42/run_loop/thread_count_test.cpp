// A run's listing is the same at 1, 3 and all threads and through every LU kernel path
// the processor has (time lines aside): structures large enough for the factorisation
// and the pattern to be shared out, in core and on scratch files, in free space and
// over grounds whose far field takes the reflected and transmitted terms; the
// normalized-gain table and averages; the ground wave over a perfect, a finite and the
// GN2 ground; the pattern over the GN3 ground; near fields on grids and lines, also
// over the GN2 ground and, with the ground wave, over the GN3 ground; a near-field
// request whose points below the ground end the run with the error of the first such
// point, and one whose quadrature prints a warning at every point. The executable, run
// on 1, 3 and all the cores it may use, prints the same listing as one thread in process
// for the structure with loads and a pattern, the matrix on scratch files, the GN2
// ground and the two requests whose evaluations print or stop.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../../support/on_cores.hpp"
#include "deck_harness.hpp"
#include "executable_run.hpp"
#include "platform/available_cores.hpp"
#include "platform/dispatch.hpp"
#include "qir42/control/neighbours.hpp"
#include "qir42/solution/lu_kernels.hpp"

namespace qir42::testing {
namespace {

// Two crossed wires of 150 segments each, fed at the first one's middle; `cards` go
// between GE and EN.
std::string crossed_wires(const std::string& geometry_extra, const std::string& cards) {
    return "CM crossed wires\nCE\nGW 1 151 0 0 0.1 0 0 3.1 0.001\nGW 2 150 -1.5 0.2 1.6 1.5 0.2 1.6 0.001\n" +
           geometry_extra + "GE 1\nEX 0 1 76 0 1.0 0.0\nFR 0 1 0 0 150.0 0\n" + cards + "EN\n";
}

// A wire of a tenth of a micron radius, 1 m long, fed at its middle; near-field points
// two tenths of a micron from its axis are too close for the magnetic field's quadrature,
// whose step-limit warning each of them prints.
std::string thin_wire(const std::string& cards) {
    return "CM thin wire\nCE\nGW 1 21 0 0 0.5 0 0 1.5 1E-7\nGE 1\nEX 0 1 11 0 1.0 0.0\nFR 0 1 0 0 150.0 0\n" +
           cards + "EN\n";
}

struct Case {
    const char* name;
    std::string deck;
    bool through_executable = false;  // also compared through the executable
};
const Case kCases[] = {
    {"free space, loads, pattern", crossed_wires("", "GN -1\nLD 4 1 10 20 50 30\nRP 0 37 73 1000 0 0 5 5\n"),
     true},
    {"perfect ground, averaged pattern", crossed_wires("", "GN 1\nRP 0 19 37 1001 0 0 5 10\n")},
    {"finite ground, pattern below the horizon",
     crossed_wires("", "GN 0 0 0 0 13 0.005\nRP 0 37 19 1000 0 0 5 20\n")},
    {"matrix on scratch files", crossed_wires("MX 120\n", "GN 1\nXQ\n"), true},
    {"near fields in free space",
     crossed_wires("", "GN -1\nNE 0 9 9 5 -2 -2 0.5 0.5 0.5 0.5\nNH 0 9 9 5 -2 -2 0.5 0.5 0.5 0.5\n")},
    {"near fields over a finite ground, grid and line",
     crossed_wires("",
                   "GN 0 0 0 0 13 0.005\nNE 1 7 5 9 2 10 0 1 20 40\nLE 0 300 0 0 -1 0.5 2 0.3 6 1\n"
                   "LH 0 300 0 0 -1 0.5 2 0.3 6 1\n")},
    {"normalized gains of each kind, averages and a range",
     crossed_wires(
         "", "GN -1\nRP 0 19 37 1511 0 0 10 10 100\nRP 0 10 37 0302 0 0 10 10\nRP 0 7 8 1100 0 0 10 10\n")},
    {"ground wave over a perfect ground", crossed_wires("", "GN 1\nRP 1 20 10 0 0.5 0 1 36 50\n")},
    {"ground wave over a finite ground, with a cliff",
     crossed_wires("", "GN 0 0 0 0 13 0.005 10 0.002 10 20 0.1\nRP 1 20 10 0 0.5 0 1 36 50\n")},
    {"pattern and ground wave over the GN2 ground",
     crossed_wires("", "GN 2 0 0 0 13 0.005\nRP 0 19 37 1000 0 0 5 10\nRP 1 20 10 0 0.5 0 1 36 50\n"), true},
    {"near fields over the GN2 ground, above and below it, on a grid and a line",
     crossed_wires("",
                   "GN 2 0 0 0 13 0.005\nNE 0 4 3 4 -1 -1 -0.45 0.7 0.9 0.6\n"
                   "LH 0 12 0 0 -2 0.05 0.02 2 -0.1 2.5\n")},
    {"near fields and the ground wave over the GN3 ground, shared out once the first request has built "
     "every table",
     "CM two wires over GN3\nCE\nGW 1 11 -0.24 0 0.1 0.24 0 0.1 0.001\nGW 2 7 0.3 0 0.05 0.3 0 0.5 0.001\n"
     "GE 1\n"
     "GN 3 0 0 0 13 0.005\nFR 0 1 0 0 299.8 0\nEX 0 1 6 0 1.0 0.0\nNE 0 8 1 8 0 0 -3 0.5 0 0.8\n"
     "NE 0 8 2 8 0.01 0.2 -3 0.5 0.3 0.8\nNH 0 8 2 8 0.01 0.2 -3 0.5 0.3 0.8\n"
     "LE 0 30 0 0 -2 0.05 -0.4 2 -0.1 0.3\nRP 1 10 4 0 -0.5 0 0.1 30 20\nEN\n"},
    {"pattern over the GN3 ground", crossed_wires("", "GN 3 0 0 0 13 0.005\nRP 0 19 37 1001 0 0 5 10\n")},
    {"near fields with points on both sides of a ground: the first point below stops the run",
     crossed_wires("", "GN 0 0 0 0 13 0.005\nNE 0 5 5 5 -1 -1 1 0.5 0.5 -0.5\n"), true},
    {"near fields whose quadrature warns at every point, in free space and over a ground",
     thin_wire("GN -1\nNH 0 3 1 4 2E-7 0 0.7 1E-7 0 0.2\nNE 0 3 1 4 2E-7 0 0.7 1E-7 0 0.2\nXQ\n"
               "GN 0 0 0 0 13 0.005\nNH 0 3 1 4 2E-7 0 0.7 1E-7 0 0.2\nLH 0 6 0 0 0 2E-7 0.6 0 2E-7 1.1\n"),
     true},
};

// The listing without the lines that give times (the GN2 tables' among them).
std::string without_time_lines(const std::string& listing) {
    std::istringstream in(listing);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.find("TIME") == std::string::npos && line.find("FILL=") == std::string::npos &&
            line.find("Time to generate") == std::string::npos)
            kept += line + "\n";
    return kept;
}

class ThreadCount : public ::testing::Test {
  protected:
    void TearDown() override {
        lu_kernels::use_path(lu_kernels::Path::Best);
        platform::set_thread_count(platform::available_cores());
    }
};

TEST_F(ThreadCount, ListingsAreTheSameAtEveryThreadCountAndKernelPath) {
    const std::size_t all = platform::available_cores();
    for (const Case& c : kCases) {
        lu_kernels::use_path(lu_kernels::Path::Plain);
        platform::set_thread_count(1);
        // A GN2 or GN3 deck computes its ground tables on the first run of the process and
        // the later runs keep them (and print no table messages): every compared run keeps them.
        if (c.deck.find("GN 2") != std::string::npos || c.deck.find("GN 3") != std::string::npos)
            run_deck_text(c.deck, real_neighbours());
        const deck_result first = run_deck_text(c.deck, real_neighbours());
        const std::string reference = without_time_lines(first.listing);
        ASSERT_NE(reference.find("CURRENTS AND LOCATION"), std::string::npos) << c.name;
        for (lu_kernels::Path path : {lu_kernels::Path::Plain, lu_kernels::Path::Avx2}) {
            if (!lu_kernels::use_path(path)) continue;
            for (std::size_t threads : {std::size_t{1}, std::size_t{3}, all}) {
                platform::set_thread_count(threads);
                const deck_result r = run_deck_text(c.deck, real_neighbours());
                EXPECT_EQ(r.status, first.status);
                EXPECT_TRUE(without_time_lines(r.listing) == reference)
                    << c.name << ", path " << lu_kernels::path_name() << ", " << threads << " threads";
            }
        }
    }
}

// The executable sizes its threads to the cores it may run on: on 1, 3 and all of them it
// prints the same listing, messages of shared-out points in their place, and the listing
// one thread prints in process (a fresh process builds the GN2 tables and says so, which
// a process that keeps them does not).
TEST_F(ThreadCount, TheExecutablePrintsTheSameListingOnOneThreeAndAllCores) {
    for (const Case& c : kCases) {
        if (!c.through_executable) continue;
        std::string first;
        int first_status = 0;
        for (const std::size_t cores : {std::size_t{1}, std::size_t{3}, platform::available_cores()}) {
            const kalvor_test::OnCores on(cores);
            executable_dir dir;
            dir.put("in.deck", c.deck);
            const process_result r = dir.run("in.deck\nout.lst\n");
            const std::string listing = without_time_lines(dir.get("out.lst"));
            if (first.empty()) {
                first = listing;
                first_status = r.status;
                ASSERT_NE(first.find("CURRENTS AND LOCATION"), std::string::npos) << c.name << ": " << r.err;
                if (c.deck.find("GN 2") == std::string::npos) {
                    platform::set_thread_count(1);
                    const deck_result serial = run_deck_text(c.deck, real_neighbours());
                    EXPECT_EQ(r.status, serial.status) << c.name << ": " << r.err;
                    EXPECT_TRUE(listing == without_time_lines(serial.listing)) << c.name;
                }
            }
            EXPECT_EQ(r.status, first_status) << c.name << ", " << cores << " cores: " << r.err;
            EXPECT_TRUE(listing == first) << c.name << ", " << cores << " cores";
        }
    }
}

}  // namespace
}  // namespace qir42::testing
