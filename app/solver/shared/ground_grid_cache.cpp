// The 16-slot process-wide cache of Sommerfeld ground grids.
#include "solver/shared/ground_grid_cache.hpp"

#include <pthread.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "solver/shared/sommerfeld_failure.hpp"

namespace qir2c {
namespace {

// Caches guarded across fork(), in registration order, and the lock of that list; the
// handlers lock the list and every cache before the fork and unlock them in the parent
// and in the child (whose only thread is the one that forked).
std::mutex& fork_registry_mutex() {
    static std::mutex m;
    return m;
}

std::vector<std::mutex*>& fork_guarded_mutexes() {
    static std::vector<std::mutex*> mutexes;
    return mutexes;
}

void lock_before_fork() {
    fork_registry_mutex().lock();
    for (std::mutex* m : fork_guarded_mutexes()) m->lock();
}

void unlock_after_fork() {
    auto& mutexes = fork_guarded_mutexes();
    for (auto it = mutexes.rbegin(); it != mutexes.rend(); ++it) (*it)->unlock();
    fork_registry_mutex().unlock();
}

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
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Slot& s : slots_) {
        if (s.occupied && same_key(s.key, relative_permittivity, conductivity, frequency_mhz)) return s.grid;
    }
    std::shared_ptr<const GroundGrid> grid;
    try {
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
    s.grid = grid;
    next_slot_ = (next_slot_ + 1) % kSlotCount;
    return grid;
}

int GroundGridCache::next_slot() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return next_slot_;
}

std::optional<GroundGridKey> GroundGridCache::slot_key(int slot) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (slot < 0 || slot >= kSlotCount || !slots_[slot].occupied) return std::nullopt;
    return slots_[slot].key;
}

void GroundGridCache::guard_across_fork() {
    static std::once_flag handlers_installed;
    std::call_once(handlers_installed,
                   [] { pthread_atfork(lock_before_fork, unlock_after_fork, unlock_after_fork); });
    const std::lock_guard<std::mutex> lock(fork_registry_mutex());
    fork_guarded_mutexes().push_back(&mutex_);
}

GroundGridCache& process_ground_grid_cache() {
    static GroundGridCache& cache = []() -> GroundGridCache& {
        static GroundGridCache instance;
        instance.guard_across_fork();
        return instance;
    }();
    return cache;
}

void ground_grid_init() { (void)process_ground_grid_cache(); }

std::shared_ptr<const GroundGrid> ground_grid_get(double relative_permittivity, double conductivity,
                                                  double frequency_mhz) {
    return process_ground_grid_cache().get(relative_permittivity, conductivity, frequency_mhz);
}

}  // namespace qir2c
