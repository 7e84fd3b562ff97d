#include "solver/run_state.hpp"

#include "solver/shared/solver_exit.hpp"

namespace qir2c::QIR2C_BUILD {

void RunState::print(const char* format, ...) {
    if (!listing) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(listing.get(), format, args);
    va_end(args);
}

void RunState::stop(int status) {
    deck.close();
    listing.reset();
    plot_file.reset();
    throw RunUnwind{status};
}

bool RunState::termination_requested() const {
    return termination_requests() != termination_epoch ||
           (stop_flag != nullptr && stop_flag->load(std::memory_order_acquire));
}

void RunState::poll_termination() const {
    if (termination_requested()) {
        std::fprintf(stderr, "\nqir2c: termination request received\n");
        throw RunUnwind{kStatusTerminated};
    }
}

void RunState::check_element_count(std::int64_t count) const {
    if (count < 0 || count > limits.max_elements) solver_exit(kExitAllocationFailed);
}

void RunState::check_buffer_entries(std::int64_t count) const {
    if (count < 0 || count > limits.max_buffer_entries) solver_exit(kExitAllocationFailed);
}

void RunState::check_matrix_entries(std::int64_t entries, std::int64_t copies) const {
    const auto entry_bytes = static_cast<std::int64_t>(sizeof(complex));
    // Compared by division, which cannot overflow.
    if (entries < 0 || copies < 1 || entries > limits.max_matrix_bytes / entry_bytes / copies)
        solver_exit(kExitAllocationFailed);
}

void RunState::release_structure() {
    geometry.clear();
    basis.release();
}

}  // namespace qir2c::QIR2C_BUILD
