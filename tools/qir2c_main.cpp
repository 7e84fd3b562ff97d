// Test and benchmark driver of the in-process solver:
//   qir2c [--extended] [--jobs N] DECK LISTING
// Runs one solver build on DECK, writes LISTING and exits with the run's status as the
// shell sees it (0, 255 for -1, 15 ...). A deck that is not a regular file is refused with
// its reason on standard error and status 255.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/regular_file.hpp"
#include "solver/solver_entry.hpp"

namespace {

// Far beyond the deck of the largest structure the solver accepts.
constexpr std::size_t kMaxDeckBytes = std::size_t{1} << 30;

int usage() {
    std::fprintf(stderr, "usage: qir2c [--extended] [--jobs N] DECK LISTING\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool extended = false;
    long jobs = 1;
    const char* paths[2] = {nullptr, nullptr};
    int path_count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--extended") == 0) {
            extended = true;
        } else if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc) {
            char* end = nullptr;
            jobs = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || jobs < 1) return usage();
        } else if (path_count < 2 && argv[i][0] != '-') {
            paths[path_count++] = argv[i];
        } else {
            return usage();
        }
    }
    if (path_count != 2) return usage();
    // Only a regular deck: a device such as /dev/zero never ends a card, a FIFO may block.
    std::string why;
    if (!platform::isReadableRegularFile(paths[0], kMaxDeckBytes, why)) {
        std::fprintf(stderr, "qir2c: %s: %s\n", paths[0], why.c_str());
        return 255;  // -1, as the entry answers for a deck it cannot open
    }
    const int status = extended ? qir2c::ext::solver_run(paths[0], paths[1], jobs)
                                : qir2c::dbl::solver_run(paths[0], paths[1], jobs);
    return status;
}
