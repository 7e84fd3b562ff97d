// The segment electric field over the GN2 Sommerfeld ground: the direct field, the
// image weighted by the ground's image coefficient, and the Sommerfeld correction of the
// segment, or the Sommerfeld field alone across the interface and far along it. Reads the
// source from dataj and leaves the nine results there, as the free-space field does.
#pragma once

namespace qir42 {

void efld_sommerfeld(double xi, double yi, double zi);

}  // namespace qir42
