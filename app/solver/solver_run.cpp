// Entry of one solver build: opens the deck and the listing, runs the deck inside a
// fresh RunState, and turns every way a run can end into the status it returns.
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/c_locale.hpp"
#include "solver/run_driver.hpp"
#include "solver/shared/solver_exit.hpp"
#include "solver/solver_entry.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// The longest deck path a run keeps; the plot file is named after it.
constexpr std::size_t kDeckPathMax = 80;

std::atomic<std::uint64_t> g_termination_requests{0};

}  // namespace

std::uint64_t termination_requests() { return g_termination_requests.load(std::memory_order_acquire); }

void request_termination() { g_termination_requests.fetch_add(1, std::memory_order_acq_rel); }

int solver_run_limited(const char* deck_path, const char* listing_path, long job_count,
                       const RunLimits& limits) {
    const platform::ScopedCLocale c_locale;
    if (deck_path == nullptr || listing_path == nullptr) return -1;
    if (std::strlen(deck_path) > kDeckPathMax) {
        // Truncating would name another file; refuse before touching either file.
        write_exit_message(kExitInputNameTooLong);
        return -1;
    }
    try {
        RunState state;
        state.termination_epoch = termination_requests();
        state.limits = limits;
        state.settings.job_count = job_count;
        // Here: ground_grid_init() and the run's GroundGridLayout, once the ground grids exist.
        std::FILE* deck = std::fopen(deck_path, "r");
        if (deck == nullptr) return -1;
        state.deck.attach(deck);
        state.listing.reset(std::fopen(listing_path, "w"));
        if (!state.listing) return -1;
        state.deck_path = deck_path;
        solver_main(state);  // ends only by RunUnwind; the state's files close as it goes
    } catch (const RunUnwind& end) {
        return end.status;
    } catch (const std::bad_alloc&) {
        write_exit_message(kExitAllocationFailed);
        return kExitAllocationFailed;
    } catch (const std::length_error&) {
        write_exit_message(kExitAllocationFailed);
        return kExitAllocationFailed;
    }
}

int solver_run(const char* deck_path, const char* listing_path, long job_count) {
    return solver_run_limited(deck_path, listing_path, job_count, RunLimits{});
}

}  // namespace qir2c::QIR2C_BUILD
