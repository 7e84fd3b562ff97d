/*
 * Ends a solver run early and checks its sizes against the limits. Both stop and write_failed
 * close the deck, listing and plot file before they throw, and report a failed file on standard
 * error unless memory ran out, which becomes std::bad_alloc. poll_termination throws without
 * closing anything and leaves the files to the destructor.
 */
#include "solver/run_state.hpp"

#include <cerrno>
#include <cstring>
#include <new>

#include "solver/shared/solver_exit.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

void report_write_failure(const std::string& name, int error) {
    std::fprintf(stderr, "qir2c: %s: %s\n", name.c_str(), std::strerror(error));
}

// Flushes and closes the file; false (errno set) when any write to it has failed.
bool close_checked(FilePtr& file) {
    // A file that was never opened, or is already released, counts as written, so stop works at
    // any stage.
    if (!file) return true;
    std::FILE* f = file.release();
    const bool written = std::fflush(f) == 0 && std::ferror(f) == 0;
    // errno is saved before fclose can overwrite it. EIO stands in when an earlier write set the
    // error flag but errno is 0.
    const int error = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written) errno = error != 0 ? error : EIO;
    return written && closed;
}

}  // namespace

void RunState::print(const char* format, ...) {
    if (!listing) return;
    va_list args;
    va_start(args, format);
    const int written = std::vfprintf(listing.get(), format, args);
    va_end(args);
    if (written < 0) write_failed(false);
}

void RunState::write_failed(bool plot) {
    const int error = errno;
    deck.close();
    listing.reset();
    plot_file.reset();
    // A text held in memory (a frequency job's) fails only for want of memory: that is an
    // allocation failure, which the sweep answers by running the job again alone.
    if (error == ENOMEM) throw std::bad_alloc();
    report_write_failure(plot ? deck_path + ".plt" : listing_path, error);
    throw RunUnwind{-1};
}

void RunState::stop(int status) {
    deck.close();
    bool failed = false;
    bool out_of_memory = false;
    // Both files are closed and reported even if the first fails; throwing inside the loop would
    // lose the plot file's message.
    for (const bool plot : {false, true}) {
        if (close_checked(plot ? plot_file : listing)) continue;
        failed = true;
        if (errno == ENOMEM) {
            out_of_memory = true;
        } else {
            report_write_failure(plot ? deck_path + ".plt" : listing_path, errno);
        }
    }
    if (out_of_memory) throw std::bad_alloc();
    // A failed file turns stop(0) into -1, while a status that is already negative is kept.
    throw RunUnwind{failed && status >= 0 ? -1 : status};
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
