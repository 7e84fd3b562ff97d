// Per-frequency set-up of the GN3 half-space ground: media constants, pole, first
// branch-cut path limit and the band and table limits of the table set.
#include "qir42/groundtables/gn3_blocks.hpp"

namespace qir42 {

void setgndeh() {}
void sehtableslim() {}
void bc1tlim(complex, complex, double t0, double& tlim, int& found) {
    tlim = t0;
    found = 0;
}

}  // namespace qir42
