// Fuzz target over the deck reader, the geometry cards, the connection analysis and the
// command cards of the double build. Each input is written to a private temporary deck
// and run with lowered size limits, so that every input stays cheap; any status is
// fine, a crash, a sanitizer report or a hang is a fault.
#define QIR2C_EXTENDED 0

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "solver/run_driver.hpp"

namespace {

const std::string& deck_path() {
    static const std::string path = "/tmp/solver_deck_fuzz_" + std::to_string(getpid()) + ".deck";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* deck = std::fopen(deck_path().c_str(), "wb");
    if (deck == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, deck);
    std::fclose(deck);
    qir2c::dbl::RunLimits limits;
    limits.max_elements = 3000;
    limits.max_buffer_entries = 1 << 16;
    qir2c::dbl::solver_run_limited(deck_path().c_str(), "/dev/null", 1, limits);
    return 0;
}
