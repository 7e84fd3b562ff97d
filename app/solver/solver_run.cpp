// Solver entry (placeholder until the run frame lands): opens both files and reports
// that nothing is solved yet.
#include <cstdio>

#include "solver/precision.hpp"
#include "solver/solver_entry.hpp"

namespace qir2c::QIR2C_BUILD {

int solver_run(const char* deck_path, const char* listing_path, long /*job_count*/) {
    std::FILE* deck = std::fopen(deck_path, "r");
    if (deck == nullptr) return -1;
    std::FILE* listing = std::fopen(listing_path, "w");
    if (listing == nullptr) {
        std::fclose(deck);
        return -1;
    }
    std::fclose(listing);
    std::fclose(deck);
    return -1;
}

}  // namespace qir2c::QIR2C_BUILD
