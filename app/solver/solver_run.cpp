// Entry of one solver build: opens the deck and the listing, runs the deck inside a
// fresh RunState, and turns every way a run can end into the status it returns.
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "platform/c_locale.hpp"
#include "solver/run_driver.hpp"
#include "solver/shared/ground_grid_cache.hpp"
#include "solver/shared/solver_exit.hpp"
#include "solver/shared/sommerfeld_failure.hpp"
#include "solver/solver_entry.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// The longest deck path a run keeps; the plot file is named after it.
constexpr std::size_t kDeckPathMax = 80;

std::atomic<std::uint64_t> g_termination_requests{0};

std::FILE* open_deck(const char* path) {
    std::FILE* deck = std::fopen(path, "r");
    if (deck == nullptr) return nullptr;
    struct stat info {};
    if (fstat(fileno(deck), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(deck);
        errno = EISDIR;
        return nullptr;
    }
    return deck;
}

// "qir2c: <file>: <error text>" on standard error (errno of the failed open); status -1.
int cannot_open(const char* path) {
    std::fprintf(stderr, "qir2c: %s: %s\n", path, std::strerror(errno));
    return -1;
}

}  // namespace

std::uint64_t termination_requests() { return g_termination_requests.load(std::memory_order_acquire); }

void request_termination() { g_termination_requests.fetch_add(1, std::memory_order_acq_rel); }

int solver_run_limited(const char* deck_path, const char* listing_path, long job_count,
                       const RunLimits& limits, const std::atomic<bool>* stop) {
    const platform::ScopedCLocale c_locale;
    if (deck_path == nullptr || listing_path == nullptr) return -1;
    if (std::strlen(deck_path) > kDeckPathMax) {
        // Truncating would name another file; refuse before touching either file.
        write_exit_message(kExitInputNameTooLong);
        return -1;
    }
    ground_grid_init();
    try {
        RunState state;
        state.termination_epoch = termination_requests();
        state.stop_flag = stop;
        state.limits = limits;
        state.settings.job_count = job_count;
        state.ground_grid_layout = kGroundGridLayout;
        // A directory opens for reading but reads nothing: refused, like a missing deck,
        // before the listing is touched.
        std::FILE* deck = open_deck(deck_path);
        if (deck == nullptr) return cannot_open(deck_path);
        state.deck.attach(deck);
        state.listing.reset(std::fopen(listing_path, "w"));
        if (!state.listing) return cannot_open(listing_path);
        state.deck_path = deck_path;
        state.listing_path = listing_path;
        solver_main(state);  // ends only by RunUnwind; the state's files close as it goes
    } catch (const RunUnwind& end) {
        return end.status;
    } catch (const SommerfeldFailure& failure) {
        // The grid computation has written the message on standard error already.
        return failure.status();
    } catch (const std::bad_alloc&) {
        write_exit_message(kExitAllocationFailed);
        return kExitAllocationFailed;
    } catch (const std::length_error&) {
        write_exit_message(kExitAllocationFailed);
        return kExitAllocationFailed;
    } catch (const std::exception&) {
        // Any other failure of the system (a resource that cannot be had) ends the run
        // like a failed allocation: never the process.
        write_exit_message(kExitAllocationFailed);
        return kExitAllocationFailed;
    }
}

int solver_run(const char* deck_path, const char* listing_path, long job_count) {
    return solver_run_limited(deck_path, listing_path, job_count, RunLimits{}, nullptr);
}

int solver_run_stoppable(const char* deck_path, const char* listing_path, long job_count,
                         const std::atomic<bool>* stop) {
    return solver_run_limited(deck_path, listing_path, job_count, RunLimits{}, stop);
}

}  // namespace qir2c::QIR2C_BUILD
