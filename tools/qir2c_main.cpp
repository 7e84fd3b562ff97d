// Test and benchmark driver of the in-process solver:
//   qir2c [--extended] [--jobs N] DECK LISTING
// Runs one solver build on DECK, writes LISTING and exits with the run's status as the
// shell sees it (0, 255 for -1, 15 ...).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "solver/solver_entry.hpp"

namespace {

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
    const int status = extended ? qir2c::ext::solver_run(paths[0], paths[1], jobs)
                                : qir2c::dbl::solver_run(paths[0], paths[1], jobs);
    return status;
}
