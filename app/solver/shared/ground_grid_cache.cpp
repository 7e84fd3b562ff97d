// The 16-slot process-wide cache of Sommerfeld ground grids.
#include "solver/shared/ground_grid_cache.hpp"

#include <cstdio>
#include <utility>

#include "solver/shared/sommerfeld_failure.hpp"

namespace qir2c {
namespace {

bool same_key(const GroundGridKey& key, double epsr, double sigma, double frequency_mhz) {
    return key.relative_permittivity == epsr && key.conductivity == sigma &&
           key.frequency_mhz == frequency_mhz;
}

}  // namespace

GroundGridCache::GroundGridCache()
    : GroundGridCache([](std::complex<double> epscf) { return compute_ground_grid(epscf); }) {}

GroundGridCache::GroundGridCache(GridComputer computer) : computer_(std::move(computer)) {}

std::shared_ptr<const GroundGrid> GroundGridCache::get(double relative_permittivity, double conductivity,
                                                       double frequency_mhz) {
    // The mutex is not recursive, so the grid computer must not call back into this cache.
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Slot& s : slots_) {
        if (s.occupied && same_key(s.key, relative_permittivity, conductivity, frequency_mhz)) return s.grid;
    }
    std::shared_ptr<const GroundGrid> grid;
    try {
        // The grids are complete before any slot is touched, so an exception leaves both the slots
        // and next_slot_ unchanged.
        grid = std::make_shared<const GroundGrid>(
            computer_(ground_epscf(relative_permittivity, conductivity, frequency_mhz)));
    } catch (const SommerfeldFailure& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        std::fflush(stderr);
        throw;
    }
    Slot& s = slots_[next_slot_];
    s.occupied = true;
    s.key = {relative_permittivity, conductivity, frequency_mhz};
    // This drops only the cache's share of the replaced grids; they live on while a run still
    // holds them.
    s.grid = grid;
    // Slot 15 is followed by (15 + 1) % 16 = 0. A hit returns earlier and does not move the
    // counter, so entries are replaced by age of insertion, not by last use.
    next_slot_ = (next_slot_ + 1) % kSlotCount;
    return grid;
}

int GroundGridCache::next_slot() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return next_slot_;
}

std::optional<GroundGridKey> GroundGridCache::slot_key(int slot) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The range tests come first so that slots_ is not indexed with a bad slot number.
    if (slot < 0 || slot >= kSlotCount || !slots_[slot].occupied) return std::nullopt;
    return slots_[slot].key;
}

GroundGridCache& process_ground_grid_cache() {
    // A function-local static is initialised exactly once, even when several threads make the
    // first call together.
    static GroundGridCache cache;
    return cache;
}

void ground_grid_init() { (void)process_ground_grid_cache(); }

std::shared_ptr<const GroundGrid> ground_grid_get(double relative_permittivity, double conductivity,
                                                  double frequency_mhz) {
    return process_ground_grid_cache().get(relative_permittivity, conductivity, frequency_mhz);
}

}  // namespace qir2c
