#pragma once
// The process-wide cache of Sommerfeld ground grids, shared by both solver builds: the
// last 16 (ground, frequency) pairs asked for, each with its grids. Computing one set of
// grids takes hundreds of contour integrations; a frequency sweep run again, a model run
// unchanged or a second document on the same ground gets them from here instead.
//
// Thread safety: one mutex guards the slots and the next-slot counter, held for the whole
// of a lookup-or-compute, so two runs asking for the same new ground compute it once. The
// grids themselves are immutable and handed out as std::shared_ptr<const GroundGrid>: a run
// keeps the pointer it got as its current grid, and a later replacement of the slot (by any
// run) cannot change the tables under it.
//
// Keys are compared exactly (relative permittivity, conductivity as passed, frequency in
// MHz); a NaN never matches and an empty slot matches nothing. When all 16 slots are full,
// a new key replaces the oldest entry (slots are reused round-robin).

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "solver/shared/ground_grid.hpp"

namespace qir2c {

struct GroundGridKey {
    double relative_permittivity;
    double conductivity;  // as passed by the caller (a negative value is an imaginary part)
    double frequency_mhz;
};

class GroundGridCache {
  public:
    static constexpr int kSlotCount = 16;
    // Computes the grids of one complex relative permittivity (compute_ground_grid by default).
    using GridComputer = std::function<GroundGrid(std::complex<double> epscf)>;

    GroundGridCache();
    explicit GroundGridCache(GridComputer computer);

    // The grids of a ground at a frequency, from the cache or computed and stored. On a
    // SommerfeldFailure the message goes to standard error as one line, the cache is left as
    // it was, and the failure is rethrown.
    std::shared_ptr<const GroundGrid> get(double relative_permittivity, double conductivity,
                                          double frequency_mhz);

    // The slot the next new entry goes to (0 ... 15).
    int next_slot() const;
    // The key held by a slot, or nothing for an empty slot.
    std::optional<GroundGridKey> slot_key(int slot) const;

  private:
    struct Slot {
        bool occupied = false;
        GroundGridKey key{};
        std::shared_ptr<const GroundGrid> grid;
    };

    mutable std::mutex mutex_;
    std::array<Slot, kSlotCount> slots_;
    int next_slot_ = 0;
    GridComputer computer_;
};

// The one cache of the process; created empty on first use.
GroundGridCache& process_ground_grid_cache();

// Called at the start of every solver run of either build: makes sure the process cache
// exists (the first call creates it empty; later calls do nothing).
void ground_grid_init();

// The grids for a ground and frequency from the process cache (see GroundGridCache::get).
// The caller keeps the pointer as its run's current grid and checks its epscf.
std::shared_ptr<const GroundGrid> ground_grid_get(double relative_permittivity, double conductivity,
                                                  double frequency_mhz);

}  // namespace qir2c
