// Fuzz target over the deck reader, the geometry cards, the connection analysis and the
// command cards of the double build. Each input is run with lowered limits (small
// structures, short sweeps, few field points), so that every input stays cheap; any
// status is fine, a crash, a sanitizer report or a hang is a fault.
//
// The run is single-threaded, and the deck is held in memory: one anonymous in-memory file per process,
// rewritten for each input and opened through its /proc/self/fd path, so nothing is left in the file system
// (a plot file request fails to be created there, which is one more status).
#define QIR2C_EXTENDED 0

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dispatch.hpp"
#include "solver/run_driver.hpp"

namespace {

class MemoryDeck {
  public:
    MemoryDeck() : fd_(memfd_create("solver_deck_fuzz", MFD_CLOEXEC)) {
        if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryDeck() {
        if (fd_ >= 0) close(fd_);
    }
    MemoryDeck(const MemoryDeck&) = delete;
    MemoryDeck& operator=(const MemoryDeck&) = delete;

    // Replaces the deck's text; false when it cannot be held.
    bool write(const std::uint8_t* data, std::size_t size) {
        if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    const std::string& path() const { return path_; }

  private:
    int fd_;
    std::string path_;
};

}  // namespace

// One thread: the pool's workers would only add wake-ups to inputs this small.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::set_thread_count(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryDeck deck;
    if (!deck.write(data, size)) return 0;
    qir2c::dbl::RunLimits limits;
    limits.max_elements = 100;
    limits.max_buffer_entries = 1 << 14;
    limits.max_frequencies = 4;
    limits.max_near_field_points = 64;
    limits.max_pattern_points = 64;
    qir2c::dbl::solver_run_limited(deck.path().c_str(), "/dev/null", 1, limits);
    return 0;
}
