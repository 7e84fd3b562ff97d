#pragma once
// Helpers of the solver tests that run in both builds: temporary files, running a deck
// through solver_run, and running a piece of the solver on a RunState built from deck
// text so that a test can look at the geometry or the settings afterwards. Whole-file
// read and write come from scratch_files.hpp, shared with the entry tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../scratch_files.hpp"
#include "solver/geometry_section.hpp"
#include "solver/precision.hpp"
#include "solver/run_state.hpp"
#include "solver/shared/solver_exit.hpp"
#include "solver/solver_entry.hpp"

namespace solver_test {

using namespace qir2c::QIR2C_BUILD;

// A file name in the test temp directory that no other test process uses; the file is
// removed when the object goes.
class TempFile {
  public:
    explicit TempFile(const std::string& suffix = "") {
        std::string pattern = testing::TempDir() + "kalvor_solver_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const int fd = mkstemp(buffer.data());
        if (fd >= 0) close(fd);
        base_ = buffer.data();
        path_ = base_ + suffix;
    }
    ~TempFile() {
        std::remove(path_.c_str());
        std::remove(base_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string base_;
    std::string path_;
};

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string fixture_path(const std::string& name) {
    return std::string(KALVOR_FIXTURES) + "/solver/" + name;
}

struct RunResult {
    int status = 0;
    std::string listing;
};

// Runs deck text through solver_run of this build.
inline RunResult run_deck(const std::string& deck_text) {
    TempFile deck(".deck");
    TempFile listing(".txt");
    write_file(deck.path(), deck_text);
    RunResult result;
    result.status = solver_run(deck.path().c_str(), listing.path().c_str(), 1);
    result.listing = read_file(listing.path());
    return result;
}

// The listing text after the last occurrence of `marker` (or all of it).
inline std::string tail_after(const std::string& listing, const std::string& marker) {
    const auto at = listing.rfind(marker);
    return at == std::string::npos ? listing : listing.substr(at);
}

// A RunState reading deck text and listing into a temporary file, for running one
// stage of the solver and looking at the state it leaves.
class StateRun {
  public:
    explicit StateRun(const std::string& deck_text) : deck_(".deck"), listing_(".txt") {
        write_file(deck_.path(), deck_text);
        state.deck.attach(std::fopen(deck_.path().c_str(), "r"));
        state.listing.reset(std::fopen(listing_.path().c_str(), "w"));
        state.deck_path = deck_.path();
        state.termination_epoch = termination_requests();
    }

    // Runs `stage`; returns the status it ended the run with, or `kReturned`.
    static constexpr int kReturned = 1000;
    int run(const std::function<void(RunState&)>& stage) {
        try {
            stage(state);
            return kReturned;
        } catch (const qir2c::RunUnwind& end) {
            return end.status;
        }
    }

    std::string listing() {
        if (state.listing) std::fflush(state.listing.get());
        return read_file(listing_.path());
    }

    RunState state;

  private:
    TempFile deck_;
    TempFile listing_;
};

// The geometry section of a deck run to its end: the store after the connection
// analysis (or as far as an error let it get).
struct Connected {
    explicit Connected(const std::string& deck) : run(deck) { status = run.run(run_geometry_section); }
    const GeometryStore& g() const { return run.state.geometry; }
    int icon1(int segment) const { return g().icon1[static_cast<std::size_t>(segment - 1)]; }
    int icon2(int segment) const { return g().icon2[static_cast<std::size_t>(segment - 1)]; }
    StateRun run;
    int status = 0;
};

}  // namespace solver_test
