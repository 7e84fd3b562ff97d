#pragma once
// The state of one solver run: its files, the structure, the run settings and the work
// arrays of every stage. One RunState lives on the stack of solver_run for the run's
// duration and is passed by reference to every stage, so two runs (of the same build or
// of both) never share data. A run ends early by throwing RunUnwind (solver_stop,
// solver_exit), which solver_run catches; the destructor closes the files.

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "solver/basis_set.hpp"
#include "solver/geometry_store.hpp"
#include "solver/ground_grid_interpolation.hpp"
#include "solver/precision.hpp"
#include "solver/run_settings.hpp"
#include "solver/shared/card_line.hpp"
#include "solver/shared/ground_grid.hpp"
#include "solver/shared/memory_budget.hpp"
#include "solver/solution_state.hpp"

namespace qir2c::QIR2C_BUILD {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Upper bound on the segments plus patches of one structure, on the entries of any work
// buffer sized from a card, and on the bytes of the interaction matrices held at once. A
// request beyond one is treated as an allocation failure. 100000 elements are far beyond
// any structure whose matrix fits in memory today (160 GB in double precision), while a
// hostile deck (a single card can ask for billions of segments) cannot exhaust memory or
// keep the geometry stage busy for long. The matrix bound follows the machine's memory.
//
// One card can also ask for unbounded output: the frequencies of one sweep and the points
// of one near-field or pattern request are bounded too, far beyond real work (a sweep of
// 100000 frequencies, a grid of 10^7 points), so a careless card ends with its data error
// before any computation instead of writing the listing for hours.
inline constexpr std::int64_t kMaxStructureElements = 100'000;

struct RunLimits {
    std::int64_t max_elements = kMaxStructureElements;
    std::int64_t max_buffer_entries = std::int64_t{1} << 26;
    std::int64_t max_matrix_bytes = matrix_memory_budget();
    std::int64_t max_frequencies = 100'000;
    std::int64_t max_near_field_points = 10'000'000;
    std::int64_t max_pattern_points = 10'000'000;
};

// Counters of the geometry section of the current structure.
struct GeometrySection {
    int wire_number = 0;
    bool first_card = true;
    int junction_count = 0;
};

struct RunState {
    DeckReader deck;
    FilePtr listing;
    FilePtr plot_file;
    std::string deck_path;
    std::string listing_path;  // for the message of a listing that cannot be written

    GeometryStore geometry;
    RunSettings settings;
    BasisSet basis;
    GeometrySection section;

    // Sommerfeld ground: the fixed layout of the interpolation grids, and the grids of the
    // current ground and frequency (immutable and shared with the process cache; empty until
    // the ground set-up asks for them).
    GroundGridLayout ground_grid_layout = kGroundGridLayout;
    std::shared_ptr<const GroundGrid> ground_grid;
    // The fill's ground correction over those grids (SolutionState's environment points at it).
    std::shared_ptr<const GroundInteraction> sommerfeld_interaction;
    // Interpolation cursor of the field routines that run on the run's own thread (empty at
    // the start of every run).
    GridCursor ground_grid_cursor;

    RunLimits limits;
    std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();
    std::uint64_t termination_epoch = 0;
    // This run's own stop, raised by its caller (none: only request_termination stops it).
    const std::atomic<bool>* stop_flag = nullptr;

    // printf-style text to the listing (C locale set by solver_run). A write that fails
    // ends the run as write_failed does.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Closes the deck, listing and plot files and ends the run with the status. A listing
    // or plot file that could not be written in full (a failed write, flush or close) makes
    // an orderly end a failure: its message goes to standard error and the status is -1.
    [[noreturn]] void stop(int status);

    // A write to the listing (or the plot file) has failed with errno: ends the run with
    // "qir2c: <file>: <error text>" on standard error and status -1.
    [[noreturn]] void write_failed(bool plot);

    // Ends the run with status 15 when a termination request arrived since it started.
    void poll_termination() const;
    // Whether a termination request arrived since the run started (for parallel loops, whose
    // iterations return early; the caller then polls).
    bool termination_requested() const;

    // Ends the run as an allocation failure when `count` exceeds the element limit.
    void check_element_count(std::int64_t count) const;
    void check_buffer_entries(std::int64_t count) const;
    // Ends the run as an allocation failure when `copies` matrices of `entries` complex
    // entries do not fit in the matrix memory.
    void check_matrix_entries(std::int64_t entries, std::int64_t copies = 1) const;

    // Releases every array of the structure (start of a structure, end of a run).
    void release_structure();

    // Added for the fill and solution stages: per-frequency ground constants, loads,
    // interaction matrix, pivots and symmetry transform.
    SolutionState solution;
};

// The orderly stop of a run: closes its files and unwinds to solver_run with the status
// (0 normal end, -1 data error already written to the listing).
[[noreturn]] inline void solver_stop(RunState& state, int status) { state.stop(status); }

// Listing arguments are printed as double in both builds.
inline double pd(real value) { return static_cast<double>(value); }

// Number of termination requests made so far for this build (see request_termination).
std::uint64_t termination_requests();

}  // namespace qir2c::QIR2C_BUILD
